#include "stations_fixture.hpp"

#include <gtest/gtest.h>

namespace stations_test {
namespace {

class Stations : public StationsFixture {};

// ---- durability ----

TEST_F(Stations, RunThatReachesDurabilityBreaksAndRepairRestores) {
    addBuilding(7, 2, 1);
    WorkshopHandler& s = station(BeltHandler::WorkshopWelding, 2, {0, 0, 0}, 7, 1);
    s.durability = 2;
    s.productionDelay = 100;
    s.productionDelay2 = 100;
    beltAfter(s);
    BeltItem& it = itemAt(s, 1);
    ASSERT_GT(secondsUntil([&] { return it.currentWaypoint == 1; }), 0.0);
    EXPECT_EQ(produced(7), 2);
    EXPECT_TRUE(s.isBroken);
    EXPECT_TRUE(s.brokenSign->activeSelf());
    EXPECT_EQ(notices->damaged, std::vector<int>{2});

    // A broken station takes nothing; the run that broke it finished and sent its item on.
    EXPECT_FALSE(s.processingInProgress && it.currentWaypoint == 0);

    player->GetBuilding(7)->produced = 0;
    s.DurabilityCheck(0);
    EXPECT_FALSE(s.isBroken);
    EXPECT_FALSE(s.brokenSign->activeSelf());
    EXPECT_EQ(notices->repaired, 1);
}

TEST_F(Stations, ParentBreaksAndRepairsEverySubmoduleButASubmoduleNeverBreaksAlone) {
    addBuilding(3, 14, 5);
    WorkshopHandler& parent = station(BeltHandler::WorkshopDashboard, 14, {0, 0, 0}, 3, 0);
    parent.durability = 5;
    std::vector<WorkshopHandler*> subs;
    for (int slot = 1; slot <= 3; ++slot) {
        WorkshopHandler& sub = station(BeltHandler::WorkshopDashboardPillar, 14, {slot * 20.0f, 0, 0}, 3, 0);
        sub.parentModule = &parent;
        sub.slotNumber = slot;
        sub.durability = 1;
        (slot == 1 ? parent.submodule1 : slot == 2 ? parent.submodule2 : parent.submodule3) = &sub;
        subs.push_back(&sub);
    }
    subs[0]->DurabilityCheck(0);
    EXPECT_FALSE(subs[0]->isBroken) << "a sub-module's own check never breaks it";

    parent.DurabilityCheck(0);
    EXPECT_TRUE(parent.isBroken);
    for (auto* s : subs)
        EXPECT_TRUE(s->isBroken);

    player->GetBuilding(3)->produced = 0;
    parent.DurabilityCheck(0);
    EXPECT_FALSE(parent.isBroken);
    for (auto* s : subs)
        EXPECT_FALSE(s->isBroken) << "slot " << s->slotNumber;
}

TEST_F(Stations, DurabilityCheckWaitsWhileOverloadedOrWrongPart) {
    addBuilding(4, 4, 50);
    WorkshopHandler& s = station(BeltHandler::WorkshopPainting, 4, {0, 0, 0}, 4, 3);
    s.durability = 10;
    s.SetIsWrongPart(true, "Item 1", false);
    s.DurabilityCheck(0);
    EXPECT_FALSE(s.isBroken);
    s.SetIsWrongPart(false, "", false);
    s.DurabilityCheck(0);
    EXPECT_TRUE(s.isBroken);
}

// ---- overload ----

TEST_F(Stations, OverloadShowsItsSignAndClearingItKeepsAWornOutStationBroken) {
    struct Case {
        int produced;
        bool brokenAfterClear;
    };
    for (Case c : {Case{0, false}, Case{10, true}}) {
        SCOPED_TRACE(c.produced);
        const int uid = 20 + c.produced;
        addBuilding(uid, 4, c.produced);
        WorkshopHandler& s = station(BeltHandler::WorkshopPainting, 4, {uid * 20.0f, 0, 0}, uid, 3);
        s.durability = 10;
        s.SetIsOverloaded(true);
        EXPECT_TRUE(s.isOverloaded);
        EXPECT_TRUE(s.isBroken);
        EXPECT_TRUE(s.overloadSign->activeSelf());
        s.SetIsOverloaded(false);
        EXPECT_FALSE(s.isOverloaded);
        EXPECT_FALSE(s.overloadSign->activeSelf());
        EXPECT_EQ(s.isBroken, c.brokenAfterClear);
    }
}

TEST_F(Stations, AWornStationWhoseOverloadClearsBreaksAgainWithOneAlert) {
    // The two ways an overload clears: the count of waiting parts falls to the limit, or the
    // player's fix takes them away. Each case on a station kind of its own.
    struct Case {
        const char* how;
        BeltHandler::BeltType kind;
        int dictID;
        void (*clear)();
    };
    const Case cases[] = {
        {"count", BeltHandler::WorkshopPainting, 4, [] { FactoryManager::CheckForOverload(4); }},
        {"fix", BeltHandler::WorkshopMotorPress, 5, [] { FactoryManager::FixOverloadedWorkshops(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto limit = std::make_shared<DictTypes::Workshops>();
        limit->id = c.dictID;
        limit->overload_num = 5;
        design().AddRowData(limit);
        const int uid = 40 + c.dictID;
        addBuilding(uid, c.dictID, 10);
        WorkshopHandler& s = station(c.kind, c.dictID, {uid * 20.0f, 0, 0}, uid, 3);
        s.durability = 10;
        s.SetIsOverloaded(true);
        notices->damaged.clear();
        c.clear();
        EXPECT_FALSE(s.isOverloaded);
        EXPECT_TRUE(s.isBroken);
        EXPECT_EQ(notices->damaged, std::vector<int>{c.dictID});
    }
}

// ---- counting ----

TEST_F(Stations, EveryRunCountsOnceAndIsStoredAtOnce) {
    addBuilding(9, 2, 0);
    WorkshopHandler& s = station(BeltHandler::WorkshopWelding, 2, {0, 0, 0}, 9, 1);
    s.productionDelay = 2000;
    s.productionDelay2 = 2000;
    BeltItem& it = itemAt(s, 1);
    // The run is counted when the part is welded, long before the item leaves.
    ASSERT_GT(secondsUntil([&] { return it.stage == 2; }), 0.0);
    EXPECT_EQ(produced(9), 1);
}

TEST_F(Stations, MissingBuildingsRowWarnsSkipsTheCountAndFinishesTheRun) {
    WorkshopHandler& s = station(BeltHandler::WorkshopWelding, 2, {0, 0, 0}, 55, 1);
    s.durability = 1;
    s.productionDelay = 100;
    s.productionDelay2 = 100;
    BeltHandler& next = beltAfter(s);
    BeltItem& it = itemAt(s, 1);
    ASSERT_GT(secondsUntil([&] { return !next.objectsOnBelt.empty(); }), 0.0);
    EXPECT_EQ(it.stage, 2);
    EXPECT_FALSE(s.isBroken);
    EXPECT_FALSE(s.processingInProgress);
    EXPECT_TRUE(capture.contains(engine::LogLevel::Warning, "has no buildings row"));
    ASSERT_EQ(questCalls().size(), 1u);
    EXPECT_EQ(questCalls()[0].stage, 2);
}

// ---- start delay ----

TEST_F(Stations, StartDelayHoldsEverythingForItsTime) {
    addBuilding(5, 2);
    WorkshopHandler& s = station(BeltHandler::WorkshopWelding, 2, {0, 0, 0}, 5, 1);
    s.startDelay = 2.0f;
    BeltItem& it = itemAt(s, 1);
    run(1.9);
    EXPECT_FALSE(s.processingInProgress);

    EXPECT_EQ(it.price, 100);
    run(0.2);
    EXPECT_TRUE(s.processingInProgress);
}

// ---- proximity intake: engines ----

class EngineCatch : public StationsFixture {
protected:
    // A motor-and-suspension station with its anchor 10 units to the left and the arm "Balka"
    // three levels below the station.
    WorkshopHandler& motorAndSuspension() {
        addBuilding(11, 7);
        WorkshopHandler& s = station(BeltHandler::WorkshopMotorAndSuspension, 7, {0, 0, 0}, 11, 6);
        s.anchorPoint = &point(s.gameObject(), "Anchor", {-10, 0, 0});
        s.catchPoint = &point(s.gameObject(), "Catch", {-3, 0, 0});
        auto& arm = point(s.gameObject(), "Arm", {0, 0, 0});
        auto& base = point(arm, "Base", {0, 0, 0});
        auto& balka = animator(base, "Balka", {"Start", "End"});
        AnimatorController::Attach(balka);
        s.animators.clear();
        s.animators.emplace_back(&balka);
        s.productionDelay = 1000;
        s.productionDelay2 = 1000;
        return s;
    }
};

TEST_F(EngineCatch, EngineWithinTwoUnitsIsCaughtAndAtTwoItIsNot) {
    WorkshopHandler& s = motorAndSuspension();
    BeltItem& far = looseItem({-10, 0, 2.0f}, 7);
    run(1.0);
    EXPECT_TRUE(s.slot2Empty);
    EXPECT_FALSE(s.currentEngine);

    BeltItem& near = looseItem({-10, 0, 1.9f}, 7);
    near.price = 40;
    near.engineType = 3;
    const double t = secondsUntil([&] { return !s.slot2Empty; }, 2.0);
    ASSERT_GT(t, 0.0);
    EXPECT_LE(t, 0.6);
    EXPECT_EQ(s.currentEngine.get(), &near.gameObject());
    EXPECT_EQ(s.price2, 40);
    EXPECT_EQ(s.caughtEngineType, 3);
    EXPECT_EQ(std::count(BeltItem::List().begin(), BeltItem::List().end(), engine::Ref<BeltItem>(&near)), 0);
    EXPECT_TRUE(engine::Ref<BeltItem>(&far));
}

TEST_F(EngineCatch, OtherStageNearTheAnchorIsAWrongPart) {
    WorkshopHandler& s = motorAndSuspension();
    BeltItem& wrong = looseItem({-10, 0, 1.0f}, 5);
    run(1.0);
    EXPECT_TRUE(s.slot2Empty);
    EXPECT_TRUE(s.isWrongPart);
    EXPECT_EQ(s.wrongPartName, wrong.gameObject().name());
}

TEST_F(EngineCatch, SuspensionWaitsForAnEngineThenTheArmPutsTheEngineIntoTheCar) {
    addPart(1, 8, 1, 100);
    addPart(2, 8, 1, 50);
    WorkshopHandler& s = motorAndSuspension();
    BeltHandler& next = beltAfter(s);
    BeltItem& chassis = itemAt(s, 6, 1, 30);
    auto& enginePart = point(chassis.gameObject(), "Engine2", {0, 0, 0});
    enginePart.setActive(false);
    chassis.carParts.emplace_back(&enginePart);
    run(3.0);
    EXPECT_FALSE(s.processingInProgress) << "no engine yet: nothing starts";
    EXPECT_EQ(chassis.stage, 6);

    BeltItem& engineItem = looseItem({-10, 0, 0.5f}, 7);
    engineItem.price = 40;
    engineItem.engineType = 2;
    engineItem.prefab = "Engine2";
    engine::Ref<BeltItem> engineRef(&engineItem);
    ASSERT_GT(secondsUntil([&] { return s.processingInProgress; }, 3.0), 0.0);
    EXPECT_EQ(chassis.price, 30 + 40 + 150);

    // Once the arm leaves "Start" the engine object goes and the car shows its part.
    ASSERT_GT(secondsUntil([&] { return !s.currentEngine; }, 3.0), 0.0);
    world->tick();
    EXPECT_FALSE(engineRef);
    EXPECT_TRUE(enginePart.activeSelf()) << "the car shows the caught engine's part";
    ASSERT_GT(secondsUntil([&] { return !next.objectsOnBelt.empty(); }, 10.0), 0.0);
    EXPECT_EQ(chassis.stage, 8);
    EXPECT_EQ(chassis.engineType, 2) << "copied when the engine was caught";
    EXPECT_TRUE(s.slot2Empty);
    EXPECT_EQ(s.price2, 0);
    EXPECT_EQ(produced(11), 1);
}

// ---- proximity intake: seat parts ----

TEST_F(Stations, SeatStationTakesOnePartOfEachRawKind) {
    addBuilding(12, 11);
    WorkshopHandler& s = station(BeltHandler::WorkshopSeatManufacturing, 11, {0, 0, 0}, 12, 0);
    s.animators.clear(); // no run: only the intake is watched
    s.anchorPoint = &point(s.gameObject(), "Anchor", {-5, 0, 0});
    s.additionalInputPoint = &point(s.gameObject(), "Second", {5, 0, 0});
    BeltItem& first = looseItem({-5, 0, 1}, 0);
    ASSERT_GT(secondsUntil([&] { return !s.slot1Empty; }, 2.0), 0.0);
    EXPECT_EQ(s.seatManufacturing1.get(), &first.gameObject());

    BeltItem& sameKind = looseItem({5, 0, 1}, 0);
    run(1.5);
    EXPECT_TRUE(s.slot2Empty);
    EXPECT_TRUE(s.isWrongPart);
    EXPECT_EQ(s.wrongPartName, sameKind.gameObject().name());

    BeltItem& thread = looseItem({5, 0, -1}, 101);
    ASSERT_GT(secondsUntil([&] { return !s.slot2Empty; }, 2.0), 0.0);
    EXPECT_EQ(s.seatManufacturing2.get(), &thread.gameObject());
}

TEST_F(Stations, DemolishedSeatStationTakesItsSlotPartsWithIt) {
    addBuilding(12, 11);
    WorkshopHandler& s = station(BeltHandler::WorkshopSeatManufacturing, 11, {0, 0, 0}, 12, 0);
    s.animators.clear();
    s.anchorPoint = &point(s.gameObject(), "Anchor", {-5, 0, 0});
    engine::Ref<BeltItem> part(&looseItem({-5, 0, 1}, 0));
    ASSERT_GT(secondsUntil([&] { return !s.slot1Empty; }, 2.0), 0.0);
    world->destroy(s.gameObject());
    world->tick();
    EXPECT_FALSE(part);
    EXPECT_TRUE(FactoryManager::workshopHandlers.empty());
}

// ---- levels ----

TEST_F(Stations, LevelDataReadsTheRightSlotsOfTheRightTable) {
    auto level = [&](auto row, int id, int s1, int s2, int s3) {
        row->id = id;
        row->slot1_value = s1;
        row->slot2_value = s2;
        row->slot3_value = s3;
        design().AddRowData(row);
    };
    level(std::make_shared<DictTypes::Workshop_painting>(), 1, 3000, 40, 0);
    level(std::make_shared<DictTypes::Workshop_painting>(), 3, 2000, 80, 0);
    level(std::make_shared<DictTypes::Workshop_welding>(), 1, 3250, 1800, 60);
    auto colour = std::make_shared<DictTypes::Car_colors>();
    colour->id = 2;
    colour->color_name = "red";
    design().AddRowData(colour);

    addBuilding(30, 4, 0, 2);
    auto w = std::make_shared<MetricsTypes::workshops>();
    w->workshop_dict_id = 4;
    w->slot1_level = 3;
    w->slot2_level = 0;
    w->factory = global->getFactoryNumber();
    player->AddWorkshop(w);
    WorkshopHandler& paint = station(BeltHandler::WorkshopPainting, 4, {0, 0, 0}, 30, 3);
    paint.UpdateLevelData();
    EXPECT_EQ(paint.productionDelay, 2000);
    EXPECT_EQ(paint.durability, 40) << "level 0 reads row 1";
    EXPECT_EQ(paint.productID, 2);
    EXPECT_EQ(paint.productPrefab, "red");

    addBuilding(31, 2);
    WorkshopHandler& weld = station(BeltHandler::WorkshopWelding, 2, {20, 0, 0}, 31, 1);
    weld.UpdateLevelData();
    EXPECT_EQ(weld.productionDelay, 3250) << "no workshops row reads row 1";
    EXPECT_EQ(weld.productionDelay2, 1800);
    EXPECT_EQ(weld.durability, 60);

    WorkshopHandler& unbuilt = station(BeltHandler::WorkshopWelding, 2, {40, 0, 0}, 0, 1);
    unbuilt.UpdateLevelData();
    EXPECT_EQ(unbuilt.productionDelay, 5000);
    EXPECT_EQ(unbuilt.productionDelay2, 5000);
    EXPECT_EQ(unbuilt.durability, 10000);
}

} // namespace
} // namespace stations_test

namespace stations_test {
namespace {

// The shipped design data gives every station usable levels: positive process times and a
// durability above zero at every level the tables hold.
TEST_F(Stations, ShippedLevelTablesGiveEveryStationTimesAndDurability) {
    const char* env = std::getenv("CF_DATA_DIR");
    DataManagerSettings design;
    design.dataTypesNamespace = "DictTypes";
    design.isReadOnly = true;
    design.filePath = std::filesystem::path(env ? env : CF_DATA_OUT) / "design.bytes";
    ASSERT_TRUE(std::filesystem::exists(design.filePath));
    global->Dictionary = std::make_unique<DataManager>(design);

    for (int dictID = 1; dictID <= 15; ++dictID) {
        for (int level = 1; level <= 3; ++level) {
            SCOPED_TRACE(::testing::Message() << "station " << dictID << " level " << level);
            const int uid = dictID * 10 + level;
            addBuilding(uid, dictID);
            auto w = player->GetWorkshop(dictID);
            if (!w) {
                w = std::make_shared<MetricsTypes::workshops>();
                w->workshop_dict_id = dictID;
                w->factory = global->getFactoryNumber();
                player->AddWorkshop(w);
                w = player->GetWorkshop(dictID);
            }
            w->slot1_level = w->slot2_level = w->slot3_level = level;
            WorkshopHandler& s = station(BeltHandler::WorkshopWelding, dictID, {uid * 20.0f, 0, 0}, uid, 0);
            s.productionDelay = s.productionDelay2 = s.durability = -1;
            s.UpdateLevelData();
            EXPECT_GT(s.productionDelay, 0);
            EXPECT_GT(s.durability, 0);
            const bool oneDelay = dictID == 1 || dictID == 4 || dictID == 5 || dictID == 6;
            if (oneDelay) {
                EXPECT_EQ(s.productionDelay2, -1);
            } else {
                EXPECT_GT(s.productionDelay2, 0);
            }
        }
    }
    bool seatRow = false;
    global->Dictionary->GetRowData<DictTypes::Car_Parts>(37, seatRow);
    EXPECT_TRUE(seatRow);
}

} // namespace
} // namespace stations_test
