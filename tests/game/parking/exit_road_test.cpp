// The exit road's barrier, its paying and closing zones, and the despawn zone at its end.
#include "parking_fixture.hpp"

#include "engine/core/world.hpp"

#include <glm/geometric.hpp>

using namespace parking_test;

namespace {

class ExitRoadTest : public ParkingFixture {
protected:
    void SetUp() override {
        ParkingFixture::SetUp();
        ParkPlan p;
        p.dimension = 2;
        p.obstacles = false;
        startPark(p);
        auto& post = world->createObject("Barrier");
        arm = &world->createObject("Arm", &post);
        barrier = &post.addComponent<BarrierController>();
        barrier->barrier = arm->ref();
    }

    float armAngle() const {
        const float y = arm->transform().localEulerAngles().y;
        return y > 180.0f ? y - 360.0f : y;
    }
    // A zone of the exit road at x, triggering on what moves into it.
    ExitZoneController& gateZone(float x, bool open, bool close) {
        auto& z = world->createObject(open ? "Pay Zone" : "Close Zone");
        z.transform().setPosition({x, 0.0f, -300.0f});
        auto& box = z.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {2.0f, 3.0f, 6.0f};
        box.centre = {0.0f, 1.5f, 0.0f};
        auto& zone = z.addComponent<ExitZoneController>();
        zone.open = open;
        zone.close = close;
        zone.barrier = barrier;
        return zone;
    }
    // A car that drives along +X at 30 units a second from x, on the road of the zones.
    engine::GameObject& carDriving(float x, int price) {
        engine::GameObject& car = makeCar(price);
        car.transform().setPosition({x, 0.2f, -300.0f});
        car.getComponent<engine::BoxCollider>()->setEnabled(true);
        world->tick();
        return car;
    }
    void drive(engine::GameObject& car, double seconds) {
        engine::Ref<engine::GameObject> ref(&car);
        for (int i = 0; i < static_cast<int>(seconds * 60.0) && ref; ++i) {
            car.transform().translate({30.0f * engine::Time::kFixedStep, 0.0f, 0.0f});
            world->tick();
        }
    }

    engine::GameObject* arm = nullptr;
    BarrierController* barrier = nullptr;
};

TEST_F(ExitRoadTest, TheBarrierSwingsAQuarterInAQuarterSecondAndACloseIsDroppedWhileItSwings) {
    barrier->OpenCloseBarrierPublic(true);
    EXPECT_NEAR(armAngle(), 6.0f, 1e-3f) << "the first step runs at once";
    run(0.25);
    EXPECT_FLOAT_EQ(barrier->angle(), 90.0f);
    EXPECT_NEAR(armAngle(), 90.0f, 1e-3f);
    run(0.1);
    EXPECT_FALSE(barrier->currentCorutine.running());

    // Closing, then opened again halfway: it turns back.
    barrier->OpenCloseBarrierPublic(false);
    run(0.1);
    const float halfway = barrier->angle();
    EXPECT_LT(halfway, 60.0f);
    barrier->OpenCloseBarrierPublic(true);
    world->tick();
    EXPECT_GT(barrier->angle(), halfway);
    run(0.3);
    EXPECT_FLOAT_EQ(barrier->angle(), 90.0f);

    // A close during a close, or during an opening, is dropped.
    barrier->OpenCloseBarrierPublic(false);
    run(0.05);
    barrier->OpenCloseBarrierPublic(true);
    world->tick();
    barrier->OpenCloseBarrierPublic(false);
    run(0.5);
    EXPECT_FLOAT_EQ(barrier->angle(), 90.0f) << "the opening swing left it open";
}

TEST_F(ExitRoadTest, ALongFrameStopsTheBarrierAtItsEndInsteadOfTurningItRound) {
    world->time().timeScale = 40.0f; // a step of two thirds of a second
    barrier->OpenCloseBarrierPublic(true);
    world->tick();
    EXPECT_FLOAT_EQ(barrier->angle(), 90.0f);
    run(0.5);
    barrier->OpenCloseBarrierPublic(false);
    EXPECT_FLOAT_EQ(barrier->angle(), 0.0f);
    EXPECT_NEAR(armAngle(), 0.0f, 1e-3f);
    run(0.5);
    EXPECT_FLOAT_EQ(barrier->angle(), 0.0f);
}

TEST_F(ExitRoadTest, TheOpeningZonePaysACarOnceAsIncomeAndTheClosingZoneLowersTheBarrier) {
    setVar("money", 1000);
    player->UpdateVariables();
    ExitZoneController& pay = gateZone(-290.0f, true, false);
    ExitZoneController& second = gateZone(-280.0f, true, false);
    gateZone(-270.0f, false, true);
    const std::int64_t paid = player->updateProfit(250);
    ASSERT_GT(paid, 250) << "the manager's share";
    engine::GameObject& car = carDriving(-296.0f, 250);
    drive(car, 0.2);
    EXPECT_EQ(player->money, 1000 + paid);
    EXPECT_EQ(car.getComponent<BeltItem>()->price, 0);
    const auto coins = labels(false);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]->value, paid);
    EXPECT_EQ(coins[0]->gameObject().parent(), &pay.gameObject());
    EXPECT_TRUE(barrier->currentCorutine.running());
    // The next opening zone opens the barrier again and pays nothing more.
    drive(car, 0.35);
    EXPECT_EQ(player->money, 1000 + paid);
    EXPECT_EQ(labels(false).size(), 1u);
    (void)second;
    // The closing zone, once the barrier has finished its swing.
    run(0.3);
    EXPECT_FLOAT_EQ(barrier->angle(), 90.0f);
    drive(car, 0.4);
    run(0.4);
    EXPECT_FLOAT_EQ(barrier->angle(), 0.0f);

    // A car whose price the crashes took opens the barrier and is paid nothing.
    engine::GameObject& wreck = carDriving(-296.0f, 0);
    drive(wreck, 0.3);
    EXPECT_TRUE(barrier->currentCorutine.running() || barrier->angle() == 90.0f);
    EXPECT_EQ(player->money, 1000 + paid);
}

TEST_F(ExitRoadTest, TheDespawnZoneDestroysWhatEntersIt) {
    auto& end = world->createObject("Despawn Zone");
    end.transform().setPosition({-290.0f, 0.0f, -300.0f});
    auto& box = end.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {2.0f, 3.0f, 6.0f};
    end.addComponent<DestroyOnCollide>();
    engine::GameObject& car = carDriving(-296.0f, 90);
    engine::Ref<engine::GameObject> ref(&car);
    drive(car, 0.5);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(end.alive());
}

} // namespace
