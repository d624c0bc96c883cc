/*
 * Places turn platforms, T-crosses and splitters between belts, moves items through them tick by
 * tick and checks where the items end up. Buildings stand ten units apart and their points sit
 * five units out, so the points of neighbours meet halfway. Items are dropped on a feeding belt,
 * and the helper that searches objectsOnBelt then tells which building has them. Several tests set
 * isProcessingItem on a belt to make it count as an occupied output.
 */
#include "belts_fixture.hpp"

#include <cmath>

namespace belts_test {
namespace {

using BT = BeltHandler::BeltType;

class Junctions : public BeltsFixture {
protected:
    // A turn platform at pos; with in and out given, its points are preset as the layout does.
    BeltHandler& rotator(glm::vec3 pos, glm::vec3 in, glm::vec3 out) {
        // The points are offsets from the building: with the platform at z 10, an in point at z -5
        // lies at world z 5, halfway to a belt at z 0.
        BeltHandler& r = building(BT::Rotator, pos);
        r.input.emplace_back(&point(r.gameObject(), "in", in));
        r.output.emplace_back(&point(r.gameObject(), "out", out));
        return r;
    }

    // A splitter at pos fed from the south, outputs west, north, east.
    BeltHandler& splitter(glm::vec3 pos) {
        BeltHandler& s = building(BT::Cross, pos);
        s.input.emplace_back(&point(s.gameObject(), "in", {0, 0, -5}));
        // The order of these outputs is the order in which they are served. West is 0, north 1 and
        // east 2, and the tests list their belts the same way so that holder() returns matching
        // numbers.
        s.output.emplace_back(&point(s.gameObject(), "w", {-5, 0, 0}));
        s.output.emplace_back(&point(s.gameObject(), "n", {0, 0, 5}));
        s.output.emplace_back(&point(s.gameObject(), "e", {5, 0, 0}));
        // Called after the four points are added, so the check runs on a complete splitter.
        s.CheckPositionAndActivateBeltPublic();
        return s;
    }

    // Degrees. An unturned item may read as just under 360 instead of 0, so comparisons near zero
    // have to accept both.
    static float yaw(const BeltItem& it) { return it.transform().eulerAngles().y; }

    // Which of the buildings holds the item (index), -1 when none.
    static int holder(const std::vector<BeltHandler*>& buildings, const BeltItem& it) {
        // Compares addresses, so two items with equal data are not confused. The result is a
        // position in the list passed in, and -1 also covers an item held by a building that was
        // left out of that list.
        for (std::size_t i = 0; i < buildings.size(); ++i)
            for (auto& r : buildings[i]->objectsOnBelt)
                if (r.get() == &it) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(Junctions, TurnPlatformTurnsItemsNinetyDegrees) {
    BeltHandler& in = belt({0, 0, 0});
    BeltHandler& r = rotator({0, 0, 10}, {0, 0, -5}, {5, 0, 0});
    BeltHandler& out = belt({10, 0, 10}, 90.0f);
    ticks(1);
    // The item comes in along +z (yaw 0) and leaves along +x (yaw 90). The platform angle is the
    // difference, 90, and a positive angle reads as Right.
    EXPECT_FLOAT_EQ(r.rotatorAngle, 90.0f);
    EXPECT_EQ(r.rotatorPosition, BeltHandler::Right);
    ASSERT_FALSE(in.adjacentInput.empty());
    // adjacentInput looks downstream: the feeding belt lists the platform there, and the platform
    // lists the belt it feeds.
    EXPECT_EQ(in.adjacentInput[0].get(), &r);
    ASSERT_FALSE(r.adjacentInput.empty());
    EXPECT_EQ(r.adjacentInput[0].get(), &out);

    BeltItem& it = itemOn(in, {0, 0, 4});
    bool turnedEarly = false, turnedMidway = false;
    // Samples after single ticks, because the turn is short and could be missed between longer
    // runs. The limit of 240 ticks ends the loop if the item gets stuck, and the holder check
    // below then fails.
    for (int i = 0; i < 240 && holder({&out}, it) < 0; ++i) {
        ticks(1);
        if (holder({&r}, it) == 0 && it.currentWaypoint == 0) {
            float d = it.distanceToNextSection;
            // More than 0.55 before the centre the yaw must still be 0 or 360. Between 0.4 and 0.1
            // it must lie strictly between the two headings, which proves a gradual turn and not a
            // jump at the centre.
            if (d > 0.55f && std::fabs(yaw(it)) > 0.01f && std::fabs(yaw(it) - 360.0f) > 0.01f)
                turnedEarly = true;
            if (d > 0.1f && d < 0.4f && yaw(it) > 1.0f && yaw(it) < 89.0f) turnedMidway = true;
        }
    }
    EXPECT_FALSE(turnedEarly) << "the turn starts rotateDistance before the centre";
    EXPECT_TRUE(turnedMidway);
    ASSERT_EQ(holder({&out}, it), 0);
    EXPECT_NEAR(yaw(it), 90.0f, 0.01f);
    run(1.0);
    // Past x 10 with z still 10, the item really travels along the new heading and does not just
    // face that way.
    EXPECT_GT(pos(it).x, 10.0f);
    EXPECT_NEAR(pos(it).z, 10.0f, 1e-3f);
}

TEST_F(Junctions, TurnPlatformChoosesItsSidesAndReadsLeftWhenStraight) {
    belt({0, 0, 0});
    BeltHandler& r = building(BT::Rotator, {0, 0, 10});
    // Here the platform gets candidate sides instead of fixed points and has to find its own input
    // and output from the belts around it.
    r.RotatorTypePoints.emplace_back(&point(r.gameObject(), "side0", {-5, 0, 0}));
    r.RotatorTypePoints.emplace_back(&point(r.gameObject(), "side1", {0, 0, -5}));
    belt({-10, 0, 10}, 270.0f);
    ticks(1);
    // side1 faces the belt at z 0 and becomes the input; side0 faces the belt at x -10 and becomes
    // the output. Going from yaw 0 to 270 is reported as -90, the short way round.
    EXPECT_EQ(r.inputIndex, 1);
    EXPECT_EQ(r.outputIndex, 0);
    EXPECT_FLOAT_EQ(r.rotatorAngle, -90.0f);
    EXPECT_EQ(r.rotatorPosition, BeltHandler::Left);

    // A hundred units away, so this second line cannot link with the first.
    belt({100, 0, 0});
    BeltHandler& straight = rotator({100, 0, 10}, {0, 0, -5}, {0, 0, 5});
    belt({100, 0, 20});
    ticks(1);
    EXPECT_FLOAT_EQ(straight.rotatorAngle, 0.0f);
    // Left is also the reading for angle 0, so it does not prove a left turn by itself;
    // rotatorAngle does.
    EXPECT_EQ(straight.rotatorPosition, BeltHandler::Left);
}

TEST_F(Junctions, TCrossMergesTwoLanes) {
    BeltHandler& south = belt({0, 0, 0});
    BeltHandler& west = belt({-10, 0, 10}, 90.0f);
    BeltHandler& third = belt({10, 0, 10}, 270.0f);
    BeltHandler& t = building(BT::TCross, {0, 0, 10});
    t.input.emplace_back(&point(t.gameObject(), "in0", {0, 0, -5}));
    t.input.emplace_back(&point(t.gameObject(), "in1", {-5, 0, 0}));
    t.input.emplace_back(&point(t.gameObject(), "in2", {5, 0, 0}));
    t.output.emplace_back(&point(t.gameObject(), "out", {0, 0, 5}));
    std::vector<BeltHandler*> run_;
    // Six belts centred on z 20 to 70 give 60 units of line. Six items 7 apart need 35, so all of
    // them fit even when they queue.
    for (int i = 0; i < 6; ++i)
        run_.push_back(&belt({0, 0, 20.0f + 10.0f * i}));
    ticks(1);
    // adjacentOutput looks upstream. Three input points face three belts, yet two links are made.
    EXPECT_EQ(t.adjacentOutput.size(), 2u) << "a third upstream lane is not linked";
    (void)third;

    std::vector<BeltItem*> items;
    for (int i = 0; i < 3; ++i) {
        // Both items start 15 units from the centre of the cross, one from z -5 and one from x
        // -15, so they reach it together and have to take turns.
        items.push_back(&itemOn(south, {0, 0, -5.0f + 0.0f}));
        items.push_back(&itemOn(west, {-15, 0, 10}));
        run(2.5);
    }
    run(10.0);
    for (BeltItem* it : items) {
        EXPECT_GE(holder(run_, *it), 0) << it->gameObject().name();
        // An x of 0 shows that the items from the west lane have joined the line leading north.
        EXPECT_NEAR(pos(*it).x, 0.0f, 1e-3f);
    }
    // Items that merged keep their spacing.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            EXPECT_GE(glm::distance(pos(*items[i]), pos(*items[j])), 7.0f - 5.0f / 60.0f - 1e-3f);
}

TEST_F(Junctions, SplitterServesItsOutputsInTurn) {
    BeltHandler& in = belt({0, 0, 0});
    BeltHandler& s = splitter({0, 0, 10});
    BeltHandler& w = belt({-10, 0, 10}, 270.0f);
    BeltHandler& n = belt({0, 0, 20});
    BeltHandler& e = belt({10, 0, 10}, 90.0f);
    ASSERT_EQ(s.adjacentInput.size(), 3u);
    std::vector<BeltHandler*> outs{&w, &n, &e};
    std::vector<int> got;
    // One item at a time, with 4 s to get through, so a belt that is still busy does not disturb
    // the order. After output 2 the turn wraps to 0.
    for (int i = 0; i < 6; ++i) {
        BeltItem& it = itemOn(in, {0, 0, -5});
        run(4.0);
        got.push_back(holder(outs, it));
    }
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(Junctions, SplitterSkipsABlockedOutputAndPrefersAStation) {
    {
        BeltHandler& in = belt({0, 0, 0});
        splitter({0, 0, 10});
        BeltHandler& w = belt({-10, 0, 10}, 270.0f);
        BeltHandler& n = belt({0, 0, 20});
        BeltHandler& e = belt({10, 0, 10}, 90.0f);
        // West counts as occupied for the whole block, so the turn alternates between 1 and 2.
        w.isProcessingItem = true;
        std::vector<int> got;
        for (int i = 0; i < 4; ++i) {
            BeltItem& it = itemOn(in, {0, 0, -5});
            run(4.0);
            got.push_back(holder({&w, &n, &e}, it));
        }
        EXPECT_EQ(got, (std::vector<int>{1, 2, 1, 2}));
    }
    {
        BeltHandler& in = belt({100, 0, 0});
        splitter({100, 0, 10});
        BeltHandler& w = belt({90, 0, 10}, 270.0f);
        // The station takes the north output, index 1. It wins all three rounds although both
        // belts are free, so the usual turn order does not apply while it accepts the item.
        BeltHandler& n = station({100, 0, 20}, 2, 0, 0, 0);
        BeltHandler& e = belt({110, 0, 10}, 90.0f);
        std::vector<int> got;
        for (int i = 0; i < 3; ++i) {
            BeltItem& it = itemOn(in, {100, 0, -5});
            run(4.0);
            got.push_back(holder({&w, &n, &e}, it));
            // The station works the item off.
            n.objectsOnBelt.clear();
            world->destroy(it.gameObject());
        }
        EXPECT_EQ(got, (std::vector<int>{1, 1, 1}));
    }
}

TEST_F(Junctions, SplitterItemTurnsBackWhenItsOutputFillsUp) {
    BeltHandler& in = belt({0, 0, 0});
    BeltHandler& s = splitter({0, 0, 10});
    BeltHandler& w = belt({-10, 0, 10}, 270.0f);
    BeltHandler& n = belt({0, 0, 20});
    BeltItem& it = itemOn(in, {0, 0, -5});
    // Waypoint 1 on the splitter means the item has passed the centre and is heading for its
    // chosen output.
    for (int i = 0; i < 600 && !(holder({&s}, it) == 0 && it.currentWaypoint == 1); ++i)
        ticks(1);
    ASSERT_EQ(it.currentWaypoint, 1);
    ASSERT_NEAR(it.destination.x, -5.0f, 1e-3f) << "first output is west";
    ticks(3);
    float before = yaw(it);
    // West is blocked while the item is already on its way there, which sends it into waypoint 2,
    // the way back.
    w.isProcessingItem = true;
    ticks(1);
    EXPECT_EQ(it.currentWaypoint, 2);
    // Adding 360 before fmod keeps the difference positive: from 270 to 90 gives -180 + 360 = 180.
    EXPECT_NEAR(std::fmod(it.startAngle - before + 360.0f, 360.0f), 180.0f, 0.01f);
    run(3.0);
    // Index 1 is north, the other output that has a belt in this test.
    EXPECT_EQ(holder({&w, &n}, it), 1);

    // With no output free the item stops where it is.
    BeltItem& second = itemOn(in, {0, 0, -5});
    for (int i = 0; i < 600 && !(holder({&s}, second) == 0 && second.currentWaypoint == 1); ++i)
        ticks(1);
    ASSERT_EQ(second.currentWaypoint, 1);
    n.isProcessingItem = true;
    w.isProcessingItem = true;
    ticks(1);
    glm::vec3 stopped = pos(second);
    run(1.0);
    // Exact equality is intended: a waiting item must not creep at all. Its waypoint stays 1, so
    // it does not turn back either.
    EXPECT_EQ(pos(second), stopped);
    EXPECT_EQ(second.currentWaypoint, 1);
}

TEST_F(Junctions, SplitterMarksARefusingStationAndClearsItWhenTheItemLeaves) {
    BeltHandler& in = belt({0, 0, 0});
    BeltHandler& s = splitter({0, 0, 10});
    BeltHandler& w = belt({-10, 0, 10}, 270.0f);
    BeltHandler& n = station({0, 0, 20}, 2, 1, 1, 1);
    // With west blocked, the station is the one output left with a building behind it, and it
    // refuses this item. The item therefore waits on the splitter.
    w.isProcessingItem = true;
    BeltItem& it = itemOn(in, {0, 0, -5}, 5);
    run(4.0);
    EXPECT_EQ(holder({&s}, it), 0);
    EXPECT_TRUE(n.isWrongPart);
    EXPECT_EQ(n.wrongPartName, it.gameObject().name());
    // Freeing west lets the item go. The test does not reset the station's flag itself; the item's
    // departure has to clear it.
    w.isProcessingItem = false;
    run(3.0);
    EXPECT_EQ(holder({&w}, it), 0);
    EXPECT_FALSE(n.isWrongPart);
}

} // namespace
} // namespace belts_test
