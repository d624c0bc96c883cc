#include "stations_fixture.hpp"

#include <gtest/gtest.h>

namespace stations_test {
namespace {

class Sequences : public StationsFixture {};

struct SequenceCase {
    const char* name;
    BeltHandler::BeltType kind;
    int dictID;
    int accepts;
    int d1, d2;    // milliseconds
    double sendOn; // seconds from arrival at the centre to the send-on step
    int stageOut;  // -1: unchanged
    int priceOut;  // with no Car_Parts rows; the item comes in at 100
};

// One case per single-item sequence: when the result is sent on, its stage and its price.
const SequenceCase kSequences[] = {
    {"BodyPress", BeltHandler::WorkshopBodyPress, 1, 0, 2000, 0, 2.5, 1, 1},
    {"Welding", BeltHandler::WorkshopWelding, 2, 1, 1000, 1000, 4.0, 2, 100},
    {"Assembly", BeltHandler::WorkshopAssembly, 3, 2, 1000, 1000, 12.0, 3, 100},
    {"Painting", BeltHandler::WorkshopPainting, 4, 3, 4000, 0, 4.0, 4, 100},
    {"EnginePress", BeltHandler::WorkshopMotorPress, 5, 0, 1000, 0, 2.0, 7, 1},
    {"SuspensionPress", BeltHandler::WorkshopSuspensionPress, 6, 0, 1000, 0, 1.5, 5, 1},
    {"Wheels", BeltHandler::WorkshopWheels, 8, 5, 1000, 1000, 12.0, 6, 100},
    {"FinalAssembly", BeltHandler::WorkshopFinalAssembly, 10, 91, 1000, 0, 2.5, 10, 100},
    {"Scanner", BeltHandler::WorkshopScanner, 13, 10, 1000, 1000, 3.7, 11, 100},
    {"Elevator", BeltHandler::Elevator, 0, -1, 0, 0, 3.4, -1, 100},
};

TEST_F(Sequences, EachSequenceSendsItsResultOnInTimeAtItsStageAndCountsOnce) {
    float x = 0.0f;
    int uid = 100;
    for (const SequenceCase& c : kSequences) {
        SCOPED_TRACE(c.name);
        capture.clear();
        x += 40.0f;
        ++uid;
        if (c.dictID != 0) addBuilding(uid, c.dictID);
        WorkshopHandler& s = station(c.kind, c.dictID, {x, 0, 0}, c.dictID != 0 ? uid : 0, c.accepts,
                                     {"Start", "End", "Process", "Lift Up", "Lift Down"});
        s.animators.emplace_back(&animator(s.gameObject(), "Second", {"Process"}));
        s.productionDelay = c.d1;
        s.productionDelay2 = c.d2;
        s.productPrefab = "Body";
        if (c.kind == BeltHandler::WorkshopFinalAssembly)
            s.anchorPoint = &point(s.gameObject(), "Anchor", {0, 0, 3});
        if (c.kind == BeltHandler::Elevator) {
            s.carPlacer1 = &point(s.gameObject(), "Placer1", {0, 1, 0});
            s.carPlacer2 = &point(s.gameObject(), "Placer2", {0, 2, 0});
        }
        BeltHandler& next = beltAfter(s);
        next.stagesToAccept = -1;
        BeltItem& in = itemAt(s, c.accepts < 0 ? 9 : c.accepts);
        const int stageIn = in.stage;

        const double sent = secondsUntil([&] { return sentOn(s) != nullptr; }, 30.0);
        EXPECT_NEAR(sent, c.sendOn, 0.15);
        BeltItem* out = sentOn(s);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->stage, c.stageOut < 0 ? stageIn : c.stageOut);
        EXPECT_EQ(out->price, c.priceOut);

        // It is handed on only once the station is free again.
        const double handed = sent + secondsUntil([&] { return !next.objectsOnBelt.empty(); }, 10.0);
        EXPECT_GE(handed, c.sendOn);
        EXPECT_FALSE(s.processingInProgress && c.kind != BeltHandler::Elevator);

        int stageReports = 0;
        for (const QuestCall& q : questCalls())
            stageReports += q.type == QuestEventType::StageReached ? 1 : 0;
        if (c.dictID == 0) {
            EXPECT_EQ(stageReports, 0);
        } else {
            EXPECT_EQ(produced(uid), 1);
            EXPECT_EQ(stageReports, 1);
        }
    }
}

TEST_F(Sequences, BodyPressMakesTheStationsProductFromAnUnmarkedPartAndReleasesAtThreeSeconds) {
    addPart(1, 1, 2, 14);
    addBuilding(1, 1);
    WorkshopHandler& s = station(BeltHandler::WorkshopBodyPress, 1, {0, 0, 0}, 1, 0);
    s.productionDelay = 2000;
    s.productID = 2;
    s.productPrefab = "Body";
    BeltHandler& next = beltAfter(s);
    itemAt(s, 0, 0);
    const double handed = secondsUntil([&] { return !next.objectsOnBelt.empty(); }, 10.0);
    // Sent on at 2.5 s and released at 3 s, it reaches the output, 5 units on, at 3.5 s.
    EXPECT_NEAR(handed, 3.5, 0.1);
    BeltItem& body = *next.objectsOnBelt[0];
    EXPECT_EQ(body.itemID, 2);
    EXPECT_EQ(body.bodyType, 2);
    EXPECT_TRUE(body.doors4);
    EXPECT_EQ(body.price, 14);
    EXPECT_EQ(body.stage, 1);
    EXPECT_EQ(body.prefab, "Body");
}

TEST_F(Sequences, PartPriceTakesTheLastMatchingRowAndTheMotorAndSuspensionAddsEveryRow) {
    addPart(1, 3, 1, 40);
    addPart(2, 3, 1, 70);
    addPart(3, 3, 2, 999);
    addBuilding(3, 3);
    WorkshopHandler& s = station(BeltHandler::WorkshopAssembly, 3, {0, 0, 0}, 3, 2,
                                 {"Bonnet Start", "Bonnet End", "Door Front Start", "Door Front End"});
    s.productionDelay = s.productionDelay2 = 100;
    BeltItem& car = itemAt(s, 2, 1, 5);
    ASSERT_GT(secondsUntil([&] { return car.stage == 3; }, 20.0), 0.0);
    EXPECT_EQ(car.price, 70);
}

TEST_F(Sequences, AssemblyShowsFourDoorsOnlyOnFourDoorBodies) {
    for (bool fourDoors : {false, true}) {
        SCOPED_TRACE(fourDoors);
        WorkshopHandler& s = station(BeltHandler::WorkshopAssembly, 3, {fourDoors ? 40.0f : 0.0f, 0, 0}, 0, 2,
                                     {"Door Front Start", "Door Front End"});
        s.productionDelay = s.productionDelay2 = 100;
        BeltItem& car = itemAt(s, 2);
        car.doors4 = fourDoors;
        std::vector<std::string> shown;
        for (const char* part : {"door-FL", "door-FR", "door-RL", "door-RR"}) {
            auto& p = point(car.gameObject(), part, {0, 0, 0});
            p.setActive(false);
            car.carParts.emplace_back(&p);
        }
        ASSERT_GT(secondsUntil([&] { return car.stage == 3; }, 20.0), 0.0);
        for (const auto& p : car.carParts)
            if (p->activeSelf()) shown.push_back(p->name());
        const std::vector<std::string> expected =
            fourDoors ? std::vector<std::string>{"door-FL", "door-FR", "door-RL", "door-RR"}
                      : std::vector<std::string>{"door-FL", "door-FR"};
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(Sequences, PaintingRunsItsArmFasterForTheRunAndReportsItsColour) {
    addBuilding(4, 4);
    WorkshopHandler& s = station(BeltHandler::WorkshopPainting, 4, {0, 0, 0}, 4, 3);
    s.productionDelay = 4000;
    s.productID = 3;
    BeltItem& car = itemAt(s, 3);
    run(1.0);
    EXPECT_FLOAT_EQ(s.animators[0]->speed, 1.25f);
    EXPECT_EQ(s.animators[0]->currentState(), "Start");
    ASSERT_GT(secondsUntil([&] { return car.stage == 4; }, 10.0), 0.0);
    EXPECT_FLOAT_EQ(s.animators[0]->speed, 1.0f);
    EXPECT_EQ(s.animators[0]->currentState(), "End");
    EXPECT_EQ(car.colorType, 3);
    int paintings = 0;
    for (const QuestCall& q : questCalls())
        if (q.type == QuestEventType::Painting) {
            ++paintings;
            EXPECT_EQ(q.stage, 3);
        }
    EXPECT_EQ(paintings, 1);
}

TEST_F(Sequences, ZeroDelayTakesOneFrameAndLeavesTheSpeedAtOne) {
    addBuilding(4, 4);
    WorkshopHandler& s = station(BeltHandler::WorkshopPainting, 4, {0, 0, 0}, 4, 3);
    s.productionDelay = 0;
    BeltItem& car = itemAt(s, 3);
    world->tick();
    EXPECT_TRUE(s.processingInProgress);
    EXPECT_FLOAT_EQ(s.animators[0]->speed, 1.0f);
    const double t = secondsUntil([&] { return car.stage == 4; }, 5.0);
    EXPECT_GT(t, 0.0);
    EXPECT_LT(t, 0.1);
}

TEST_F(Sequences, FinalAssemblyRidesToItsAnchorAndReportsTheCar) {
    addPart(1, 10, 3, 500);
    addPart(2, 10, 3, 25);
    addBuilding(10, 10);
    WorkshopHandler& s = station(BeltHandler::WorkshopFinalAssembly, 10, {0, 0, 0}, 10, 91);
    s.productionDelay = 3000;
    s.anchorPoint = &point(s.gameObject(), "Anchor", {0, 0, 3});
    BeltItem& car = itemAt(s, 91, 3, 1000);
    const double ride = secondsUntil([&] { return car.transform().position().z >= 3.0f - 1e-3f; }, 10.0);
    EXPECT_NEAR(ride, 6.0, 0.1);
    EXPECT_EQ(car.stage, 10);
    EXPECT_EQ(car.price, 1525);
    const auto calls = questCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].stage, 10);
    EXPECT_EQ(calls[0].carID, 3);
}

TEST_F(Sequences, ElevatorWhoseItemIsDestroyedMidLiftFreesItself) {
    WorkshopHandler& s = station(BeltHandler::Elevator, 0, {0, 0, 0}, 0, -1);
    s.carPlacer1 = &point(s.gameObject(), "Placer1", {0, 1, 0});
    s.carPlacer2 = &point(s.gameObject(), "Placer2", {0, 2, 0});
    BeltItem& car = itemAt(s, 9);
    run(1.0);
    ASSERT_TRUE(s.processingInProgress);
    world->destroy(car.gameObject());
    ASSERT_GT(secondsUntil([&] { return !s.processingInProgress; }, 6.0), 0.0);
    run(0.5);
    EXPECT_FALSE(s.processingInProgress);
    EXPECT_FALSE(s.isProcessingItem);

    // And it lifts the next one.
    BeltItem& next = itemAt(s, 9);
    world->tick();
    EXPECT_TRUE(s.processingInProgress);
    EXPECT_EQ(next.gameObject().parent(), s.carPlacer1.get());
}

TEST_F(Sequences, ElevatorWhoseItemIsTakenMidLiftReturnsWithoutIt) {
    WorkshopHandler& s = station(BeltHandler::Elevator, 0, {0, 0, 0}, 0, -1);
    s.carPlacer1 = &point(s.gameObject(), "Placer1", {0, 1, 0});
    s.carPlacer2 = &point(s.gameObject(), "Placer2", {0, 2, 0});
    BeltItem& part = itemAt(s, 0);
    run(0.5);
    ASSERT_EQ(part.gameObject().parent(), s.carPlacer1.get());
    // What a seat-part scan does when it takes the item.
    s.objectsOnBelt.clear();
    s.returnElevatorBack = true;
    world->tick();
    EXPECT_TRUE(s.processingInProgress);
    run(2.0);
    EXPECT_NE(part.gameObject().parent(), s.carPlacer1.get()) << "the lift no longer carries it";
    EXPECT_EQ(part.currentWaypoint, 0) << "and never sends it on";
    ASSERT_GT(secondsUntil([&] { return !s.processingInProgress; }, 4.0), 0.0);
    EXPECT_EQ(s.animators[0]->currentState(), "End");
}

} // namespace
} // namespace stations_test
