#include "belts_fixture.hpp"
#include "synthetic_line.hpp"

#include <algorithm>
#include <random>

namespace belts_test {
namespace {

using BT = BeltHandler::BeltType;

class Spacing : public BeltsFixture {};

// The second item of a pair stops behind the first one, which waits at the end of the run.
TEST_F(Spacing, FollowerKeepsSevenUnitsOrThreeAndAHalfWithAnEngine) {
    struct Case {
        int leader, follower;
        float gap;
    };
    const float step = 5.0f / 60.0f;
    for (auto path : {BeltHandler::SpacingPath::Grid, BeltHandler::SpacingPath::AllPairs}) {
        BeltHandler::spacingPath = path;
        float x = 1000.0f * static_cast<float>(path == BeltHandler::SpacingPath::Grid);
        for (Case c :
             {Case{0, 0, 7.0f}, Case{7, 0, 3.5f}, Case{0, 7, 3.5f}, Case{7, 7, 3.5f}, Case{4, 11, 7.0f}}) {
            SCOPED_TRACE(testing::Message() << c.leader << " " << c.follower);
            x += 100.0f;
            BeltHandler& first = belt({x, 0, 0});
            BeltHandler& second = belt({x, 0, 10});
            BeltHandler& last = belt({x, 0, 20});
            BeltItem& leader = itemOn(last, {x, 0, 20}, c.leader);
            BeltItem& follower = itemOn(first, {x, 0, -5}, c.follower);
            (void)second;
            run(8.0);
            float gap = glm::distance(pos(leader), pos(follower));
            EXPECT_NEAR(pos(leader).z, 25.0f, 1e-4f);
            EXPECT_LE(gap, c.gap + 1e-4f);
            EXPECT_GT(gap, c.gap - step - 1e-4f);
        }
    }
}

TEST_F(Spacing, ItemNearABusySeatOrDashboardStationWaits) {
    BeltHandler& a = belt({0, 0, 0});
    BeltHandler& s = station({0, 0, 10}, 11, 0, 101, 101, BT::WorkshopSeatManufacturing);
    BeltItem& it = itemOn(a, {0, 0, -5});
    ASSERT_EQ(it.nextBeltHandler.get(), &s);
    s.isProcessingItem = true;
    run(3.0);
    // Held once it comes within 10 units of the station's position.
    EXPECT_LT(pos(it).z, 5.0f / 60.0f + 1e-3f);
    EXPECT_GE(pos(it).z, 0.0f);
    s.isProcessingItem = false;
    run(0.5);
    EXPECT_GT(pos(it).z, 2.0f);
}

TEST_F(Spacing, OnATCrossOnlyAnItemAheadMovingAwayBlocks) {
    BeltHandler& t = building(BT::TCross, {0, 0, 0});
    t.output.emplace_back(&point(t.gameObject(), "out", {0, 0, 5}));
    BeltItem& me = item({0, 0, 0});
    BeltItem& ahead = item({0, 0, 4});
    ticks(1);
    me.currentDirecton = {0, 0, 1};
    ahead.currentDirecton = {0, 0, 1}; // moving away
    for (auto path : {BeltHandler::SpacingPath::Grid, BeltHandler::SpacingPath::AllPairs}) {
        BeltHandler::spacingPath = path;
        EXPECT_FALSE(t.CanObjectMoveOnBelt(&me));
        ahead.currentDirecton = {0, 0, -1}; // coming closer: does not block
        EXPECT_TRUE(t.CanObjectMoveOnBelt(&me));
        ahead.currentDirecton = {0, 0, 1};
        EXPECT_TRUE(t.CanObjectMoveOnBelt(&ahead)) << "the item ahead is nearer the output";
    }
}

TEST_F(Spacing, MissingItemDoesNotMove) {
    BeltHandler& a = belt({0, 0, 0});
    engine::LogCapture log;
    EXPECT_FALSE(a.CanObjectMoveOnBelt(nullptr));
    EXPECT_TRUE(log.contains("BELT ITEM DOESN'T EXIST"));
}

// The grid against a plain scan, on random points that move in random steps, some far outside
// the area the grid was built for.
TEST_F(Spacing, GridFindsExactlyTheItemsAScanFinds) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> coord(-200.0f, 200.0f), jump(-30.0f, 30.0f);
    std::vector<BeltItem*> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(&item({coord(rng), 0, coord(rng)}));
    ticks(1);
    SpacingGrid& grid = SpacingGrid::instance();
    for (int round = 0; round < 200; ++round) {
        grid.refresh(BeltItem::List(), 1000 + round);
        for (int m = 0; m < 100; ++m) {
            BeltItem& it = *items[rng() % items.size()];
            float scale = (rng() % 10 == 0) ? 20.0f : 1.0f;
            BeltHandler::MoveItem(it, {jump(rng) * scale, 0, jump(rng) * scale});
        }
        for (int q = 0; q < 50; ++q) {
            glm::vec3 p =
                pos(*items[rng() % items.size()]) + glm::vec3(jump(rng) * 0.2f, 0, jump(rng) * 0.2f);
            std::vector<const BeltItem*> scan, cells;
            for (BeltItem* it : items)
                if (glm::distance(pos(*it), p) < 7.0f) scan.push_back(it);
            grid.anyNear(p, [&](BeltItem& it) {
                if (glm::distance(pos(it), p) < 7.0f) cells.push_back(&it);
                return false;
            });
            std::sort(scan.begin(), scan.end());
            std::sort(cells.begin(), cells.end());
            ASSERT_EQ(scan, cells) << "round " << round;
        }
    }
}

// A long randomized run of rings of belts with turn platforms, T-crosses and splitters, with both
// paths answering every spacing question: they must agree on every item, every frame.
TEST_F(Spacing, GridPathMatchesTheReferenceOverALongRandomRun) {
    BeltHandler::spacingPath = BeltHandler::SpacingPath::Verify;
    std::mt19937 rng(7);
    synthetic::Builder build(*world);
    std::vector<synthetic::Ring> rings = build.factory(150, 8, 6);
    ticks(1);
    std::vector<glm::vec3> start;
    for (auto& r : BeltItem::List())
        start.push_back(pos(*r));

    int removed = 0;
    for (int tick = 0; tick < 5000; ++tick) {
        if (tick % 37 == 0) {
            // A new item on a random empty belt.
            synthetic::Ring& r = rings[rng() % rings.size()];
            BeltHandler* b = r.belts[rng() % r.belts.size()];
            if (b && b->objectsOnBelt.empty())
                b->AddItemToBelt(&build.item(b->transform().position(), rng() % 2 ? 7 : 4));
        }
        if (tick % 400 == 200) {
            // Demolish a belt (its items go with it); it is rebuilt 100 ticks later.
            synthetic::Ring& r = rings[rng() % rings.size()];
            std::size_t k = rng() % r.belts.size();
            BeltHandler* b = r.belts[k];
            glm::vec3 p = b->transform().position();
            float yaw = b->transform().eulerAngles().y;
            b->RemoveBuildingPublic(false);
            ++removed;
            for (int i = 0; i < 100; ++i)
                world->tick();
            r.belts[k] = &build.belt(p, yaw);
        }
        world->tick();
    }
    EXPECT_EQ(BeltHandler::spacingMismatches, 0);
    EXPECT_GT(removed, 5);
    ASSERT_GT(BeltItem::List().size(), 100u);
    // The line kept moving.
    std::size_t moved = 0;
    for (std::size_t i = 0; i < start.size() && i < BeltItem::List().size(); ++i)
        if (BeltItem* it = BeltItem::List()[i].get())
            if (glm::distance(pos(*it), start[i]) > 1.0f) ++moved;
    EXPECT_GT(moved, start.size() / 2);
}

} // namespace
} // namespace belts_test
