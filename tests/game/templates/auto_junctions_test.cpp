/*
 * Drives the factory floor the way a player does: select a building, look at the belts suggested
 * around it, tap one to buy it, or press a rotate button. A purchase or rotation can then replace
 * a neighbouring building, turning a belt into a turn platform or T-cross and back. At yaw 0 a
 * belt carries items toward +Z, and at yaw 90 toward +X; the expected cells follow from that.
 * Since a replacement is a new object, tests look buildings up by position afterwards instead of
 * trusting the reference they started with.
 */
#include "floor_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace floor_test {
namespace {

using BT = BeltHandler::BeltType;

// A 7 x 7 floor of tiles around the origin (x and z from -30 to 30) with the floor controller.
class AutoJunctions : public FloorFixture {
protected:
    void SetUp() override {
        FloorFixture::SetUp();
        startFloor();
        for (int x = -3; x <= 3; ++x)
            for (int z = -3; z <= 3; ++z)
                place("Floor Tile", {x * 10.0f, 0, z * 10.0f});
        floorController();
        world->tick();
        player->changeMoney(1000, true);
    }

    // A building on its tile, linked to its neighbours, as build mode leaves it.
    BeltHandler& laid(const std::string& templ, glm::vec3 at, float yaw = 0.0f) {
        // Repeats by hand what placing leaves behind: a fresh UID, the tiles claimed, the placed
        // flag set. Activation comes last because linking works on a building that already stands
        // on its tiles. No junction rule runs here, so tests that need one call it or buy a belt.
        BeltHandler* b = place(templ, at, yaw).getComponent<BeltHandler>();
        b->UID = ++FactoryManager::maxID;
        claim(*b, b->transform().position(), false);
        for (auto& a : b->anchorsForAdditionalCellSnappers)
            claim(*b, a->transform().position(), true);
        b->isPlaced = true;
        b->CheckPositionAndActivateBeltPublic();
        return *b;
    }
    // Turning a tile's rendering off marks it as taken. Points beyond the floor have no tile and
    // are skipped, so a building may hang over the edge.
    void claim(BeltHandler& b, glm::vec3 p, bool anchor) {
        CellSnapper* tile = fm->TileAt(p);
        if (!tile) return;
        tile->RenderOnOff(false);
        if (anchor)
            b.additionalCellSnappers.emplace_back(tile);
        else
            b.cellSnapper = tile;
    }
    BeltHandler& belt(glm::vec3 at, float yaw = 0.0f) { return laid("Conveyor", at, yaw); }

    // The tick gives the floor a frame to act on the tap before the test looks at the suggestions.
    void select(BeltHandler& b) {
        fm->TapBuilding(b);
        world->tick();
    }

    // Entries may refer to objects that are gone or about to go, so both are left out.
    std::vector<BeltHandler*> suggestions() {
        std::vector<BeltHandler*> out;
        for (auto& r : fm->beltsToBuild)
            if (engine::GameObject* o = r.get(); o && !o->pendingDestroy())
                out.push_back(o->getComponent<BeltHandler>());
        return out;
    }

    // Rounding to whole units lets positions be compared as set members: 9.9999 and 10 both give
    // 10.
    static std::tuple<int, int> cell(glm::vec3 p) {
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z))};
    }

    std::set<std::tuple<int, int>> suggestedCells() {
        std::set<std::tuple<int, int>> out;
        for (BeltHandler* s : suggestions())
            out.insert(cell(s->transform().position()));
        return out;
    }

    BeltHandler* suggestionAt(glm::vec3 p) {
        // Half a unit of tolerance absorbs float error and cannot confuse two tiles, which lie 10
        // units apart.
        for (BeltHandler* s : suggestions())
            if (glm::distance(s->transform().position(), p) < 0.5f) return s;
        return nullptr;
    }

    // The placed building standing at p, null when none.
    BeltHandler* buildingAt(glm::vec3 p) {
        // During a replacement the old and new buildings can share a spot, so one awaiting
        // destruction is skipped. Unplaced suggestions and handlers nested under another object
        // are skipped too.
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
            if (!b->gameObject().pendingDestroy() && b->isPlaced && b->gameObject().parent() == nullptr &&
                glm::distance(b->transform().position(), p) < 0.5f)
                return b;
        return nullptr;
    }

    // Puts a brick one unit above the belt's first input point and then hands it to the belt, so
    // the item starts at the upstream end.
    BeltItem& itemOn(BeltHandler& b, int stage = 0) {
        auto& o = world->instantiate("MetalBrick");
        glm::vec3 p = BeltHandler::PointPosition(b.input[0]);
        o.transform().setPosition(p + glm::vec3(0, 1, 0));
        auto* item = o.getComponent<BeltItem>();
        item->stage = stage;
        b.AddItemToBelt(item);
        return *item;
    }

    static bool holds(const BeltHandler& b, const BeltItem& it) {
        return std::any_of(b.objectsOnBelt.begin(), b.objectsOnBelt.end(),
                           [&](const engine::Ref<BeltItem>& r) { return r.get() == &it; });
    }

    // Both helpers index the first point without a check. A T-cross can have no points, so assert
    // the sizes first where that is possible.
    static glm::vec3 in0(const BeltHandler& b) { return BeltHandler::PointPosition(b.input[0]); }
    static glm::vec3 out0(const BeltHandler& b) { return BeltHandler::PointPosition(b.output[0]); }
};

// ---------------------------------------------------------------- suggestions

struct SideCase {
    // One row of the side table: the template and yaw to lay at the origin, and the world cells
    // where suggestions must appear.
    const char* name;
    const char* templ;
    float yaw;
    std::set<std::tuple<int, int>> cells;
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.name;
}

class SuggestionSides : public AutoJunctions, public ::testing::WithParamInterface<SideCase> {};

// A suggestion is selected but not yet placed, and it already claims its tile.
TEST_P(SuggestionSides, AreDrawnOnTheSidesOfTheSideTableAndFlowAwayFromTheBuilding) {
    const SideCase& c = GetParam();
    BeltHandler& b = laid(c.templ, {0, 0, 0}, c.yaw);
    select(b);
    EXPECT_EQ(suggestedCells(), c.cells);
    for (BeltHandler* s : suggestions()) {
        EXPECT_FALSE(s->isPlaced);
        EXPECT_TRUE(s->isSelected);
        ASSERT_TRUE(s->cellSnapper);
        EXPECT_FALSE(s->cellSnapper->isRendered) << "a suggestion holds its tile";
        // The building stands at the origin, so a point's length is its distance from the
        // building. An input nearer than the output means the belt leads away.
        EXPECT_LT(glm::length(in0(*s)), glm::length(out0(*s))) << "a suggestion carries items away";
    }
}

// Cells are world positions, so yaw turns them: at 90 degrees the belt's {0, 10} becomes {10, 0}
// and its {-10, 0} becomes {0, 10}. The row names use both "back" and "front" for +Z, so go by the
// cells. Each name also becomes part of a test name and must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SuggestionSides,
    ::testing::Values(
        SideCase{"BeltBackAndSidesNeverFront", "Conveyor", 0, {{0, 10}, {-10, 0}, {10, 0}}},
        SideCase{"TurnedBelt", "Conveyor", 90, {{10, 0}, {0, 10}, {0, -10}}},
        SideCase{"PaintingTwentyInFrontOnly", "WorkShops/Workshop_painting", 0, {{0, 20}}},
        SideCase{"BodyPressBack", "WorkShops/Workshop_body_press", 0, {{0, 10}}},
        SideCase{"MotorPressTwentyBehind", "WorkShops/Workshop_motor_press", 0, {{0, 20}}},
        SideCase{"WheelsFrontAndBack", "WorkShops/Workshop_wheels", 0, {{0, 10}, {0, -10}}},
        SideCase{"EngineAndSuspensionPlusNinetySide", "WorkShops/Workshop_suspensionandmotor", 0, {{0, 10}}},
        SideCase{"SeatManufacturingMinusNinetySide", "WorkShops/Workshop_SeatManufacturing", 0, {{0, 10}}},
        SideCase{"BodyAndMotorInFrontOfItAndItsPillars",
                 "WorkShops/Workshop_bodyandmotor",
                 0,
                 {{0, 10}, {-10, 10}, {10, 10}}},
        SideCase{"SeatInstallationBehindItAndItsPillars",
                 "WorkShops/Workshop_seatInstalling",
                 0,
                 {{0, 10}, {-10, 10}, {10, 10}}},
        SideCase{"SplitterFrontAndSides", "Cross", 0, {{0, 10}, {-10, 0}, {10, 0}}},
        SideCase{"TurnPlatformAllFour", "Rotating platform 1", 0, {{0, 10}, {0, -10}, {-10, 0}, {10, 0}}},
        SideCase{"ElevatorThirtyBehind", "Elevator", 0, {{0, 30}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AutoJunctions, OccupiedAndMissingTilesGetNoSuggestion) {
    BeltHandler& b = belt({30, 0, 0}); // the +X neighbour is off the floor
    laid("WorkShops/Workshop_body_press", {20, 0, 0}, 90);
    // Of the three candidates, {40, 0} has no tile and {20, 0} is under the press, which leaves
    // {30, 10}.
    select(b);
    EXPECT_EQ(suggestedCells(), (std::set<std::tuple<int, int>>{{30, 10}}));
}

TEST_F(AutoJunctions, SuggestionsGoWithTheSelectionAndGiveTheirTilesBack) {
    BeltHandler& a = belt({0, 0, 0});
    BeltHandler& b = belt({-30, 0, -30});
    select(a);
    ASSERT_EQ(suggestions().size(), 3u);
    // The tile is fetched while the suggestion still exists, because selecting b removes that
    // suggestion.
    CellSnapper* tile = suggestionAt({0, 0, 10})->cellSnapper.get();
    select(b);
    EXPECT_TRUE(tile->isRendered);
    // This belt stands in the floor's corner, so its candidate at {-40, -30} is missing.
    EXPECT_EQ(suggestedCells(), (std::set<std::tuple<int, int>>{{-30, -20}, {-20, -30}}));
    fm->RemoveBeltsToBuild();
    world->tick();
    EXPECT_TRUE(fm->beltsToBuild.empty());
    // Counting placed handlers shows that clearing the suggestions removed no real belt and left
    // no suggestion behind as a building.
    int placed = 0;
    for (BeltHandler* h : world->findObjectsOfType<BeltHandler>())
        placed += h->isPlaced ? 1 : 0;
    EXPECT_EQ(placed, 2);
}

TEST_F(AutoJunctions, TheFirstSuggestionSetsFirstConveyorAndSyncsOnce) {
    engine::LogCapture log;
    BeltHandler& a = belt({0, 0, 0});
    BeltHandler& b = belt({-30, 0, -30});
    ASSERT_EQ(metrics().GetVariable("first_conveyor").number, 0);
    // Three selections each draw suggestions, but the variable is set and the server sync logged
    // for the first one alone.
    select(a);
    select(b);
    select(a);
    EXPECT_EQ(metrics().GetVariable("first_conveyor").number, 1);
    int syncs = 0;
    for (const auto& l : log.lines())
        syncs += l.text.find("UpdateServerData") != std::string::npos ? 1 : 0;
    EXPECT_EQ(syncs, 1);
}

// ---------------------------------------------------------------- buying and the corner rule

TEST_F(AutoJunctions, BuyingInLineChargesTheBeltPriceAndLinksIt) {
    BeltHandler& a = belt({0, 0, 0});
    select(a);
    std::int64_t money = player->money;
    tapAt({0, 0, 10});
    world->tick();
    EXPECT_EQ(player->money, money - 15);
    BeltHandler* bought = buildingAt({0, 0, 10});
    ASSERT_NE(bought, nullptr);
    EXPECT_NE(bought->UID, 0);
    EXPECT_FALSE(fm->selectedObject);
    EXPECT_TRUE(fm->beltsToBuild.empty());
    // adjacentInput lists the buildings this one delivers into, so the belt bought ahead appears
    // here; adjacentOutput lists the ones that feed it.
    ASSERT_FALSE(a.adjacentInput.empty());
    EXPECT_EQ(a.adjacentInput[0].get(), bought);
    EXPECT_EQ(buildingAt({0, 0, 0}), &a) << "an in-line belt leaves the selected belt alone";
}

// Belt s carries toward +Z, fed from behind, and the belt bought on its +X side makes a corner.
// The new belt costs 15 and the replaced one returns 7, half of 15 in whole numbers, for a net
// cost of 8.
TEST_F(AutoJunctions, ARightAngleBuyTurnsTheSelectedBeltIntoATurnPlatformWithHalfItsPriceBack) {
    BeltHandler& up = belt({0, 0, -10});
    BeltHandler& s = belt({0, 0, 0});
    select(s);
    std::int64_t money = player->money;
    tapAt({10, 0, 0});
    world->tick();
    world->tick();
    EXPECT_EQ(player->money, money - 15 + 7);
    BeltHandler* platform = buildingAt({0, 0, 0});
    ASSERT_NE(platform, nullptr);
    ASSERT_EQ(platform->beltType, BT::Rotator);
    EXPECT_NE(platform->UID, 0);
    EXPECT_FALSE(platform->cellSnapper->isRendered);
    BeltHandler* bought = buildingAt({10, 0, 0});
    ASSERT_NE(bought, nullptr);
    ASSERT_EQ(platform->input.size(), 1u);
    ASSERT_EQ(platform->output.size(), 1u);
    // The platform must join the feeder's end to the bought belt's start; within one unit counts
    // as touching.
    EXPECT_LT(glm::distance(in0(*platform), out0(up)), 1.0f);
    EXPECT_LT(glm::distance(out0(*platform), in0(*bought)), 1.0f);
    EXPECT_EQ(platform->rotatorPosition, BeltHandler::Right);

    // Linked points alone do not prove that items pass, so a real item is sent from the feeder
    // through the corner for 360 ticks.
    BeltItem& it = itemOn(up);
    run(6.0);
    EXPECT_TRUE(holds(*bought, it)) << "items turn the corner";
}

TEST_F(AutoJunctions, AnInLineBuyTurnsASelectedTurnPlatformBackIntoABelt) {
    belt({0, 0, -10});
    BeltHandler& s = belt({0, 0, 0});
    select(s);
    tapAt({10, 0, 0});
    world->tick();
    world->tick();
    BeltHandler* platform = buildingAt({0, 0, 0});
    ASSERT_TRUE(platform && platform->beltType == BT::Rotator);
    int oldUID = platform->UID;
    select(*platform);
    // A platform offers all four sides, but the feeder at {0, -10} and the belt at {10, 0} already
    // occupy two of them.
    EXPECT_EQ(suggestedCells(), (std::set<std::tuple<int, int>>{{0, 10}, {-10, 0}}));
    std::int64_t money = player->money;
    tapAt({0, 0, 10});
    world->tick();
    // The replaced platform returns 7, the same refund a replaced belt gives.
    EXPECT_EQ(player->money, money - 15 + 7);
    BeltHandler* straight = buildingAt({0, 0, 0});
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->beltType, BT::Simple);
    // A new UID shows that the platform was replaced by another building and not reshaped in
    // place.
    EXPECT_NE(straight->UID, oldUID);
    EXPECT_NEAR(straight->transform().eulerAngles().y, 0.0f, 0.01f);
    BeltHandler* ahead = buildingAt({0, 0, 10});
    ASSERT_TRUE(ahead && !straight->adjacentInput.empty());
    EXPECT_EQ(straight->adjacentInput[0].get(), ahead);
}

TEST_F(AutoJunctions, TheCornerRuleNeverReplacesAStation) {
    BeltHandler& station = laid("WorkShops/Workshop_body_press", {0, 0, 0});
    BeltHandler& side = belt({10, 0, 0}, 90);
    // The selection is set directly and the rule called by hand, so the result depends on the rule
    // alone and not on what a tap would allow.
    fm->selectedObject = &station;
    fm->CheckForBasicTurnPlatform(side);
    world->tick();
    EXPECT_EQ(buildingAt({0, 0, 0}), &station);
}

TEST_F(AutoJunctions, ASuggestionIsBoughtWithTooLittleMoneyAndTakesTheMoneyBelowZero) {
    BeltHandler& a = belt({0, 0, 0});
    select(a);
    // Leaves exactly 10 in hand, less than the price of 15, so the purchase ends at -5.
    player->changeMoney(10 - player->money, false);
    tapAt({0, 0, 10});
    world->tick();
    EXPECT_EQ(notices->countOf<popup_request::NoMoney>(), 0);
    EXPECT_EQ(player->money, 10 - 15);
    EXPECT_EQ(var("money"), 10 - 15) << "stored as it is";
    BeltHandler* bought = buildingAt({0, 0, 10});
    ASSERT_NE(bought, nullptr);
    EXPECT_NE(bought->UID, 0);
    EXPECT_TRUE(suggestions().empty());
}

// ---------------------------------------------------------------- T-cross rule

TEST_F(AutoJunctions, ABeltIntoTheSideOfAStraightBeltMakesATCrossThatMergesBothLanes) {
    // Three belts run along +Z and the feeder points along +X at the middle one. The belt bought
    // at {-10, 0} closes the gap and meets the middle belt's side, which turns that belt into a
    // T-cross.
    BeltHandler& up = belt({0, 0, -10});
    belt({0, 0, 0});
    BeltHandler& down = belt({0, 0, 10});
    BeltHandler& feeder = belt({-20, 0, 0}, 90);
    select(feeder);
    std::int64_t money = player->money;
    tapAt({-10, 0, 0});
    world->tick();
    world->tick();
    EXPECT_EQ(player->money, money - 15 + 7);
    BeltHandler* t = buildingAt({0, 0, 0});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->beltType, BT::TCross);
    EXPECT_NE(t->UID, 0);
    EXPECT_FALSE(t->cellSnapper->isRendered);
    EXPECT_EQ(t->input.size(), 2u);
    EXPECT_EQ(t->output.size(), 1u);
    // -1 stands for an index that was not assigned; both inputs and the output must have been
    // matched to a point.
    EXPECT_NE(t->inputIndex, -1);
    EXPECT_NE(t->inputIndex2, -1);
    EXPECT_NE(t->outputIndex, -1);
    ASSERT_FALSE(t->adjacentInput.empty());
    EXPECT_EQ(t->adjacentInput[0].get(), &down);
    // Two buildings feed the junction, the straight lane and the side belt, while it delivers into
    // one.
    EXPECT_EQ(t->adjacentOutput.size(), 2u);

    BeltHandler* side = buildingAt({-10, 0, 0});
    ASSERT_NE(side, nullptr);
    // One item on each incoming lane; both must arrive on the same outgoing belt, which shows that
    // neither lane blocks the other for good.
    BeltItem& a = itemOn(up);
    BeltItem& b = itemOn(*side);
    run(8.0);
    EXPECT_TRUE(holds(down, a));
    EXPECT_TRUE(holds(down, b));
}

// The straight belt is replaced even so, but with no neighbours to line up with, the new
// junction's point lists stay empty.
TEST_F(AutoJunctions, ATCrossWithNoFittingYawStaysWithoutPoints) {
    belt({0, 0, 0}); // alone: nothing feeds it and nothing takes from it
    BeltHandler& feeder = belt({-20, 0, 0}, 90);
    select(feeder);
    tapAt({-10, 0, 0});
    world->tick();
    BeltHandler* t = buildingAt({0, 0, 0});
    ASSERT_TRUE(t && t->beltType == BT::TCross);
    EXPECT_TRUE(t->input.empty());
    EXPECT_TRUE(t->output.empty());
}

// Belt a leads straight into b's input end, not its side, so the rule must leave b as the same
// object.
TEST_F(AutoJunctions, NothingHappensWhenTheBeltAheadRunsTheSameWay) {
    BeltHandler& a = belt({0, 0, 0});
    BeltHandler& b = belt({0, 0, 10});
    fm->CheckForTCrossSection(a);
    world->tick();
    EXPECT_EQ(buildingAt({0, 0, 10}), &b);
}

// ---------------------------------------------------------------- rotate buttons

TEST_F(AutoJunctions, RotateLeftTurnsABeltIntoALeftPlatformWithoutRefundAndRightTurnsItBack) {
    BeltHandler& up = belt({0, 0, -10});
    BeltHandler& s = belt({0, 0, 0});
    // The input point is saved now because rotating replaces s.
    glm::vec3 i = in0(s);
    select(s);
    std::int64_t money = player->money;
    fm->OnRoateLeft();
    EXPECT_TRUE(fm->externalButtonWasPressed);
    EXPECT_FLOAT_EQ(fm->delay, 0.2f);
    world->tick();
    // Unlike the corner rule after a purchase, a rotation replaces the building without paying
    // back half the price.
    EXPECT_EQ(player->money, money) << "a rotation is no demolition";
    BeltHandler* platform = fm->selectedObject.get();
    ASSERT_TRUE(platform && platform->beltType == BT::Rotator);
    EXPECT_EQ(buildingAt({0, 0, 0}), platform);
    EXPECT_TRUE(platform->isSelected);
    ASSERT_EQ(platform->input.size(), 1u);
    // Rotating keeps the input where it was and moves the output. Left of +Z is -X, so the output
    // lands half a tile from the centre, at {-5, 0}.
    EXPECT_LT(glm::distance(in0(*platform), i), 1.0f);
    EXPECT_LT(glm::distance(out0(*platform), glm::vec3(-5, 0, 0)), 1.0f);
    EXPECT_EQ(platform->rotatorPosition, BeltHandler::Left);
    ASSERT_FALSE(platform->adjacentOutput.empty());
    EXPECT_EQ(platform->adjacentOutput[0].get(), &up);

    int uid = platform->UID;
    fm->OnRoateLeft();
    world->tick();
    EXPECT_EQ(fm->selectedObject.get(), platform) << "left on a left turn does nothing";
    EXPECT_EQ(platform->UID, uid);

    // Right undoes one left turn: the output swings back in line while the input stays put, and
    // the result is again a new building with its own UID.
    fm->OnRoateRight();
    world->tick();
    BeltHandler* straight = fm->selectedObject.get();
    ASSERT_TRUE(straight && straight->beltType == BT::Simple);
    EXPECT_TRUE(straight->isPlaced);
    EXPECT_TRUE(straight->isSelected);
    EXPECT_LT(glm::distance(in0(*straight), i), 1.0f);
    EXPECT_NE(straight->UID, uid);
    EXPECT_EQ(player->money, money);
}

TEST_F(AutoJunctions, TurningTheFeederAwayTurnsItsTCrossBackIntoABelt) {
    BeltHandler& up = belt({0, 0, -10});
    belt({0, 0, 0});
    BeltHandler& down = belt({0, 0, 10});
    BeltHandler& feeder = belt({-10, 0, 0}, 90);
    // Laying belts by hand runs no junction rule, so the T-cross is made with a direct call.
    fm->CheckForTCrossSection(feeder);
    world->tick();
    ASSERT_EQ(buildingAt({0, 0, 0})->beltType, BT::TCross);

    select(feeder);
    // The feeder then leads toward +Z instead of into the junction. With its side input gone, the
    // T-cross goes back to a straight belt running from up to down.
    fm->OnRoateLeft();
    world->tick();
    BeltHandler* straight = buildingAt({0, 0, 0});
    ASSERT_TRUE(straight && straight->beltType == BT::Simple);
    EXPECT_NE(straight->UID, 0);
    EXPECT_LT(glm::distance(in0(*straight), out0(up)), 1.0f);
    ASSERT_FALSE(straight->adjacentInput.empty());
    EXPECT_EQ(straight->adjacentInput[0].get(), &down);
    BeltHandler* platform = buildingAt({-10, 0, 0});
    ASSERT_TRUE(platform && platform->beltType == BT::Rotator);
}

// With a ghost in currentBelt the buttons turn the ghost itself. From 0, one left gives -90, read
// back as 270, and two rights from there give 90.
TEST_F(AutoJunctions, RotateTurnsThePlacementGhostAQuarter) {
    auto& ghost = place("Conveyor", {0, 0, 0}, 0);
    fm->currentBelt = ghost.ref();
    fm->OnRoateLeft();
    EXPECT_NEAR(ghost.transform().eulerAngles().y, 270.0f, 0.01f);
    fm->OnRoateRight();
    fm->OnRoateRight();
    EXPECT_NEAR(ghost.transform().eulerAngles().y, 90.0f, 0.01f);
    fm->currentBelt.reset();
}

} // namespace
} // namespace floor_test
