/*
 * Runs a small entrance set-up frame by frame and checks when the spawner puts raw items on the
 * starting belt and what each one costs. A test starts the floor, lays the entrance and ticks once
 * so that the parts find each other; only then does it set the delay and wait for items. Waiting
 * is measured in world time, by watching for a change of the spawner's last item. Level, lock and
 * price come from the player's state, so a test changes them there or on the entrance before it
 * waits.
 */
#include "floor_fixture.hpp"

#include "engine/anim/animator.hpp"

namespace floor_test {
namespace {

class SpawnerTest : public FloorFixture {
protected:
    // An entrance tile with its gate and entrance building, and a belt in front of it.
    void layEntrance(int entranceID = 1, float yaw = 0.0f, bool withBelt = true) {
        tile = place("Entrance Tile", {0, 0, 0}).getComponent<CellSnapper>();
        spawner = tile->gameObject().getComponent<Spawner>();
        gate = place("Gate", {0, 0, -5}).getComponent<GateController>();
        // The number picks the prefab, and with it the gate row the entrance reads. It stays at
        // the origin, on the tile laid above, and only its yaw varies.
        auto& e = world->instantiate("Entrance " + std::to_string(entranceID));
        e.transform().setEulerAngles({0, yaw, 0});
        entrance = e.getComponent<BeltHandler>();
        // Without this belt the entrance leads nowhere, and next keeps its former value.
        if (withBelt) next = &build("Conveyor", {0, 0, 10});
    }

    // Runs until the spawner makes an item or the time is up; returns the seconds waited.
    double runUntilSpawn(double limit, bool takeAway = true) {
        // Remembered so that an item from an earlier wait is not taken for a new one.
        engine::GameObject* before = spawner->lastItem.get();
        double start = world->time().time;
        while (world->time().time - start < limit) {
            world->tick();
            engine::GameObject* now = spawner->lastItem.get();
            if (now && now != before) {
                // Taking the item off keeps the starting belt empty for the next one.
                if (takeAway)
                    if (auto* item = now->getComponent<BeltItem>()) {
                        // The item has to leave the belt's lists before it is destroyed, or the
                        // belt would still count as occupied.
                        item->RemoveFromLists();
                        world->destroy(*now);
                    }
                return world->time().time - start;
            }
        }
        // Negative when the time ran out, so callers test for above or below 0. A wait of exactly
        // 0 can't occur, as at least one tick passes.
        return -1.0;
    }

    // Borrowed from the world, which owns the objects. After another SetUp they are stale until
    // layEntrance fills them again.
    CellSnapper* tile = nullptr;
    Spawner* spawner = nullptr;
    GateController* gate = nullptr;
    BeltHandler* entrance = nullptr;
    BeltHandler* next = nullptr;
};

TEST_F(SpawnerTest, FirstStartOpensEntranceOneAtLevelOneAndLocksTheOthers) {
    startFloor();
    layEntrance(1);
    auto& second = world->instantiate("Entrance 2");
    second.transform().setPosition({30, 0, 0});
    auto* other = second.getComponent<BeltHandler>();

    // No row was added by the test, so it was the entrance itself that opened gate 1 at its first
    // start. Entrance 2 gets no such gift and shows its lock sign.
    auto row = player->GetGate(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->level, 1);
    EXPECT_FALSE(entrance->entranceIsLocked);
    EXPECT_FLOAT_EQ(entrance->entranceDelay, 3.0f);
    EXPECT_FALSE(player->GetGateOpen(2));
    EXPECT_TRUE(other->entranceIsLocked);
    EXPECT_TRUE(other->lockedSign->activeSelf());
}

TEST_F(SpawnerTest, GateLevelReadsItsRowAndAMissingRowUsesTheHighest) {
    struct Case {
        int level;
        float delay;
        bool warns;
    };
    // Levels 1 to 3 have a row. For 7 and 0 there is none, so the delay of the highest level, 2.0,
    // is used and a warning is logged.
    const Case cases[] = {
        {1, 3.0f, false}, {2, 2.5f, false}, {3, 2.0f, false}, {7, 2.0f, true}, {0, 2.0f, true}};
    startFloor();
    layEntrance(1, 0.0f, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        auto row = player->GetGate(1);
        row->level = c.level;
        metrics().UpdateRowData(row);
        // The player keeps its own view of the gates, which has to be refreshed after the row was
        // written and before the level is applied.
        player->UpdateGatesData();
        engine::LogCapture log;
        FactoryManager::UpdateEntranceGateLevel(1, c.level);
        EXPECT_FLOAT_EQ(entrance->entranceDelay, c.delay);
        // The level is kept as given even when the delay had to come from another row.
        EXPECT_EQ(entrance->entranceLevel, c.level);
        EXPECT_EQ(log.contains(engine::LogLevel::Warning, "Cabin_upgrade_price"), c.warns);
    }
}

TEST_F(SpawnerTest, ItemsComeEveryDelayPlusHalfASecondAndEachPaysTheSteelPrice) {
    startFloor();
    player->steelPrice = 7;
    layEntrance(1);
    world->tick();
    ASSERT_TRUE(entrance->startingBelt);
    ASSERT_TRUE(spawner->isActive);
    spawner->delay = 5.0f;
    entrance->entranceDelay = 5.0f;

    // The first wait has a different length, so the gap is measured from the first item to the
    // second.
    ASSERT_GT(runUntilSpawn(20.0), 0.0);
    std::int64_t money = player->money;
    double gap = runUntilSpawn(20.0);
    EXPECT_NEAR(gap, 5.5, 2.0 / 60.0);
    // Only one item came since the amount was read, so exactly one price of 7 is missing.
    EXPECT_EQ(player->money, money - 7);
    EXPECT_GE(countNamed("Flying Coin Red"), 1);
    // The raw item is the metal brick at the settings' price.
    engine::GameObject* itemObj = nullptr;
    // This item is left on the belt, because its fields are read below.
    runUntilSpawn(20.0, false);
    itemObj = spawner->lastItem.get();
    ASSERT_TRUE(itemObj);
    auto* item = itemObj->getComponent<BeltItem>();
    EXPECT_EQ(item->stage, 0);
    EXPECT_EQ(item->price, settings->dummyPrice);
    EXPECT_EQ(item->currentBeltHandler.get(), entrance);
}

TEST_F(SpawnerTest, AShortDelayMakesTheFirstWaitZeroAndSteelPriceZeroChargesNothing) {
    startFloor();
    player->steelPrice = 0;
    layEntrance(1);
    world->tick();
    spawner->delay = 0.5f;
    ASSERT_GT(runUntilSpawn(10.0), 0.0);
    std::int64_t money = player->money;
    // Counted before the wait, so labels from earlier items do not matter: a price of 0 may not
    // show a coin label either.
    int redLabels = countNamed("Flying Coin Red");
    // 0 (the first wait) + 0.7 + 1 s per item.
    EXPECT_NEAR(runUntilSpawn(10.0), 1.7, 2.0 / 60.0);
    EXPECT_EQ(player->money, money);
    EXPECT_EQ(countNamed("Flying Coin Red"), redLabels);
}

TEST_F(SpawnerTest, TheRawMaterialFollowsTheSpawnerType) {
    struct Case {
        Spawner::ItemType type;
        int stage;
    };
    for (Case c : {Case{Spawner::ItemType::metalBrick, 0}, Case{Spawner::ItemType::threads, 101},
                   Case{Spawner::ItemType::plastic, 103}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SetUp();
        startFloor();
        layEntrance(1);
        // Set before the first tick, so that no item of the default type can be made.
        spawner->itemType = c.type;
        world->tick();
        spawner->delay = 1.0f;
        ASSERT_GT(runUntilSpawn(10.0, false), 0.0);
        EXPECT_EQ(spawner->lastItem->getComponent<BeltItem>()->stage, c.stage);
        TearDown();
    }
}

TEST_F(SpawnerTest, ABeltFilledWhileTheGateOpensGetsNoItemAndNoCharge) {
    startFloor();
    player->steelPrice = 5;
    layEntrance(1);
    world->tick();
    spawner->delay = 2.0f;
    // Stops in the short time between the opening of the gate and the item. The limit of 600 ticks
    // keeps a gate that never opens from hanging the test.
    for (int i = 0; i < 600 && gate->animator->currentState() != "Open"; ++i)
        world->tick();
    ASSERT_EQ(gate->animator->currentState(), "Open");
    std::int64_t money = player->money;
    auto& blocker = world->instantiate("MetalBrick");
    auto* item = blocker.getComponent<BeltItem>();
    // Keeps the item from joining a belt by itself; the test puts it on the entrance's list in the
    // next line, so the belt is full at just this moment.
    item->skipAddingToBelt = true;
    entrance->objectsOnBelt.emplace_back(item);
    run(1.0);
    EXPECT_EQ(spawner->lastItem.get(), nullptr);
    EXPECT_EQ(player->money, money);
    run(1.0);
    // The gate closes again although nothing came through, so the cycle goes on and does not stick
    // in the open state.
    EXPECT_EQ(gate->animator->currentState(), "Close");
}

TEST_F(SpawnerTest, ALockedEntranceOrAWrongYawNeverSpawns) {
    startFloor();
    layEntrance(2);
    world->tick();
    EXPECT_TRUE(spawner->isLocked);
    // Well beyond the delay of 3 seconds at level 1, so a spawner that was merely slow would have
    // made an item by now.
    run(10.0);
    EXPECT_EQ(spawner->lastItem.get(), nullptr);

    SetUp();
    startFloor();
    layEntrance(1, 90.0f);
    world->tick();
    // At 90 degrees the entrance does not become a starting belt, and without one the spawner
    // stays inactive even though gate 1 is open.
    EXPECT_FALSE(entrance->startingBelt);
    EXPECT_FALSE(spawner->isActive);
    run(10.0);
    EXPECT_EQ(spawner->lastItem.get(), nullptr);
}

TEST_F(SpawnerTest, TheFirstItemAtEntranceOneShowsTutorialTwoOnceTheCompanyStandsAndNoWindowIsOpen) {
    struct Case {
        const char* name;
        int brand;
        bool locked;
        bool shown;
    };
    const Case cases[] = {
        {"founded, no window open", 3, false, true},
        {"not founded yet", 0, false, false},
        {"founded, a window holds the floor", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startFloor();
        // A brand of 0 means that the company is not founded yet.
        player->player_brand = c.brand;
        FactoryManager::areClicksLocked = c.locked;
        layEntrance(1);
        world->tick();
        spawner->delay = 1.5f;
        ASSERT_GT(runUntilSpawn(10.0), 0.0);
        // A second item follows so that the count below also proves the page is asked for once and
        // not for each item.
        ASSERT_GT(runUntilSpawn(10.0), 0.0);
        const auto tutorials = notices->requests<popup_request::Tutorial>();
        ASSERT_EQ(tutorials.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(var("tutorial_step2"), c.shown ? 1.0 : 0.0);
        EXPECT_EQ(FactoryManager::tutorialStep2, c.shown ? 1 : 0);
        // A blocked page must not be marked as shown, or it would be lost for good. Both
        // conditions are met here, and one more item is enough.
        if (!c.shown) {
            // Once the founding and its windows are done, the next item brings the page.
            player->player_brand = 3;
            FactoryManager::areClicksLocked = false;
            ASSERT_GT(runUntilSpawn(10.0), 0.0);
            ASSERT_EQ(notices->requests<popup_request::Tutorial>().size(), 1u);
            EXPECT_EQ(var("tutorial_step2"), 1.0);
        }
    }
}

TEST_F(SpawnerTest, ADisconnectedStartingBeltWaitsUntilABuildingConnects) {
    startFloor();
    layEntrance(1, 0.0f, false);
    world->tick();
    spawner->delay = 1.0f;
    // The helper returns -1 here, as no item may come while the starting belt has no neighbour.
    EXPECT_LT(runUntilSpawn(5.0), 0.0);
    build("Conveyor", {0, 0, 10});
    // Makes the entrance look for its neighbours again, which connects it to the belt just built.
    entrance->CheckPositionAndActivateBeltPublic();
    EXPECT_GT(runUntilSpawn(5.0), 0.0);
}

} // namespace
} // namespace floor_test
