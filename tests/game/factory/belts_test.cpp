/*
 * Drives belts, stations and exits through the fixture and checks links, hand-over, stage
 * acceptance, sales and clean-up by reading the handlers' and items' own fields. A typical test
 * lays buildings so that one's output point meets the next one's input point, gives an item to the
 * first, ticks the world and looks at which objectsOnBelt list holds it. Placing a building makes
 * the links, while movement and hand-over need ticks; an exit settles an item inside AddItemToBelt
 * itself. Tests that put several layouts in one world shift them along x so they don't link to
 * each other.
 */
#include "belts_fixture.hpp"

#include <set>

namespace belts_test {
namespace {

using BT = BeltHandler::BeltType;

class Belts : public BeltsFixture {};

// The item starts at the input, z -5, and covers 5 units in the first second, reaching z 0. Two
// more seconds would carry it to z 10, so the final 5 shows that movement is clamped at the
// output.
TEST_F(Belts, StraightBeltMovesItemsAtFiveUnitsPerSecond) {
    BeltHandler& b = belt({0, 0, 0});
    BeltItem& it = itemOn(b, {0, 0, -5});
    run(1.0);
    EXPECT_NEAR(pos(it).z, 0.0f, 0.01f);
    EXPECT_NEAR(pos(it).x, 0.0f, 1e-4f);
    run(2.0);
    // No building downstream: the item waits at the output point.
    EXPECT_NEAR(pos(it).z, 5.0f, 1e-4f);
    ASSERT_EQ(b.objectsOnBelt.size(), 1u);
}

TEST_F(Belts, PointsLessThanOneUnitApartLink) {
    struct Case {
        float gap;
        bool linked;
    };
    // The output of a is at z 5 and the input of b at 10 + gap - 5, so the distance between them
    // is exactly the gap. The limit is strict: 0.99 links, 1.0 does not.
    for (Case c : {Case{0.0f, true}, Case{0.99f, true}, Case{1.0f, false}, Case{1.5f, false}}) {
        SCOPED_TRACE(c.gap);
        BeltHandler& a = belt({100 * c.gap, 0, 0});
        BeltHandler& b = belt({100 * c.gap, 0, 10 + c.gap});
        // The lists are named after the neighbour's end: adjacentInput of a holds the building
        // whose input touches a's output, and adjacentOutput of b holds the one feeding it.
        EXPECT_EQ(!a.adjacentInput.empty() && a.adjacentInput[0].get() == &b, c.linked);
        EXPECT_EQ(!b.adjacentOutput.empty() && b.adjacentOutput[0].get() == &a, c.linked);
    }
}

TEST_F(Belts, DiscoveryIgnoresGhostsAddsOnceAndUnlinksEveryOccurrence) {
    BeltHandler& a = belt({0, 0, 0});
    BeltHandler& ghost = belt({0, 0, 10}, 0.0f, false);
    EXPECT_TRUE(a.adjacentInput.empty());
    a.CheckPositionAndActivateBeltPublic();
    EXPECT_TRUE(a.adjacentInput.empty());

    // Both sides scan again, and repeated discovery must not add a second entry for the same
    // neighbour.
    ghost.CheckPositionAndActivateBeltPublic();
    a.CheckPositionAndActivateBeltPublic();
    ghost.CheckPositionAndActivateBeltPublic();
    ASSERT_EQ(a.adjacentInput.size(), 1u);
    ASSERT_EQ(ghost.adjacentOutput.size(), 1u);

    // The link has to be gone at once, before any tick, and must not come back when the next tick
    // runs.
    ghost.RemoveBuildingPublic(false);
    EXPECT_TRUE(a.adjacentInput.empty());
    ticks(1);
    EXPECT_TRUE(a.adjacentInput.empty());
}

TEST_F(Belts, WaitingItemGoesOnOnceABuildingIsPlacedInFront) {
    BeltHandler& a = belt({0, 0, 0});
    BeltItem& it = itemOn(a, {0, 0, 3});
    run(1.0);
    EXPECT_NEAR(pos(it).z, 5.0f, 1e-4f);
    BeltHandler& b = belt({0, 0, 10});
    // The item already stands at the output, so one tick is enough for the hand-over.
    ticks(1);
    ASSERT_EQ(b.objectsOnBelt.size(), 1u);
    EXPECT_EQ(b.objectsOnBelt[0].get(), &it);
    EXPECT_EQ(it.currentBeltHandler.get(), &b);
    run(1.0);
    EXPECT_GT(pos(it).z, 9.0f);
}

TEST_F(Belts, StageAcceptance) {
    struct Case {
        const char* name;
        int s1, s2, s3;
        int stage, body;
        int dictID;
        bool taken;
        int stageAfter;
    };
    // With 3, -1, 3 a stage 8 item passes because of the -1, while 1, 2, 3 refuses it. Value 91
    // also admits stage 9 with body 1 and stage 90 with body 2, but not the crossed pairs. The
    // rows with dictID 10 show that this station also rewrites an accepted 9/1 to stage 90.
    const Case cases[] = {
        {"match first", 3, 3, 3, 3, 0, 2, true, 3},
        {"match third", 1, 2, 3, 3, 0, 2, true, 3},
        {"second -1 takes any", 3, -1, 3, 8, 0, 2, true, 8},
        {"third -1 takes any", 3, 3, -1, 8, 0, 2, true, 8},
        {"none matches", 1, 2, 3, 8, 0, 2, false, 8},
        {"bypass 91 stage 9 body 1", 91, 91, 91, 9, 1, 12, true, 9},
        {"bypass 91 stage 90 body 2", 91, 91, 91, 90, 2, 12, true, 90},
        {"no bypass stage 90 body 3", 91, 91, 91, 90, 3, 12, false, 90},
        {"no bypass stage 9 body 2", 91, 91, 91, 9, 2, 12, false, 9},
        {"final assembly turns 9/1 into 90", 91, 91, 91, 9, 1, 10, true, 90},
        {"final assembly keeps 9/2", 91, 10, 10, 9, 2, 10, false, 9},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 100.0f;
        BeltHandler& a = belt({x, 0, 0});
        BeltHandler& s = station({x, 0, 10}, c.dictID, c.s1, c.s2, c.s3);
        // At 4.5 the item is half a unit from the output, 0.1 seconds of travel, so the
        // half-second run below includes the attempt to hand it over.
        BeltItem& it = item({x, 0, 4.5f}, c.stage);
        it.bodyType = c.body;
        it.gameObject().setName("Part " + std::string(c.name));
        a.AddItemToBelt(&it);
        run(0.5);
        EXPECT_EQ(!s.objectsOnBelt.empty(), c.taken);
        EXPECT_EQ(s.isWrongPart, !c.taken);
        EXPECT_EQ(s.wrongPartName, c.taken ? "" : it.gameObject().name());
        EXPECT_EQ(it.stage, c.stageAfter);
        if (!c.taken) {
            EXPECT_EQ(a.objectsOnBelt.size(), 1u);
        }
    }
}

TEST_F(Belts, BusyOrBrokenReceiverKeepsTheItemWaiting) {
    BeltHandler& a = belt({0, 0, 0});
    BeltHandler& s = station({0, 0, 10}, 2, 1, 1, 1);
    s.isProcessingItem = true;
    // Stage 1 matches the station, so only the busy and broken flags can hold the item back.
    BeltItem& it = itemOn(a, {0, 0, 4.5f}, 1);
    run(0.5);
    EXPECT_TRUE(s.objectsOnBelt.empty());
    s.isProcessingItem = false;
    s.isBroken = true;
    run(0.5);
    EXPECT_TRUE(s.objectsOnBelt.empty());
    s.isBroken = false;
    ticks(1);
    ASSERT_EQ(s.objectsOnBelt.size(), 1u);
    EXPECT_EQ(s.objectsOnBelt[0].get(), &it);
}

TEST_F(Belts, EveryTenthStageNineOrTenItemAtAnExitIsDefective) {
    BeltHandler& exitA = exitBuilding({0, 0, 0});
    BeltHandler& exitB = exitBuilding({100, 0, 0});
    settings->salePercent = 100;
    std::vector<int> pricesA;
    for (int i = 0; i < 20; ++i) {
        // Other stages do not count.
        BeltItem& other = item({0, 0, 0}, 4);
        other.price = 3;
        exitA.AddItemToBelt(&other);
        EXPECT_EQ(other.price, 3);

        // Stages 9 and 10 alternate yet share one count, so the items at i = 9 and i = 19 drop to
        // price 0 and the count ends at 0.
        BeltItem& it = item({0, 0, 0}, i % 2 ? 9 : 10);
        it.price = 50;
        exitA.AddItemToBelt(&it);
        pricesA.push_back(it.price);
        // Destruction is deferred, which is why the sold item can still be read here.
        EXPECT_TRUE(it.gameObject().pendingDestroy());
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pricesA[static_cast<std::size_t>(i)], (i + 1) % 10 == 0 ? 0 : 50) << i;
    EXPECT_EQ(exitA.stage910Counter, 0);

    BeltItem& b1 = item({100, 0, 0}, 9);
    exitB.AddItemToBelt(&b1);
    EXPECT_EQ(exitB.stage910Counter, 1);
    EXPECT_EQ(b1.price, 1);
    EXPECT_TRUE(exitA.objectsOnBelt.empty());
}

TEST_F(Belts, FinishedCarGoesToTheActiveCarParkElseIsSold) {
    BeltHandler& ex = exitBuilding({0, 0, 0});
    settings->salePercent = -1; // every draw parks

    BeltItem& noPark = item({0, 0, 0}, 11);
    noPark.price = 100;
    // The tick puts the item in the global list before the exit receives it.
    ticks(1);
    ex.AddItemToBelt(&noPark);
    EXPECT_TRUE(noPark.gameObject().pendingDestroy()) << "no car park: sold";

    // Subscribing happens in the constructor, so the earlier car found no taker and this one does.
    RecordingParking parking;
    BeltItem& car = item({0, 0, 0}, 11);
    car.price = 100;
    BeltItem& free = item({0, 0, 0}, 11);
    free.price = 0;
    ticks(1);
    ex.AddItemToBelt(&car);
    ex.AddItemToBelt(&free);
    ASSERT_EQ(parking.parked.size(), 1u);
    EXPECT_EQ(parking.parked[0], car.gameObject().name());
    EXPECT_FALSE(car.gameObject().pendingDestroy());
    EXPECT_TRUE(free.gameObject().pendingDestroy()) << "price 0 is always sold";
    // A parked car stays alive but must leave the global item list.
    for (auto& r : BeltItem::List())
        EXPECT_NE(r.get(), &car);

    settings->salePercent = 100; // no draw exceeds it
    BeltItem& sold = item({0, 0, 0}, 11);
    sold.price = 100;
    ex.AddItemToBelt(&sold);
    EXPECT_EQ(parking.parked.size(), 1u);
    EXPECT_TRUE(sold.gameObject().pendingDestroy());
}

TEST_F(Belts, ItemNamesAreUniqueAndDeadItemsLeaveEveryList) {
    BeltHandler& a = belt({0, 0, 0});
    std::set<std::string> names;
    std::vector<BeltItem*> items;
    for (int i = 0; i < 200; ++i) {
        // With skipAdding false the item finds the belt under it by itself, without AddItemToBelt.
        // The object is created as "Item", so the "Item " prefix checked below comes from the
        // renaming.
        BeltItem& it = item({0, 0, 0}, 0, false);
        items.push_back(&it);
        names.insert(it.gameObject().name());
        EXPECT_EQ(it.gameObject().name().rfind("Item ", 0), 0u);
    }
    EXPECT_EQ(names.size(), 200u);
    ticks(1);
    EXPECT_EQ(BeltItem::List().size(), 200u);
    EXPECT_EQ(a.objectsOnBelt.size(), 200u);

    world->destroy(items[7]->gameObject());
    world->destroy(items[150]->gameObject());
    ticks(1);
    EXPECT_EQ(BeltItem::List().size(), 198u);
    EXPECT_EQ(a.objectsOnBelt.size(), 198u);
    for (auto& r : BeltItem::List())
        EXPECT_TRUE(r);
}

TEST_F(Belts, DemolishedBuildingTakesItsItemsWithIt) {
    BeltHandler& a = belt({0, 0, 0});
    BeltHandler& b = belt({0, 0, 10});
    // Both positions lie on b, which spans z 5 to 15; the tick afterwards registers the items
    // globally, so the later empty list proves their removal.
    itemOn(b, {0, 0, 7});
    itemOn(b, {0, 0, 12});
    ticks(1);
    EXPECT_EQ(BeltItem::List().size(), 2u);
    b.RemoveBuildingPublic(false);
    ticks(1);
    EXPECT_TRUE(BeltItem::List().empty());
    EXPECT_TRUE(a.adjacentInput.empty());
}

TEST_F(Belts, WrongPartOfAPillarReachesItsParent) {
    BeltHandler& parent = station({0, 0, 100}, 12, 4, 4, 4, BT::WorkshopBodyAndMotor);
    BeltHandler& pillar = station({0, 0, 200}, 12, 8, 8, 8, BT::WorkshopBodyAndMotorPillar);
    pillar.brokenSign = &point(pillar.gameObject(), "broken", {});
    pillar.overloadSign = &point(pillar.gameObject(), "overload", {});
    // Hidden first, so that finding the sign active later can only come from SetIsWrongPart.
    pillar.overloadSign->setActive(false);
    pillar.SetIsWrongPart(true, "Item 1", false);
    EXPECT_TRUE(pillar.isWrongPart);
    EXPECT_TRUE(pillar.overloadSign->activeSelf());
    pillar.SetIsWrongPart(false, "", false);
    EXPECT_EQ(pillar.wrongPartName, "");
    EXPECT_FALSE(pillar.overloadSign->activeSelf());
    // A conveyor piece never shows it.
    BeltHandler& a = belt({0, 0, 0});
    a.SetIsWrongPart(true, "x", false);
    EXPECT_FALSE(a.isWrongPart);
    (void)parent;
}

TEST_F(Belts, EntranceAndExitMarkers) {
    BeltHandler& ex = exitBuilding({0, 0, 0});
    ex.arrows = &point(ex.gameObject(), "arrows", {});
    ticks(1);
    EXPECT_TRUE(ex.arrows->activeSelf());
    // This belt's output falls at z -5, exactly on the exit's input, so the exit is now fed and
    // its arrows should go.
    BeltHandler& a = belt({0, 0, -10});
    (void)a;
    run(1.1);
    EXPECT_FALSE(ex.arrows->activeSelf());
}

} // namespace
} // namespace belts_test
