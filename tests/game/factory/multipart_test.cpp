/*
 * Runs stations that join several items into one and checks timing, prices, stages and the side on
 * which the product leaves. In most tests a parent station owns sub-modules: items arrive at the
 * sub-modules, the parent starts once their stages fit together, and the result goes out over a
 * belt behind one of them. The parent has to be built first, since a sub-module copies its ids and
 * enters itself in one of its slots. Times are simulated seconds, measured by running the world
 * until a condition holds.
 */
#include "stations_fixture.hpp"

#include "engine/render/world_visuals.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace stations_test {
namespace {

class MultiPart : public StationsFixture {
protected:
    // A parent of `kind` far from its sub-modules, so that new items join the sub-modules.
    WorkshopHandler& parent(BeltHandler::BeltType kind, int dictID, int uid) {
        addBuilding(uid, dictID);
        WorkshopHandler& p = station(kind, dictID, {0, 0, -200}, uid, 0);
        // Without points the parent neither takes in nor sends out items itself; that is left to
        // the sub-modules.
        p.input.clear();
        p.output.clear();
        // Milliseconds: both delays are 1 s unless a test changes them.
        p.productionDelay = 1000;
        p.productionDelay2 = 1000;
        return p;
    }

    // A sub-module in `slot` at x, with its pillar, its renderer and the car placers.
    WorkshopHandler& sub(WorkshopHandler& p, BeltHandler::BeltType kind, int slot, float x,
                         std::initializer_list<const char*> states = {"Start", "End"}) {
        WorkshopHandler& s = station(kind, p.dictID, {x, 0, 0}, p.UID, 0, states);
        s.parentModule = &p;
        // slotNumber has to agree with the parent's submodule pointer set below. Any slot other
        // than 1 or 2 ends up in submodule3.
        s.slotNumber = slot;
        s.pillar = &point(s.gameObject(), "pillar", {0, 0, 0});
        // point() returns the object it creates, so the calls nest from the inside out. This
        // CarPlacer hangs directly under pillar-rot, while the next one sits below four Side
        // objects.
        point(point(s.gameObject(), "pillar-rot", {0, 0, 0}), "CarPlacer", {0, 1, 0});
        point(point(point(point(point(*s.pillar, "Side-1", {}), "Side-2", {}), "Side-3", {}), "Side-4", {}),
              "CarPlacer", {});
        s.gameObject().addComponent<engine::SpriteRenderer>();
        (slot == 1 ? p.submodule1 : slot == 2 ? p.submodule2 : p.submodule3) = &s;
        return s;
    }

    // An item without a parent gives an empty string, so callers can compare names without a null
    // check.
    static std::string parentName(const BeltItem& item) {
        const engine::GameObject* p = item.gameObject().parent();
        return p ? p->name() : "";
    }
    static bool shown(const WorkshopHandler& s) {
        // Both the renderer and the pillar must be on; a sub-module with just one of them counts
        // as not shown.
        return s.gameObject().getComponent<engine::SpriteRenderer>()->visible && s.pillar->activeSelf();
    }
};

TEST_F(MultiPart, BodyAndMotorJoinsOnTheBodySideAndLeavesThroughTheChassisSide) {
    struct Case {
        bool factorRow;
        int price;
    };
    for (Case c : {Case{true, 2250}, Case{false, 1500}}) {
        SCOPED_TRACE(c.factorRow);
        // Rebuilds the world within the loop, so the second case starts without the factor rows
        // and with a production count of zero.
        TearDown();
        SetUp();
        if (c.factorRow) {
            addFactor(2, 2, 2, 999);
            // This row matches the items' types 1, 1 and 3, so the price is (1000 + 500) * 150 /
            // 100 = 2250. The row with 999 does not match, and the second matching row, with 10,
            // is ignored because the first one wins. Without rows the plain sum of 1500 remains.
            addFactor(1, 1, 3, 150);
            addFactor(1, 1, 3, 10);
        }
        addPart(1, 7, 3, 0, "Engine3");
        addPart(2, 6, 1, 0, "Chassis1");
        WorkshopHandler& p = parent(BeltHandler::WorkshopBodyAndMotor, 9, 90);
        p.productionDelay = 5000;
        WorkshopHandler& chassisSide = sub(p, BeltHandler::WorkshopBodyAndMotorPillar, 1, -20);
        WorkshopHandler& bodySide = sub(p, BeltHandler::WorkshopBodyAndMotorPillar, 2, 20);
        BeltHandler& out1 = beltAfter(chassisSide);
        BeltHandler& out2 = beltAfter(bodySide);
        BeltItem& chassis = itemAt(chassisSide, 8, 1, 500);
        chassis.suspensionType = 1;
        chassis.engineType = 3;
        BeltItem& body = itemAt(bodySide, 4, 1, 1000);
        body.bodyType = 1;
        // The chassis is destroyed during the join. The Ref turns false then, while the plain
        // reference must not be used any more.
        engine::Ref<BeltItem> chassisRef(&chassis);

        ASSERT_GT(secondsUntil([&] { return p.processingInProgress; }, 1.0), 0.0);
        EXPECT_TRUE(shown(bodySide));
        EXPECT_FALSE(shown(chassisSide));
        // Stage and price change when processing starts, not when the car is finished.
        EXPECT_EQ(body.stage, 9);
        EXPECT_EQ(body.price, c.price);
        // The first wait is 1.5 / D1 seconds: 0.3 s at 5 s.
        run(0.25);
        EXPECT_NE(parentName(body), "CarPlacer");
        run(0.1);
        EXPECT_EQ(parentName(body), "CarPlacer");

        // Sent on 1.5 / D1 + D1 + D2 after the start.
        EXPECT_NEAR(0.35 + secondsUntil([&] { return body.currentWaypoint == 1; }, 20.0), 0.3 + 5 + 1, 0.15);
        ASSERT_GT(secondsUntil([&] { return !out1.objectsOnBelt.empty(); }, 20.0), 0.0);
        // The body arrived on the right but leaves behind the chassis side, so the belt on its own
        // side stays empty.
        EXPECT_EQ(out1.objectsOnBelt[0].get(), &body);
        EXPECT_TRUE(out2.objectsOnBelt.empty());
        EXPECT_FALSE(chassisRef);
        // The body survives the join and takes over these two types from the chassis that was
        // consumed.
        EXPECT_EQ(body.suspensionType, 1);
        EXPECT_EQ(body.engineType, 3);
        EXPECT_TRUE(p.slot1Empty && p.slot2Empty);
        EXPECT_EQ(produced(90), 1);
    }
}

TEST_F(MultiPart, SeatInstallationTakesTwoRunsOneSeatEachFromEitherSide) {
    addPart(37, 102, 0, 8);
    addPart(38, 102, 5, 3);
    WorkshopHandler& p = parent(BeltHandler::WorkshopSeatInstallation, 12, 120);
    // A named list keeps its strings alive for both calls below.
    const auto doorStates = {"LeftDoor-Start", "LeftDoor-End", "RightDoor-Start", "RightDoor-End"};
    WorkshopHandler& seatSide = sub(p, BeltHandler::WorkshopSeatInstallationPillar, 1, -20, doorStates);
    WorkshopHandler& carSide = sub(p, BeltHandler::WorkshopSeatInstallationPillar, 2, 20, doorStates);
    BeltHandler& out = beltAfter(carSide);
    std::vector<std::string> doors;
    // Records a state when it is left, so the state still playing at the end is missing from the
    // list and is checked separately through currentState().
    carSide.animators[0]->addStateExitListener(
        [&](engine::Animator&, const std::string& state) { doors.push_back(state); });

    BeltItem& car = itemAt(carSide, 9, 1, 1000);
    itemAt(seatSide, 102, 0, 8);
    ASSERT_GT(secondsUntil([&] { return p.processingInProgress; }, 1.0), 0.0);
    // One run takes 5.5 + 1 = 6.5 s and fits one seat.
    EXPECT_NEAR(secondsUntil([&] { return !p.processingInProgress; }, 20.0), 5.5 + 1, 0.15);
    // After the first seat the car waits with its price and stage; only the seat slot is free.
    EXPECT_EQ(car.seatsInstalled, 1);
    EXPECT_EQ(car.stage, 9);
    EXPECT_EQ(car.price, 1000);
    EXPECT_TRUE(p.slot1Empty);
    // The car keeps its slot between the runs, so a second seat is enough to start again. Nothing
    // is counted as produced yet.
    EXPECT_FALSE(p.slot2Empty);
    EXPECT_EQ(produced(120), 0);

    itemAt(seatSide, 102, 0, 8);
    ASSERT_GT(secondsUntil([&] { return !out.objectsOnBelt.empty(); }, 20.0), 0.0);
    EXPECT_EQ(car.seatsInstalled, 2);
    EXPECT_EQ(car.stage, 90);
    // The price moves once, after the second seat: 1000 plus 8 for each of the two seats plus the
    // 3 from row 38, which makes 1019.
    EXPECT_EQ(car.price, 1000 + 8 + 8 + 3);
    EXPECT_TRUE(p.slot1Empty && p.slot2Empty);
    EXPECT_EQ(produced(120), 1);
    // The car is on the right: its first seat goes in through the right door, the second through the left.
    const std::vector<std::string> expected = {"Idle", "RightDoor-Start", "RightDoor-End", "LeftDoor-Start"};
    // Removes neighbouring repeats and keeps the order, which is what this test is about.
    doors.erase(std::unique(doors.begin(), doors.end()), doors.end());
    EXPECT_EQ(doors, expected);
    EXPECT_EQ(carSide.animators[0]->currentState(), "LeftDoor-End");
}

TEST_F(MultiPart, TwoCarsInOneSeatStationRaiseTheWrongPartUntilOneIsTakenAway) {
    WorkshopHandler& p = parent(BeltHandler::WorkshopSeatInstallation, 12, 121);
    WorkshopHandler& left = sub(p, BeltHandler::WorkshopSeatInstallationPillar, 1, -20);
    WorkshopHandler& right = sub(p, BeltHandler::WorkshopSeatInstallationPillar, 2, 20);
    itemAt(left, 9);
    // Stages 9 and 91 both stand for cars here, so no seat is present and the later slot is
    // flagged.
    BeltItem& second = itemAt(right, 91);
    run(0.5);
    EXPECT_FALSE(p.processingInProgress);
    EXPECT_TRUE(p.isWrongPart);
    // The name is read before the item is destroyed below, since the reference is invalid
    // afterwards.
    EXPECT_EQ(p.wrongPartName, second.gameObject().name());

    world->destroy(second.gameObject());
    run(0.2);
    // The flag and the slot clear by themselves once the item is gone; no call resets them.
    EXPECT_FALSE(p.isWrongPart);
    EXPECT_TRUE(p.slot2Empty);
    EXPECT_FALSE(right.processingInProgress);

    // A seat in the freed slot now completes the pair with the car still waiting on the left,
    // which shows that the station has recovered.
    itemAt(right, 102);
    ASSERT_GT(secondsUntil([&] { return p.processingInProgress; }, 1.0), 0.0);
}

// Pairs a multi-part station must not join; the part named "wrong" is the one it flags.
struct StartRuleCase {
    BeltHandler::BeltType parentKind;
    BeltHandler::BeltType subKind;
    int dictID;
    int left, right; // stages in slot 1 and slot 2
    // True when the part in slot 2 is the one to be flagged, false for slot 1.
    bool rightIsWrong;
};
// With two equal stages the right part is flagged. With different stages it is the one that fits
// neither role: in 5 + 4 the body stage 4 is accepted and 5 is wrong, and in 91 + 104 the console
// is accepted while 91 is a car that already has one.
const StartRuleCase kRefused[] = {
    {BeltHandler::WorkshopBodyAndMotor, BeltHandler::WorkshopBodyAndMotorPillar, 9, 4, 4, true},
    {BeltHandler::WorkshopBodyAndMotor, BeltHandler::WorkshopBodyAndMotorPillar, 9, 8, 8, true},
    {BeltHandler::WorkshopBodyAndMotor, BeltHandler::WorkshopBodyAndMotorPillar, 9, 5, 4, false},
    {BeltHandler::WorkshopSeatInstallation, BeltHandler::WorkshopSeatInstallationPillar, 12, 102, 102, true},
    {BeltHandler::WorkshopSeatInstallation, BeltHandler::WorkshopSeatInstallationPillar, 12, 102, 10, true},
    {BeltHandler::WorkshopDashboardInstalling, BeltHandler::WorkshopDashboardInstallingPillar, 15, 90, 90,
     true},
    {BeltHandler::WorkshopDashboardInstalling, BeltHandler::WorkshopDashboardInstallingPillar, 15, 91, 104,
     false},
};

TEST_F(MultiPart, StationsJoinOnlyOneItemOfEachExpectedStage) {
    int uid = 300;
    for (const StartRuleCase& c : kRefused) {
        SCOPED_TRACE(::testing::Message() << c.dictID << ": " << c.left << " + " << c.right);
        // All cases share one world, so each gets its own uid, and its place follows from it: uid
        // 301 puts the pair at x 15050 and 15070, and the next pair starts at 15100.
        WorkshopHandler& p = parent(c.parentKind, c.dictID, ++uid);
        WorkshopHandler& left = sub(p, c.subKind, 1, uid * 50.0f);
        WorkshopHandler& right = sub(p, c.subKind, 2, uid * 50.0f + 20.0f);
        BeltItem& a = itemAt(left, c.left);
        BeltItem& b = itemAt(right, c.right);
        run(0.5);
        EXPECT_FALSE(p.processingInProgress);
        EXPECT_TRUE(engine::Ref<BeltItem>(&a) && engine::Ref<BeltItem>(&b)) << "nothing is consumed";
        EXPECT_TRUE(p.isWrongPart);
        EXPECT_EQ(p.wrongPartName, (c.rightIsWrong ? b : a).gameObject().name());
    }
}

TEST_F(MultiPart, DashboardInstallingPutsTheConsoleInAndSendsTheCarOutOfItsOwnSide) {
    WorkshopHandler& p = parent(BeltHandler::WorkshopDashboardInstalling, 15, 150);
    WorkshopHandler& carSide = sub(p, BeltHandler::WorkshopDashboardInstallingPillar, 1, -20);
    WorkshopHandler& consoleSide = sub(p, BeltHandler::WorkshopDashboardInstallingPillar, 2, 20);
    BeltHandler& out = beltAfter(carSide);
    BeltItem& car = itemAt(carSide, 90, 1, 1000);
    itemAt(consoleSide, 104, 1, 12);
    ASSERT_GT(secondsUntil([&] { return p.processingInProgress; }, 1.0), 0.0);
    // The pillar shows on the console's side, although the car leaves on the other.
    EXPECT_TRUE(consoleSide.pillar->activeSelf());
    EXPECT_FALSE(carSide.pillar->activeSelf());
    const double t = secondsUntil([&] { return car.currentWaypoint == 1; }, 30.0);
    // 6.7 + 1 + 1 = 8.7 s from the start until the car heads for the exit, which is when its
    // waypoint becomes 1.
    EXPECT_NEAR(t, 6.7 + 1 + 1, 0.15);
    EXPECT_EQ(car.stage, 91);
    // The price of the console is added to the car: 1000 + 12.
    EXPECT_EQ(car.price, 1012);
    ASSERT_GT(secondsUntil([&] { return !out.objectsOnBelt.empty(); }, 5.0), 0.0);
    EXPECT_EQ(produced(150), 1);
}

TEST_F(MultiPart, DashboardBuildsAConsoleFromThreeParts) {
    addPart(1, 104, 2, 30);
    addPart(2, 104, 7, 45);
    WorkshopHandler& p = parent(BeltHandler::WorkshopDashboard, 14, 140);
    p.productID = 2;
    WorkshopHandler& s1 = sub(p, BeltHandler::WorkshopDashboardPillar, 1, -20);
    WorkshopHandler& s2 = sub(p, BeltHandler::WorkshopDashboardPillar, 2, 0);
    WorkshopHandler& s3 = sub(p, BeltHandler::WorkshopDashboardPillar, 3, 20);
    // The finished console leaves through the middle sub-module, so the belt goes behind that one.
    BeltHandler& out = beltAfter(s2);
    engine::Ref<BeltItem> a(&itemAt(s1, 0));
    engine::Ref<BeltItem> b(&itemAt(s2, 101));
    engine::Ref<BeltItem> c(&itemAt(s3, 103));
    // Two ticks are enough for the parent to start and consume the middle part, while the side
    // parts are still waiting.
    world->tick();
    world->tick();
    EXPECT_FALSE(b) << "the middle part goes at once";
    EXPECT_TRUE(a && c);
    run(2.1);
    EXPECT_FALSE(a || c) << "the side parts drop in after 2 s";

    BeltItem* made = nullptr;
    const double sent = secondsUntil(
        [&] {
            // The console is created by the station, so there is no reference to it beforehand. It
            // is found in the middle sub-module as the item on its way out; empty entries are
            // skipped.
            for (const auto& r : s2.objectsOnBelt)
                if (r && r->currentWaypoint == 1) made = r.get();
            return made != nullptr;
        },
        30.0);
    // 12.7 s in all, less the 2.1 s already run, leaves 10.6 s. The two single ticks are not
    // subtracted and fall within the tolerance.
    EXPECT_NEAR(sent, 10.7 + 1 + 1 - 2.1, 0.2) << "counted from the start, 2.1 s ago";
    ASSERT_GT(secondsUntil([&] { return !out.objectsOnBelt.empty(); }, 30.0), 0.0);
    BeltItem& console = *out.objectsOnBelt[0];
    EXPECT_EQ(console.stage, 104);
    EXPECT_EQ(console.itemID, 1);
    EXPECT_EQ(console.bodyType, 2);
    // The price comes from row 2, which matches productID 2, and not from row 1 with its 30.
    // bodyType equals the productID too, not the 7 in that row.
    EXPECT_EQ(console.price, 45);
    EXPECT_TRUE(p.slot1Empty && p.slot2Empty && p.slot3Empty);
    EXPECT_EQ(produced(140), 1);
}

TEST_F(MultiPart, SeatManufacturingMakesASeatPricedByRow37OrOne) {
    for (bool priceRow : {true, false}) {
        SCOPED_TRACE(priceRow);
        TearDown();
        // A fresh world per case, otherwise the price row of the first case would still be there
        // in the second.
        SetUp();
        if (priceRow) addPart(37, 102, 0, 8);
        addBuilding(110, 11);
        WorkshopHandler& s = station(BeltHandler::WorkshopSeatManufacturing, 11, {0, 0, 0}, 110, 0);
        // This station works without sub-modules: it has two input points of its own, at x -5 and
        // 5, and an item is laid next to each.
        s.anchorPoint = &point(s.gameObject(), "Anchor", {-5, 0, 0});
        s.additionalInputPoint = &point(s.gameObject(), "Second", {5, 0, 0});
        s.productionDelay = s.productionDelay2 = 500;
        BeltHandler& out = beltAfter(s);
        engine::Ref<BeltItem> metal(&looseItem({-5, 0, 0.5f}, 0));
        engine::Ref<BeltItem> thread(&looseItem({5, 0, 0.5f}, 101));
        ASSERT_GT(secondsUntil([&] { return s.processingInProgress; }, 3.0), 0.0);
        // 1 s plus the two delays of 0.5 s gives 2 s.
        EXPECT_NEAR(secondsUntil([&] { return !s.processingInProgress; }, 10.0), 1 + 0.5 + 0.5, 0.1);
        ASSERT_GT(secondsUntil([&] { return !out.objectsOnBelt.empty(); }, 10.0), 0.0);
        BeltItem& seat = *out.objectsOnBelt[0];
        EXPECT_EQ(seat.stage, 102);
        EXPECT_EQ(seat.prefab, "Seat1");
        // Without the price row the seat is still made and costs 1.
        EXPECT_EQ(seat.price, priceRow ? 8 : 1);
        EXPECT_FALSE(metal || thread);
        EXPECT_TRUE(s.slot1Empty && s.slot2Empty);
        EXPECT_EQ(produced(110), 1);
        // The warning must appear exactly when the row is missing, so a needless warning fails the
        // test as well.
        EXPECT_EQ(capture.contains(engine::LogLevel::Warning, "No Car_Parts row 37"), !priceRow);
    }
}

} // namespace
} // namespace stations_test
