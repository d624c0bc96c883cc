/*
 * Exercises the floor controller's build, move and demolish flows against a live world, checking
 * money, tile markers, mode flags, building rows and HUD notices. A test lays tiles and a
 * controller with layFloor, puts buildings down through placed, then drives the controller either
 * by calling its button handlers or by sending pointer events that take effect on the next tick.
 * The mode flags and id counter are static members of FactoryManager, so they outlive a world and
 * are set back before a test. Removal completes on a tick, which is why many checks follow one.
 */
#include "floor_fixture.hpp"

#include "engine/math/angles.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/simple_audio_manager.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace floor_test {
namespace {

// Counts matching lines, not matches: a line that holds the text twice still adds one.
int countLines(const engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log.lines())
        n += l.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Adds priced station rows, a logging sound manager and direct control of the ghost to the shared
// floor fixture. Helpers that take a position expect world units, so neighbouring tiles are 10
// apart.
class BuildModeTest : public FloorFixture {
protected:
    // The base SetUp has to run first, because it creates the dictionary and the fifteen workshop
    // rows that are looked up below. A missing row fails fatally here, and the test body is then
    // not run.
    void SetUp() override {
        FloorFixture::SetUp();
        FactoryManager::inConstructionMode = false;
        FactoryManager::inMovingMode = false;
        FactoryManager::inDeconstructionMode = false;
        // Station rows naming their templates, as the design data does.
        const std::pair<int, const char*> stations[] = {{1, "Workshop_body_press"},
                                                        {2, "Workshop_welding"},
                                                        {9, "Workshop_bodyandmotor"},
                                                        {15, "Workshop_dashboardinstalling"}};
        for (auto [id, leaf] : stations) {
            auto row = dictionary->GetRowData<DictTypes::Workshops>(id);
            ASSERT_NE(row, nullptr);
            row->name = leaf;
            row->pic = leaf;
            // The refund figures build on this price: a single station gives back 1000 / 2 = 500.
            row->build_price = 1000;
            dictionary->UpdateRowData(row);
        }
    }

    // Tiles over x in [x0, x1] and z in [z0, z1] (cell units), the floor controller and a sound
    // manager that logs the names it is asked to play.
    void layFloor(int x0 = -2, int x1 = 2, int z0 = -1, int z1 = 1) {
        // The templates must be registered before a tile can be placed, so startFloor comes first.
        // With the default ranges the loops lay 5 x 3 = 15 tiles, from x = -20 to 20 and z = -10
        // to 10.
        startFloor();
        setVar("not_first_run", 1);
        auto& audio = globalObject->addComponent<SimpleAudioManager>();
        global->SimpleAudioManager = &audio;
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z)
                place("Floor Tile", {x * 10.0f, 0, z * 10.0f});
        // The controller is created once the tiles stand, and the tick lets both start up before a
        // test asks for a tile. The money is set last, so the tests start from exactly 100000.
        floorController();
        world->tick();
        setMoney(100000);
    }

    // Writes the stored variable and the player's live field together, so that a later read of
    // either gives the same balance.
    void setMoney(std::int64_t m) {
        setVar("money", m);
        player->money = m;
    }

    // Gives null where no tile lies, for example beyond the laid floor, so a caller that may step
    // outside must check.
    CellSnapper* tile(glm::vec3 p) { return fm->TileAt(p); }
    // Gives null when nothing is being placed. Tests use that to assert that a ghost exists before
    // they dereference it.
    BeltHandler* ghost() {
        engine::GameObject* g = fm->currentBelt.get();
        return g ? g->getComponent<BeltHandler>() : nullptr;
    }
    glm::vec3 at(const BeltHandler* b) { return b->transform().position(); }
    // Judges the colour by the name of the first highlight effect's profile, so the building must
    // have at least one effect.
    static bool red(const BeltHandler& b) { return b.highlightEffect[0]->profile.name == "red"; }

    // A building standing on its tiles, linked, with its id.
    BeltHandler& placed(const std::string& templ, glm::vec3 p, float yaw = 0.0f) {
        // Does by hand what confirming a ghost would do, without charging money or touching the
        // modes. A position with no tile is accepted: the building then stands there without
        // claiming anything.
        BeltHandler* b = place(templ, p, yaw).getComponent<BeltHandler>();
        if (CellSnapper* t = tile(p)) {
            b->cellSnapper = t;
            t->RenderOnOff(false);
        }
        // A wide station also covers the tiles under its anchors. Unset anchors and anchors beyond
        // the floor are skipped, so additionalCellSnappers holds only tiles that exist.
        for (auto& a : b->anchorsForAdditionalCellSnappers)
            if (CellSnapper* t = a ? tile(a->transform().position()) : nullptr) {
                b->additionalCellSnappers.emplace_back(t);
                t->RenderOnOff(false);
            }
        // Raising the shared counter first gives each building an id that no earlier placed
        // building has, and the id is in place before the neighbours are linked.
        b->UID = ++FactoryManager::maxID;
        b->CheckPositionAndActivateBeltPublic();
        return *b;
    }

    // Moves the ghost without pointer input, so the UI check and the tap delay play no part. The
    // highlight is recomputed afterwards because the tests read the colour straight away. A
    // missing tile ends only this helper, not the calling test.
    void moveGhostTo(glm::vec3 p) {
        CellSnapper* t = tile(p);
        ASSERT_NE(t, nullptr);
        fm->PutGhostOn(*t);
        fm->UpdateCurrentBeltPlacementHighlight();
    }

    // Press, move and release are separate steps with a tick each, so a test can hold the pointer
    // down with run() in between or sweep it over several buildings.
    void press(glm::vec3 p) {
        glm::vec2 s = camera->worldToScreen(p);
        engine::Input::instance().pointerDown(s.x, s.y);
        world->tick();
    }
    void moveTo(glm::vec3 p) {
        glm::vec2 s = camera->worldToScreen(p);
        engine::Input::instance().pointerMove(s.x, s.y);
        world->tick();
    }
    void release(glm::vec3 p) {
        glm::vec2 s = camera->worldToScreen(p);
        engine::Input::instance().pointerUp(s.x, s.y);
        world->tick();
    }
    // Counts placed buildings whose object name starts with the given text. A ghost is left out
    // because it is not placed yet, and a building awaiting destruction is left out although the
    // world may still list it.
    int live(const std::string& templ) {
        int n = 0;
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
            n += b->isPlaced && !b->gameObject().pendingDestroy() &&
                         b->gameObject().name().rfind(templ, 0) == 0
                     ? 1
                     : 0;
        return n;
    }
};

// ---------------------------------------------------------------- refunds

TEST_F(BuildModeTest, DemolitionRefundsHalfTheGrownStationPriceOrHalfABeltAndNothingForJunctions) {
    // A case puts up some buildings of one template, demolishes the first and compares the money
    // gained.
    struct Case {
        const char* name;
        const char* templ;
        int placedOfKind; // placed buildings of the template; the first one is demolished
        std::int64_t refund;
    };
    // The refund depends on how many of the kind stand. For three presses the expected 1125 is
    // half of 2250, which is 1000 raised by half twice (1000, 1500, 2250). A belt costing 15 gives
    // 7, since the half is rounded down.
    const Case cases[] = {
        {"one of three body presses", "WorkShops/Workshop_body_press", 3, 1125},
        {"the only body press", "WorkShops/Workshop_body_press", 1, 500},
        // The grown price passes 64 bits by the 92nd and saturates at the largest money value.
        {"one of a hundred body presses", "WorkShops/Workshop_body_press", 100, kMaxMoney / 2},
        {"straight belt", "Conveyor", 1, 7},
        {"turn platform", "Rotating platform 1", 1, 7},
        {"splitter", "Cross", 1, 0},
        {"merger", "CrossX3", 1, 0},
        {"T-cross", "T-Cross", 1, 0},
        {"elevator", "Elevator", 1, 0},
    };
    layFloor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BeltHandler*> built;
        // Buildings stand 20 apart from x = -20 on, so from the fourth one they are off the floor.
        // placed() allows that, and the price needs only their number.
        for (int i = 0; i < c.placedOfKind; ++i)
            built.push_back(&placed(c.templ, {i * 20.0f - 20.0f, 0, 0}));
        // The balance is read anew for each case, since the refunds of the earlier cases stay in
        // it.
        std::int64_t before = player->money;
        built[0]->RemoveBuildingPublic(false);
        EXPECT_EQ(player->money - before, c.refund);
        // The rest are cleared with the flag set, which must pay nothing, so the gain still equals
        // the first refund. The tick then finishes the removals before the next case puts up its
        // own buildings.
        for (std::size_t i = 1; i < built.size(); ++i)
            built[i]->RemoveBuildingPublic(true);
        EXPECT_EQ(player->money - before, c.refund) << "a rotation's replacement refunds nothing";
        world->tick();
    }
}

TEST_F(BuildModeTest, DemolitionUnlinksFreesTheTilesDestroysTheItemsAndLeavesItsDust) {
    layFloor();
    BeltHandler& up = placed("Conveyor", {0, 0, -10});
    BeltHandler& mid = placed("Conveyor", {0, 0, 0});
    BeltHandler& down = placed("Conveyor", {0, 0, 10});
    // The first belt was linked before its neighbour existed, so the links are refreshed once all
    // three stand. Afterwards the belt at z = -10 lists mid among its inputs, which the assertions
    // below make sure of before the demolition.
    up.CheckPositionAndActivateBeltPublic();
    down.CheckPositionAndActivateBeltPublic();
    ASSERT_FALSE(up.adjacentInput.empty());
    ASSERT_EQ(up.adjacentInput[0].get(), &mid);
    auto& itemObj = world->instantiate("MetalBrick");
    itemObj.transform().setPosition({0, 1, 0});
    BeltItem* item = itemObj.getComponent<BeltItem>();
    mid.AddItemToBelt(item);
    // The dust is a child of the belt, so it is fetched while the belt still exists. It has to be
    // detached in the demolition, or it would be destroyed along with its parent.
    engine::GameObject* dust = mid.gameObject().findChild("Demolition");
    ASSERT_NE(dust, nullptr);
    EXPECT_FALSE(tile({0, 0, 0})->isRendered);

    mid.RemoveBuildingPublic(false);
    world->tick();
    EXPECT_TRUE(tile({0, 0, 0})->isRendered);
    for (auto& r : up.adjacentInput)
        EXPECT_NE(r.get(), &mid);
    for (auto& r : down.adjacentOutput)
        EXPECT_NE(r.get(), &mid);
    // An entry whose item has been destroyed converts to false, so this asks that no live item is
    // left, whatever the length of the list.
    EXPECT_TRUE(std::none_of(FactoryManager::beltItems.begin(), FactoryManager::beltItems.end(),
                             [](const engine::Ref<BeltItem>& r) { return static_cast<bool>(r); }));
    ASSERT_TRUE(engine::Ref<engine::GameObject>(dust)) << "the dust outlives the building";
    EXPECT_TRUE(dust->activeSelf());
}

// ---------------------------------------------------------------- the ghost

TEST_F(BuildModeTest, TheGhostClaimsTheFreeCentreTileAndIsChargedOnlyOnConfirm) {
    layFloor();
    // The balance equals the price, the tightest case that must still be accepted: 15 - 15 leaves
    // 0.
    setMoney(15);
    FactoryManager::BuildWorkshop(-1, BeltHandler::Simple, 15);
    BeltHandler* g = ghost();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(FactoryManager::inConstructionMode);
    EXPECT_EQ(notices->modes.back(), HudMode::Construction);
    EXPECT_EQ(at(g), glm::vec3(0, 0, 0));
    EXPECT_FALSE(tile({0, 0, 0})->isRendered) << "the ghost claims its tile";
    EXPECT_FALSE(red(*g));
    EXPECT_EQ(player->money, 15) << "nothing is charged before confirming";

    fm->OnBuild();
    EXPECT_EQ(player->money, 0);
    EXPECT_FALSE(FactoryManager::inConstructionMode);
    EXPECT_FALSE(fm->currentBelt);
    // The same object that was the ghost becomes the building: currentBelt lets go of it, while g
    // stays valid and is now placed with an id of its own.
    EXPECT_TRUE(g->isPlaced);
    EXPECT_GT(g->UID, 0);
    EXPECT_EQ(var("first_conveyor"), 1);
    EXPECT_EQ(notices->modes.back(), HudMode::Main);
    EXPECT_FALSE(tile({0, 0, 0})->isRendered) << "the building keeps the tile";
}

TEST_F(BuildModeTest, TheGhostSnapsToTheNearestFreeTileNeverOntoAnOccupiedOrLockedOne) {
    // Nine tiles are enough here: with the centre taken and one side neighbour locked, three side
    // neighbours remain at distance 10, and the corners lie further away at about 14.
    layFloor(-1, 1, -1, 1);
    placed("Conveyor", {0, 0, 0});
    // The tile at (10, 0) belongs to a zone the player has not opened.
    CellSnapper* locked = tile({10, 0, 0});
    // The tile keeps its visible marker although it is locked, so the marker alone does not tell
    // whether a tile is free. IsTileFree has to take the zone into account as well.
    locked->gameObject().addComponent<ChangeFloor>().zoneID = 3;
    EXPECT_FALSE(FactoryManager::IsTileFree(*locked));

    FactoryManager::BuildWorkshop(-1, BeltHandler::Simple, 15);
    BeltHandler* g = ghost();
    ASSERT_NE(g, nullptr);
    glm::vec3 p = at(g);
    EXPECT_NE(p, glm::vec3(0, 0, 0));
    EXPECT_NE(p, glm::vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(glm::distance(p, glm::vec3(0, 0, 0)), 10.0f) << "a neighbour of the centre";
    // Remembers the tile the ghost claimed, because the checks below follow how it is given up,
    // claimed again and finally released.
    CellSnapper* own = tile(p);
    EXPECT_FALSE(own->isRendered);

    // Dragged onto the occupied or the locked tile it turns red, cannot be confirmed, and takes
    // nothing from those tiles; the tile it left is free again.
    for (glm::vec3 bad : {glm::vec3(0, 0, 0), glm::vec3(10, 0, 0)}) {
        SCOPED_TRACE(bad.x);
        moveGhostTo(bad);
        EXPECT_TRUE(own->isRendered);
        EXPECT_TRUE(red(*g));
        std::int64_t money = player->money;
        // A refused build must leave everything as it was: the mode stays on so that the player
        // can still move the ghost, and no money is taken.
        fm->Build();
        EXPECT_TRUE(FactoryManager::inConstructionMode);
        EXPECT_EQ(player->money, money);
    }
    EXPECT_FALSE(tile({0, 0, 0})->isRendered) << "the belt's tile stays taken";
    EXPECT_TRUE(locked->isRendered) << "the locked tile's marker is untouched";
    // Going back to the first tile shows that red is not sticky: the colour follows the tile the
    // ghost stands on now.
    moveGhostTo(p);
    EXPECT_FALSE(red(*g));

    fm->OnCancelBuild();
    // The tick completes the ghost's removal. The one conveyor counted below is the building
    // placed at the start.
    world->tick();
    EXPECT_FALSE(FactoryManager::inConstructionMode);
    EXPECT_TRUE(own->isRendered) << "cancelling gives the claimed tile back";
    EXPECT_FALSE(tile({0, 0, 0})->isRendered);
    EXPECT_EQ(live("Conveyor"), 1);
}

TEST_F(BuildModeTest, AGhostWithAnAnchorOnATakenTileIsRedUntilMovedOntoFreeTiles) {
    // A single row of five tiles, x = -20 to 20. The station covers its centre and one tile on
    // either side, so with a belt at x = 10 the only centre that fits is x = -10.
    layFloor(-2, 2, 0, 0);
    placed("Conveyor", {10, 0, 0});
    std::int64_t money = player->money;
    FactoryManager::BuildWorkshop(15, BeltHandler::Simple, 2000);
    BeltHandler* g = ghost();
    ASSERT_NE(g, nullptr);
    // Centred on 0 the station needs x = -10, 0 and 10, and the last of these holds the belt.
    moveGhostTo({0, 0, 0});
    EXPECT_TRUE(red(*g)) << "the anchor at (10, 0) is taken";
    fm->OnBuild();
    EXPECT_TRUE(FactoryManager::inConstructionMode);
    EXPECT_EQ(player->money, money);

    moveGhostTo({-10, 0, 0});
    EXPECT_FALSE(red(*g));
    // The ghost's right anchor now lies over this tile, yet its marker shows: while placing, only
    // the centre tile is claimed. The anchor tiles are taken on confirming, as the loop below
    // checks.
    EXPECT_TRUE(tile({0, 0, 0})->isRendered) << "the tile left behind is free";
    fm->OnBuild();
    EXPECT_FALSE(FactoryManager::inConstructionMode);
    // The charge is the 2000 handed to BuildWorkshop, not the 1000 in the station's row.
    EXPECT_EQ(player->money, money - 2000);
    for (glm::vec3 p : {glm::vec3(-20, 0, 0), glm::vec3(-10, 0, 0), glm::vec3(0, 0, 0)})
        EXPECT_FALSE(tile(p)->isRendered);
    ASSERT_NE(player->GetBuilding(g->UID), nullptr);
}

TEST_F(BuildModeTest, TheFirstFloorTapAfterAGuardedHudPressMovesTheGhost) {
    layFloor();
    // A HUD button press whose release falls in the button's guard.
    FactoryManager::isPointerOverUi = [] { return true; };
    press({0, 0, 0});
    // The guard is set between press and release, so the release is ignored as a tap. What the
    // press left behind must not swallow the next real tap on the floor.
    fm->delay = FactoryManager::kButtonGuardSeconds;
    release({0, 0, 0});
    FactoryManager::isPointerOverUi = [] { return false; };
    // Lets the guard delay run out, so that the later tap is judged on its own.
    run(0.3);
    FactoryManager::BuildWorkshop(-1, BeltHandler::Simple, 15);
    ASSERT_NE(ghost(), nullptr);
    tapAt({10, 0, 10});
    EXPECT_EQ(at(ghost()), glm::vec3(10, 0, 10));
}

// ---------------------------------------------------------------- moving

TEST_F(BuildModeTest, MovingAStationGivesANewBuildingAndCancellingRebuildsItWhereItStood) {
    layFloor();
    FactoryManager::BuildWorkshop(1, BeltHandler::Simple, 1000);
    // Turned away from the template's yaw: moving and cancelling keep the station's own.
    fm->OnRoateRight();
    ASSERT_NE(ghost(), nullptr);
    const float yaw = ghost()->transform().eulerAngles().y;
    // Secures the premise of the test: had the turn left the template's yaw, the yaw check in the
    // loop would pass even if moving reset the rotation.
    ASSERT_GT(std::abs(engine::deltaAngle(yaw, kBuildingTemplateYaw)), 1.0f);
    fm->OnBuild();
    BeltHandler* station = nullptr;
    for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
        if (b->dictID == 1 && b->isPlaced) station = b;
    ASSERT_NE(station, nullptr);
    const glm::vec3 home = at(station);
    auto row = player->GetBuilding(station->UID);
    ASSERT_NE(row, nullptr);
    // The count of 9 and the broken state are marks on the old building. Finding them gone later
    // proves that the move made a new one with a fresh row.
    row->produced = 9;
    station->isBroken = true;

    struct Case {
        const char* name;
        bool confirm;
        glm::vec3 target;
    };
    // The order matters: the cancelled move starts from where the confirmed one ended, at (20, 0,
    // 10), and must return there.
    for (const Case& c :
         {Case{"confirm elsewhere", true, {20, 0, 10}}, Case{"cancel", false, {20, 0, -10}}}) {
        SCOPED_TRACE(c.name);
        const int oldUID = station->UID;
        const glm::vec3 from = at(station);
        std::int64_t money = player->money;
        // Selecting directly replaces the tap. The move handler acts on selectedObject, so it has
        // to be set before the call.
        fm->selectedObject = station;
        fm->OnMoveBuilding();
        world->tick();
        EXPECT_TRUE(FactoryManager::inMovingMode);
        // The old row is gone as soon as the move begins, before it is confirmed or cancelled, so
        // cancelling too has to create a row.
        EXPECT_EQ(player->GetBuilding(oldUID), nullptr);
        ASSERT_NE(ghost(), nullptr);
        moveGhostTo(c.target);
        if (c.confirm)
            fm->OnBuild();
        else
            fm->OnCancelBuild();
        world->tick();
        EXPECT_FALSE(FactoryManager::inMovingMode);
        EXPECT_FALSE(FactoryManager::inConstructionMode);
        EXPECT_EQ(player->money, money) << "a move is never charged or refunded";
        // The old building is destroyed by now, so its pointer is dropped and the replacement is
        // searched for. If none exists, the assertion stops on null instead of using the stale
        // pointer.
        station = nullptr;
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
            if (b->dictID == 1 && b->isPlaced && !b->gameObject().pendingDestroy()) station = b;
        ASSERT_NE(station, nullptr);
        EXPECT_EQ(at(station), c.confirm ? c.target : from);
        EXPECT_NEAR(engine::deltaAngle(station->transform().eulerAngles().y, yaw), 0.0f, 0.01f);
        EXPECT_NE(station->UID, oldUID);
        auto fresh = player->GetBuilding(station->UID);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->produced, 0);
        EXPECT_EQ(fresh->product_dict_id, 1);
        EXPECT_FALSE(station->isBroken);
        EXPECT_EQ(live("Workshop_body_press"), 1);
    }
    // Confirms that cancelling returned the station to the start of the last move and not to the
    // place where it was first built.
    EXPECT_NE(home, at(station));
}

// ---------------------------------------------------------------- mass delete

TEST_F(BuildModeTest, ALongPressThenASweepPicksThreeBuildingsAndDemolishesThemTogether) {
    layFloor(-2, 2, -1, 1);
    BeltHandler& entrance = placed("Entrance", {-20, 0, 0});
    std::vector<BeltHandler*> belts;
    for (float x : {-10.0f, 0.0f, 10.0f})
        belts.push_back(&placed("Conveyor", {x, 0, 0}));
    const glm::vec3 first = at(belts[0]);

    press(first);
    // The pointer is held still on the first belt. That enters the mode and also picks this belt,
    // so the sweep over x = 0 and x = 10 brings the count to three.
    run(2.1);
    EXPECT_TRUE(FactoryManager::inDeconstructionMode);
    EXPECT_EQ(notices->modes.back(), HudMode::MassDelete);
    moveTo({-20, 0, 0}); // the fixed entrance is never picked
    moveTo({0, 0, 0});
    moveTo({10, 0, 0});
    moveTo({10, 0, 0}); // staying on a building does not toggle it again
    release({10, 0, 0});
    ASSERT_EQ(fm->selectedBeltHandlers.size(), 3u);
    ASSERT_FALSE(notices->selectionCounts.empty());
    EXPECT_EQ(notices->selectionCounts.back(), 3);
    EXPECT_FALSE(entrance.isSelected);

    // Pressing a pick again after the release toggles it back.
    press({0, 0, 0});
    release({0, 0, 0});
    EXPECT_EQ(fm->selectedBeltHandlers.size(), 2u);
    EXPECT_FALSE(belts[1]->isSelected);
    press({0, 0, 0});
    release({0, 0, 0});
    EXPECT_EQ(fm->selectedBeltHandlers.size(), 3u);

    // Capturing starts just before the removal, so only its own lines are counted.
    engine::LogCapture log;
    std::int64_t money = player->money;
    fm->OnRemoveBuilding();
    world->tick();
    // Each belt is halved by itself: 3 x 7 = 21, whereas half of the total of 45 would round down
    // to 22.
    EXPECT_EQ(player->money - money, 3 * 7);
    // The sound manager has no such sound and logs the name it was asked for. One line for three
    // belts shows that the sound is requested once per removal, not once per building.
    EXPECT_EQ(countLines(log, "No such sound: Demolition"), 1);
    EXPECT_EQ(live("Conveyor"), 0);
    EXPECT_EQ(live("Entrance"), 1);
    EXPECT_FALSE(FactoryManager::inDeconstructionMode);
    EXPECT_TRUE(fm->selectedBeltHandlers.empty());
    EXPECT_TRUE(camera->enabled()) << "the camera moves again";
}

TEST_F(BuildModeTest, ALongPressEntersMassDeleteOnlyWhenNotDraggingAndWithoutAGhost) {
    layFloor();
    // While the camera drags.
    glm::vec2 s = camera->worldToScreen(glm::vec3(0, 0, 0));
    engine::Input::instance().pointerDown(s.x, s.y);
    world->tick();
    // The pointer stays down for 130 ticks while jumping 200 screen units back and forth, so the
    // hold is long but is a drag the whole time.
    for (int i = 0; i < 130; ++i) {
        engine::Input::instance().pointerMove(s.x + static_cast<float>(i % 2 == 0 ? 200 : 0), s.y);
        world->tick();
    }
    EXPECT_FALSE(FactoryManager::inDeconstructionMode);
    engine::Input::instance().pointerUp(s.x, s.y);
    world->tick();

    // While a ghost is being placed: it would be stranded.
    FactoryManager::BuildWorkshop(-1, BeltHandler::Simple, 15);
    ASSERT_TRUE(fm->currentBelt);
    // Lets any guard delay from starting the build pass. The press is then held for 2.5 seconds,
    // longer than the 2.1 that enter the mode in the sweep test, so the ghost is what prevents it.
    run(0.3);
    press({10, 0, 10});
    run(2.5);
    release({10, 0, 10});
    EXPECT_FALSE(FactoryManager::inDeconstructionMode);
    EXPECT_TRUE(fm->currentBelt);
}

TEST_F(BuildModeTest, RemovingWithNothingSelectedDoesNothing) {
    layFloor();
    placed("Conveyor", {0, 0, 0});
    engine::LogCapture log;
    std::int64_t money = player->money;
    // Remembers how many mode notices were sent, since even a repeated notice of the current mode
    // would count as doing something.
    std::size_t modes = notices->modes.size();
    fm->OnRemoveBuilding();
    world->tick();
    EXPECT_EQ(player->money, money);
    EXPECT_EQ(live("Conveyor"), 1);
    EXPECT_EQ(countLines(log, "Demolition"), 0);
    EXPECT_EQ(notices->modes.size(), modes);
}

} // namespace
} // namespace floor_test
