/*
 * Covers what the floor controller does with taps, zones, scrap, coin piles, overloaded stations,
 * car parks and the colour of the ghost. Tests start the floor, lay tiles, and then either tap
 * through the camera and the input singleton or call HandleTap with an object to skip that path.
 * Results are read from the player's money, the tagged or named objects in the world and the popup
 * requests recorded in notices. Destroyed objects disappear on a tick, so several tests run one
 * more before counting.
 */
#include "floor_fixture.hpp"

#include "engine/render/world_visuals.hpp"

namespace floor_test {
namespace {

// Keeps to a small open floor and leaves the setup of modes, prices and sounds aside, since these
// tests do not confirm or demolish buildings.
class FloorTest : public FloorFixture {
protected:
    // A 3 x 3 floor of tiles around the origin, and the floor controller.
    void layFloor() {
        // Needs startFloor to have run. The tiles reach from -10 to 10 on both axes, so anything
        // placed at 20 or beyond stands off the floor.
        for (int x = -1; x <= 1; ++x)
            for (int z = -1; z <= 1; ++z)
                place("Floor Tile", {x * 10.0f, 0, z * 10.0f});
        floorController();
        world->tick();
    }

    // Puts an item one unit above the building without handing it to the belt. Items made on the
    // same building share one position, and the tests tell them apart by stage or name.
    BeltItem& itemAt(int stage, BeltHandler& on) {
        auto& o = world->instantiate("MetalBrick");
        o.transform().setPosition(on.transform().position() + glm::vec3(0, 1, 0));
        auto* item = o.getComponent<BeltItem>();
        item->stage = stage;
        return *item;
    }
};

TEST_F(FloorTest, CreationResetsTheModeFlagsSoAStaleModeNeverLocksTheScene) {
    startFloor();
    // Sets all three flags as an abandoned session would leave them. Creating the controller must
    // clear them at once, as no tick follows before the checks.
    FactoryManager::inConstructionMode = true;
    FactoryManager::inMovingMode = true;
    FactoryManager::inDeconstructionMode = true;
    floorController();
    EXPECT_FALSE(FactoryManager::inConstructionMode);
    EXPECT_FALSE(FactoryManager::inMovingMode);
    EXPECT_FALSE(FactoryManager::inDeconstructionMode);
}

TEST_F(FloorTest, TappingScrapPaysTheGarbagePriceWithALabelAndReportsIt) {
    startFloor();
    layFloor();
    settings->garbagePrice = 3;
    place("Scrap", {10, 0, 0});
    std::int64_t money = player->money;
    tapAt({10, 0, 0});
    // The tap pays at once, while this further tick lets the scrap's removal finish before the
    // tags are counted.
    world->tick();
    EXPECT_EQ(player->money, money + 3);
    EXPECT_EQ(countTagged("Scrap"), 0);
    EXPECT_EQ(countNamed("Flying Coin"), 1);
}

TEST_F(FloorTest, TapsAreIgnoredWhileLockedOverTheUiOrGuardedByTheDelay) {
    startFloor();
    layFloor();
    place("Scrap", {0, 0, 10});
    std::int64_t money = player->money;

    // The three obstacles are tried one at a time, each lifted before the next, so any one of them
    // has to be enough to stop the tap.
    FactoryManager::areClicksLocked = true;
    tapAt({0, 0, 10});
    FactoryManager::areClicksLocked = false;
    FactoryManager::isPointerOverUi = [] { return true; };
    tapAt({0, 0, 10});
    FactoryManager::isPointerOverUi = [] { return false; };
    fm->delay = 0.2f;
    tapAt({0, 0, 10});
    EXPECT_EQ(player->money, money);
    EXPECT_EQ(countTagged("Scrap"), 1);

    // A press that began over the UI is not a floor tap when it ends outside it.
    bool overUi = true;
    // The lambda reads a local variable, so the answer can change between press and release.
    // TearDown replaces it with a constant one.
    FactoryManager::isPointerOverUi = [&overUi] { return overUi; };
    glm::vec2 s = camera->worldToScreen(glm::vec3(0, 0, 10));
    engine::Input::instance().pointerDown(s.x, s.y);
    world->tick();
    overUi = false;
    engine::Input::instance().pointerUp(s.x, s.y);
    world->tick();
    EXPECT_EQ(countTagged("Scrap"), 1);

    // Running 0.3 seconds outlasts the 0.2 second delay set above. The same tap then works, which
    // shows that the scrap could be hit all along.
    run(0.3);
    tapAt({0, 0, 10});
    world->tick();
    EXPECT_EQ(countTagged("Scrap"), 0);
}

TEST_F(FloorTest, ALockedEntranceShowsTheUnlockPopupAndStaysUnselected) {
    startFloor();
    layFloor();
    auto& tile = place("Entrance Tile", {0, 0, -20});
    tile.getComponent<Spawner>()->itemType = Spawner::ItemType::threads;
    auto* locked = place("Entrance 2", {0, 0, -20}).getComponent<BeltHandler>();
    world->tick();
    // HandleTap is called directly, so the result does not depend on which object at this spot a
    // screen tap would hit.
    fm->HandleTap(locked->gameObject());
    ASSERT_EQ(gateUpgrades().size(), 1u);
    EXPECT_EQ(gateUpgrades()[0], std::make_pair(2, 1));
    EXPECT_FALSE(locked->isSelected);
    EXPECT_EQ(fm->selectedObject.get(), nullptr);
}

TEST_F(FloorTest, AnOpenEntranceWithoutABeltIsSelectedWithoutAPopup) {
    startFloor();
    layFloor();
    place("Entrance Tile", {0, 0, -20});
    auto* open = place("Entrance 1", {0, 0, -20}).getComponent<BeltHandler>();
    world->tick();
    fm->HandleTap(open->gameObject());
    EXPECT_TRUE(gateUpgrades().empty());
    EXPECT_TRUE(open->isSelected);
    EXPECT_EQ(fm->selectedObject.get(), open);
    // A tap on the floor clears the selection.
    fm->HandleTap(world->findObjectsOfType<CellSnapper>().front()->gameObject());
    EXPECT_FALSE(open->isSelected);
    EXPECT_EQ(fm->selectedObject.get(), nullptr);
}

TEST_F(FloorTest, AStationTapOpensTheWindowForItsStateAndABrokenOneResetsTheHud) {
    startFloor();
    layFloor();
    auto& station = build("WorkShops/Workshop_painting", {0, 0, 0});
    // The popup request carries only an id, so the station gets a recognisable one.
    station.UID = 42;
    tapAt({0, 0, 0});
    EXPECT_EQ(buildingPopups<popup_request::Workshop>(), std::vector<int>{42});
    EXPECT_TRUE(station.isSelected);
    ASSERT_FALSE(notices->modes.empty());
    EXPECT_EQ(notices->modes.back(), HudMode::Modification);

    // A second tap deselects; then a broken, overloaded, wrong-part station in turn.
    tapAt({0, 0, 0});
    EXPECT_FALSE(station.isSelected);
    station.isBroken = true;
    tapAt({0, 0, 0});
    // A broken station opens the same window as a healthy one, which makes two in all. Only the
    // HUD mode differs: Main instead of Modification.
    EXPECT_EQ(buildingPopups<popup_request::Workshop>().size(), 2u);
    EXPECT_EQ(notices->modes.back(), HudMode::Main);
    tapAt({0, 0, 0});
    station.isOverloaded = true;
    tapAt({0, 0, 0});
    EXPECT_EQ(buildingPopups<popup_request::WorkshopOverloaded>(), std::vector<int>{42});
    tapAt({0, 0, 0});
    // The overload is lifted first, so that the wrong part is the only one of the two left to
    // choose a window.
    station.isOverloaded = false;
    station.isWrongPart = true;
    station.wrongPartName = "Brick 7";
    tapAt({0, 0, 0});
    const auto wrong = notices->requests<popup_request::WorkshopWrongPart>();
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].buildingID, 42);
    EXPECT_EQ(wrong[0].wrongPartName, "Brick 7");
}

TEST_F(FloorTest, ASubmoduleTapSelectsItsStation) {
    startFloor();
    layFloor();
    auto& station = build("WorkShops/Workshop_bodyandmotor", {0, 0, 0});
    station.UID = 9;
    // The tap lands 10 units from the station's centre, on a part at its side, and must still be
    // traced back to the station.
    tapAt({10, 0, 0});
    EXPECT_TRUE(station.isSelected);
    EXPECT_EQ(buildingPopups<popup_request::Workshop>(), std::vector<int>{9});
}

TEST_F(FloorTest, ZoneBlockerTapShowsTheUnlockPopupOutsideTheBuildModes) {
    startFloor();
    layFloor();
    auto& blocker = place("ZoneLocker", {-10, 0, 0});
    blocker.getComponent<ZoneRemover>()->zoneID = 2;
    fm->HandleTap(blocker);
    EXPECT_EQ(zoneUnlocks(), std::vector<int>{2});
    // The count must stay at one. The flag is static, so it is cleared again at the end of the
    // test.
    FactoryManager::inConstructionMode = true;
    fm->HandleTap(blocker);
    EXPECT_EQ(zoneUnlocks().size(), 1u);
    FactoryManager::inConstructionMode = false;
}

TEST_F(FloorTest, OpeningAZoneRemovesItsBlockersAndGivesItsTilesTheOpenFloor) {
    startFloor();
    layFloor();
    // Two tiles and two blockers in different zones: opening zone 1 must change the first pair and
    // leave the second alone.
    auto& t1 = place("Floor Tile Locked", {30, 0, 0});
    t1.getComponent<ChangeFloor>()->zoneID = 1;
    auto& t2 = place("Floor Tile Locked", {40, 0, 0});
    t2.getComponent<ChangeFloor>()->zoneID = 2;
    auto& b1 = place("ZoneLocker", {30, 0, 0});
    b1.getComponent<ZoneRemover>()->zoneID = 1;
    auto& b2 = place("ZoneLocker", {40, 0, 0});
    b2.getComponent<ZoneRemover>()->zoneID = 2;
    world->tick();
    auto ground = [](engine::GameObject& t) {
        return t.findChild("Ground")->getComponent<engine::SpriteRenderer>()->sprite;
    };
    // Both tiles come from the same template, so the look of the first before opening also serves
    // as the expected look of the second afterwards.
    std::string lockedLook = ground(t1);

    fm->TestZoneRemover(1);
    world->tick();
    EXPECT_TRUE(player->GetZoneOpen(1));
    EXPECT_EQ(ground(t1), fm->regularFloorMaterial);
    EXPECT_EQ(ground(t2), lockedLook);
    auto blockers = world->findObjectsWithTag("ZoneLocker");
    ASSERT_EQ(blockers.size(), 1u);
    EXPECT_EQ(blockers[0]->getComponent<ZoneRemover>()->zoneID, 2);
    // A zone-locked tile never receives scrap.
    for (CellSnapper* c : fm->FreeVisibleTiles())
        EXPECT_EQ(c->gameObject().getComponent<ChangeFloor>(), nullptr);
}

TEST_F(FloorTest, OverloadMarksAndClearsEveryStationOfThePair) {
    startFloor();
    layFloor();
    auto& a = build("WorkShops/Workshop_painting", {0, 0, 0});
    auto& b = build("WorkShops/Workshop_painting", {10, 0, 0});
    auto& belt = build("Conveyor", {-10, 0, 0});
    std::vector<BeltItem*> bodies;
    // Six items at stage 4 are one more than the overload limit of 5 set by the fixture.
    for (int i = 0; i < 6; ++i)
        bodies.push_back(&itemAt(4, belt));
    // The items enter the shared list by the end of this tick, and the overload check would find
    // too few of them before it.
    world->tick();
    ASSERT_EQ(FactoryManager::beltItems.size(), 6u);

    // Stage 9 has no items here, so checking it must leave the stations alone.
    FactoryManager::CheckForOverload(9);
    EXPECT_FALSE(a.isOverloaded);
    FactoryManager::CheckForOverload(4);
    EXPECT_TRUE(a.isOverloaded);
    EXPECT_TRUE(b.isOverloaded);

    // Taking one item away leaves five, which is within the limit. The check must then clear the
    // mark on both stations, not only on the first it finds.
    bodies.back()->RemoveFromLists();
    world->destroy(bodies.back()->gameObject());
    world->tick();
    FactoryManager::CheckForOverload(4);
    EXPECT_FALSE(a.isOverloaded);
    EXPECT_FALSE(b.isOverloaded);
}

TEST_F(FloorTest, FixingAnOverloadRemovesThePairedItemsOnConveyorsOnly) {
    startFloor();
    layFloor();
    auto& station = build("WorkShops/Workshop_painting", {0, 0, 0});
    auto& belt = build("Conveyor", {-10, 0, 0});
    for (int i = 0; i < 6; ++i)
        itemAt(4, belt);
    // An item of another stage on the same belt must survive, so the fix has to select by stage
    // and not simply empty the belt.
    auto& other = itemAt(3, belt);
    world->tick();
    FactoryManager::CheckForOverload(4);
    ASSERT_TRUE(station.isOverloaded);
    FactoryManager::FixOverloadedWorkshops(4);
    world->tick();
    EXPECT_FALSE(station.isOverloaded);
    ASSERT_EQ(FactoryManager::beltItems.size(), 1u);
    EXPECT_EQ(FactoryManager::beltItems[0].get(), &other);
}

TEST_F(FloorTest, RemovePartDestroysTheNamedItemAndClearsWrongParts) {
    startFloor();
    layFloor();
    auto& station = build("WorkShops/Workshop_welding", {0, 0, 0});
    auto& belt = build("Conveyor", {0, 0, -10});
    auto& bad = itemAt(0, belt);
    itemAt(0, belt);
    world->tick();
    // The name is copied, because the item it belongs to is destroyed below. The second brick must
    // survive, so the match relies on instances having different names.
    std::string name = bad.gameObject().name();
    station.SetIsWrongPart(true, name, false);
    ASSERT_TRUE(station.isWrongPart);
    FactoryManager::RemovePart(name);
    world->tick();
    EXPECT_FALSE(station.isWrongPart);
    EXPECT_EQ(FactoryManager::beltItems.size(), 1u);
    EXPECT_EQ(countNamed(name), 0);
}

TEST_F(FloorTest, ScrapFollowsTheProbabilityAndCoinPilesStopAtThree) {
    startFloor();
    layFloor();
    // The two extremes take chance out of the test: at 100 the scrap must appear, at -1 it must
    // not.
    settings->garbageProbability = 100.0f;
    fm->GenerateGarbage();
    EXPECT_EQ(countTagged("Scrap"), 1);
    settings->garbageProbability = -1.0f;
    fm->GenerateGarbage();
    EXPECT_EQ(countTagged("Scrap"), 1);

    // Five attempts against a limit of three: the last two must add nothing.
    for (int i = 0; i < 5; ++i)
        fm->GenerateRewardedPileOfCoins();
    EXPECT_EQ(countTagged("Coins Pile"), FactoryManager::kMaxCoinPiles);
}

TEST_F(FloorTest, NoScrapWithoutAFreeVisibleTile) {
    startFloor();
    layFloor();
    settings->garbageProbability = 100.0f;
    // A tile whose marker is off counts as taken. With the probability at 100, the lack of a free
    // tile is the only thing left that can stop the scrap.
    for (CellSnapper* c : world->findObjectsOfType<CellSnapper>())
        c->RenderOnOff(false);
    fm->GenerateGarbage();
    EXPECT_EQ(countTagged("Scrap"), 0);
}

TEST_F(FloorTest, ACoinPilePaysOnlyForAFinishedVideo) {
    startFloor();
    layFloor();
    // No video hook is set at first, so the pile disappears without a payment. This balance
    // therefore still holds as the base for the second pile.
    std::int64_t money = player->money;
    place("CoinsPile", {0, 0, 10});
    tapAt({0, 0, 10});
    world->tick();
    EXPECT_EQ(countTagged("Coins Pile"), 0);
    EXPECT_EQ(player->money, money);

    // The listener is called twice in a row, and only the finished outcome may pay. The expected
    // gain is exactly one reward, so paying for both would fail.
    std::vector<int> outcomes = {FactoryManager::InterstitialShowed, FactoryManager::RewardVideoFinished};
    FactoryManager::showRewardedVideo = [&outcomes](std::function<void(int)> listener) {
        for (int o : outcomes)
            listener(o);
    };
    place("CoinsPile", {0, 0, 10});
    world->tick();
    tapAt({0, 0, 10});
    EXPECT_EQ(player->money, money + FactoryManager::kCoinPileReward);
}

TEST_F(FloorTest, TheParkingLevelShowsOnlyTheLargestCarPark) {
    startFloor();
    auto& fmRef = floorController();
    engine::GameObject* parks[3];
    for (int i = 0; i < 3; ++i)
        parks[i] = &place("Parking", {100.0f + 30 * i, 0, 0});
    fmRef.parking1 = parks[0]->ref();
    fmRef.parking2 = parks[1]->ref();
    fmRef.parking3 = parks[2]->ref();
    // The second round repeats the update on an already settled state, which must not change the
    // result.
    for (int i = 0; i < 2; ++i) {
        fmRef.UpdateParkingLevel();
        EXPECT_FALSE(parks[0]->activeSelf());
        EXPECT_FALSE(parks[1]->activeSelf());
        EXPECT_TRUE(parks[2]->activeSelf());
    }
}

TEST_F(FloorTest, TheGhostFollowsTheTappedTileAndColoursByItsAnchors) {
    startFloor();
    layFloor();
    auto& ghost = place("WorkShops/Workshop_bodyandmotor", {0, 0, 0});
    auto* b = ghost.getComponent<BeltHandler>();
    // The ghost is handed over directly instead of through BuildWorkshop, so no mode is entered
    // and no price is involved.
    fm->currentBelt = ghost.ref();
    tapAt({0, 0, 0});
    ASSERT_TRUE(b->cellSnapper);
    EXPECT_FALSE(b->cellSnapper->isRendered);
    EXPECT_EQ(b->highlightEffect[0]->profile.name, "default");
    // At the right edge the right-hand sub-module has no tile: red.
    CellSnapper* first = b->cellSnapper.get();
    // The floor ends at x = 10, so the right-hand anchor comes to lie at x = 20, where no tile
    // exists. The ghost still moves there and only its colour warns.
    tapAt({10, 0, 0});
    EXPECT_TRUE(first->isRendered);
    EXPECT_EQ(ghost.transform().position().x, 10.0f);
    EXPECT_EQ(b->highlightEffect[0]->profile.name, fm->glowRed.name);
}

} // namespace
} // namespace floor_test
