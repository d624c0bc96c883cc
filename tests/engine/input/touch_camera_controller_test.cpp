#include "engine/input/touch_camera_controller.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kEps = 1e-3f;

#define EXPECT_VEC2_NEAR(a, b)                                                                               \
    do {                                                                                                     \
        const glm::vec2 a_ = (a), b_ = (b);                                                                  \
        EXPECT_NEAR(a_.x, b_.x, kEps);                                                                       \
        EXPECT_NEAR(a_.y, b_.y, kEps);                                                                       \
    } while (0)

// Reads the camera's drag flag in its every-frame hook; created before the camera, so it runs first.
class DragReader : public Component {
public:
    Ref<TouchCameraController> camera;
    std::vector<bool> seen;
    void update() override { seen.push_back(camera && camera->isDragging()); }
};

// 1000 x 2000 pixels showing 100 units top to bottom: 20 pixels a unit, centred on the origin.
class TouchCameraTest : public ::testing::Test {
protected:
    TouchCameraTest() {
        Input::reset();
        in.setScreenSize(1000, 2000);
        Input::install(world);
        reader = &world.createObject("Reader").addComponent<DragReader>();
        cam = &world.createObject("Main Camera").addComponent<TouchCameraController>();
        reader->camera = cam->ref<TouchCameraController>();
        cam->setLimits({-1000, -1000}, {1000, 1000}, 10, 400);
        cam->setViewHeight(100);
        world.tick(); // first-frame hooks out of the way
        reader->seen.clear();
    }
    ~TouchCameraTest() override { Input::reset(); }

    // Moves the pointer to p in one tick.
    void moveTo(glm::vec2 p) {
        in.pointerMove(p.x, p.y);
        world.tick();
    }

    Input& in = Input::instance();
    World world;
    DragReader* reader = nullptr;
    TouchCameraController* cam = nullptr;
};

TEST_F(TouchCameraTest, ViewMapsXRightAndZUpTheScreen) {
    cam->setCentre({30, -40});
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 20.0f);
    EXPECT_VEC2_NEAR(cam->worldToScreen(glm::vec2(30, -40)), glm::vec2(500, 1000));
    EXPECT_VEC2_NEAR(cam->worldToScreen(glm::vec3(31, 99, -39)), glm::vec2(520, 980));
    for (glm::vec2 s : {glm::vec2(0, 0), glm::vec2(1000, 2000), glm::vec2(123.5f, 1777)})
        EXPECT_VEC2_NEAR(cam->worldToScreen(cam->screenToWorld(s)), s);
}

TEST_F(TouchCameraTest, APressBecomesADragOnlyPastTheThreshold) {
    struct Case {
        float travel; // pixels, along a diagonal
        bool drags;
    };
    for (const Case c :
         {Case{0, false}, Case{6, false}, Case{10, false}, Case{10.5f, true}, Case{80, true}}) {
        SCOPED_TRACE(c.travel);
        cam->setCentre({0, 0});
        reader->seen.clear();
        const glm::vec2 start{400, 900};
        const glm::vec2 end = start + glm::vec2(c.travel, c.travel) / std::sqrt(2.0f);
        in.pointerDown(start.x, start.y);
        world.tick();
        moveTo(end);
        moveTo(end);
        in.pointerUp(end.x, end.y);
        world.tick(); // release tick
        world.tick(); // after it
        if (c.drags) {
            // The reader runs before the camera's hooks and still sees the drag on the release tick.
            EXPECT_EQ(reader->seen, (std::vector<bool>{false, true, true, true, false}));
            EXPECT_NE(cam->centre(), glm::vec2(0, 0));
        } else {
            EXPECT_EQ(reader->seen, (std::vector<bool>(5, false)));
            EXPECT_EQ(cam->centre(), glm::vec2(0, 0)); // a tap never pans
        }
    }
}

TEST_F(TouchCameraTest, PanKeepsTheGrabbedWorldPointUnderThePointer) {
    cam->setCentre({12, -7});
    const glm::vec2 press{300, 1500};
    in.pointerDown(press.x, press.y);
    world.tick();
    const glm::vec2 grabbed = cam->screenToWorld(press);
    moveTo({305, 1498}); // still within the tap threshold
    EXPECT_EQ(cam->centre(), glm::vec2(12, -7));
    // Past it, the view catches up with the whole travel from the press point.
    for (glm::vec2 p : {glm::vec2(420, 1300), glm::vec2(900, 100), glm::vec2(50, 1990)}) {
        moveTo(p);
        EXPECT_VEC2_NEAR(cam->screenToWorld(p), grabbed);
    }
    // A wheel zoom mid-drag is about the pointer, so the point stays put through it too.
    in.wheel(3);
    moveTo({600, 700});
    EXPECT_LT(cam->viewHeight(), 100.0f);
    EXPECT_VEC2_NEAR(cam->screenToWorld({600, 700}), grabbed);
    in.pointerUp(600, 700);
    world.tick();
    EXPECT_VEC2_NEAR(cam->screenToWorld({600, 700}), grabbed);
}

TEST_F(TouchCameraTest, PanStopsAtTheCentreLimits) {
    cam->setLimits({-5, -5}, {5, 5}, 10, 400);
    in.pointerDown(500, 1000);
    world.tick();
    moveTo({0, 2000}); // drags the view 25 units left and 50 down: the centre goes right and up
    EXPECT_EQ(cam->centre(), glm::vec2(5, 5));
    moveTo({490, 1000}); // back the other way responds at once
    EXPECT_VEC2_NEAR(cam->centre(), glm::vec2(-5, -5));
}

TEST_F(TouchCameraTest, WheelZoomsAboutThePointerWithinTheLimits) {
    struct Case {
        float wheel;
        float height;
    };
    for (const Case c : {Case{1, 100 / 1.1f}, Case{-2, 100 * 1.21f}, Case{100, 10}, Case{-100, 400}}) {
        SCOPED_TRACE(c.wheel);
        cam->setCentre({0, 0});
        cam->setViewHeight(100);
        moveTo({800, 300});
        const glm::vec2 under = cam->screenToWorld({800, 300});
        in.wheel(c.wheel);
        world.tick();
        EXPECT_NEAR(cam->viewHeight(), c.height, 1e-3f);
        EXPECT_VEC2_NEAR(cam->screenToWorld({800, 300}), under);
    }
}

TEST_F(TouchCameraTest, PinchZoomsAboutTheFingersAndIsNeverATap) {
    // The app maps the first finger to the pointer as well.
    in.pointerDown(400, 1000);
    in.touchDown(1, 400, 1000);
    in.touchDown(2, 600, 1000);
    world.tick();
    const glm::vec2 mid = cam->screenToWorld({500, 1000});
    in.pointerMove(300, 1000);
    in.touchMove(1, 300, 1000);
    in.touchMove(2, 700, 1000); // fingers twice as far apart
    world.tick();
    EXPECT_NEAR(cam->viewHeight(), 50.0f, kEps);
    EXPECT_VEC2_NEAR(cam->screenToWorld({500, 1000}), mid);
    EXPECT_TRUE(cam->isDragging());

    in.pointerMove(-1000, 1000);
    in.touchMove(1, -1000, 1000);
    in.touchMove(2, 2000, 1000); // far past the closest zoom
    world.tick();
    EXPECT_FLOAT_EQ(cam->viewHeight(), 10.0f);

    // Lifting one finger ends the pinch without a jump; the drag lasts until the pointer is released.
    in.touchUp(2, 2000, 1000);
    world.tick();
    const glm::vec2 centre = cam->centre();
    world.tick();
    EXPECT_EQ(cam->centre(), centre);
    EXPECT_TRUE(cam->isDragging());
    in.touchUp(1, -1000, 1000);
    in.pointerUp(-1000, 1000);
    world.tick();
    EXPECT_TRUE(cam->isDragging());
    world.tick();
    EXPECT_FALSE(cam->isDragging());
}

TEST_F(TouchCameraTest, FollowClosesOnTheTargetByFactorTimesStep) {
    GameObject& car = world.createObject("Car");
    car.transform().setPosition({100, 3, 40});
    cam->followTarget = car.ref();
    cam->followFactor = 15; // a quarter of the way each 1/60 s tick
    world.tick();
    EXPECT_VEC2_NEAR(cam->centre(), glm::vec2(25, 10));
    for (int i = 0; i < 60; ++i)
        world.tick();
    EXPECT_VEC2_NEAR(cam->centre(), glm::vec2(100, 40));

    cam->followFactor = 0;
    car.transform().setPosition({0, 0, 0});
    world.tick();
    EXPECT_VEC2_NEAR(cam->centre(), glm::vec2(100, 40));

    cam->followFactor = 1000; // more than a whole step never overshoots
    world.tick();
    EXPECT_VEC2_NEAR(cam->centre(), glm::vec2(0, 0));

    world.destroy(car);
    world.tick();
    world.tick(); // a destroyed target leaves the camera where it is
    EXPECT_VEC2_NEAR(cam->centre(), glm::vec2(0, 0));
}

TEST_F(TouchCameraTest, FollowWaitsWhileThePlayerDrags) {
    GameObject& car = world.createObject("Car");
    car.transform().setPosition({100, 0, 0});
    cam->followTarget = car.ref();
    cam->followFactor = 15;
    in.pointerDown(500, 1000);
    world.tick();
    moveTo({400, 1000});
    const glm::vec2 dragged = cam->centre();
    world.tick();
    EXPECT_EQ(cam->centre(), dragged);
    in.pointerUp(400, 1000);
    world.tick();
    world.tick();
    EXPECT_GT(cam->centre().x, dragged.x);
}

TEST_F(TouchCameraTest, BlockedInputNeitherPansNorZooms) {
    engine::GameObject& window = world.createObject("Window");
    cam->blockInput(window);
    in.pointerDown(500, 1000);
    world.tick();
    moveTo({200, 400});
    in.wheel(5);
    in.touchDown(1, 100, 100);
    in.touchDown(2, 200, 200);
    world.tick();
    in.touchMove(2, 900, 900);
    world.tick();
    EXPECT_EQ(cam->centre(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(cam->viewHeight(), 100.0f);
    EXPECT_FALSE(cam->isDragging());

    // A press that began under the block stays ignored after it lifts.
    cam->releaseInput(window);
    in.touchUp(1, 100, 100);
    in.touchUp(2, 900, 900);
    moveTo({100, 100});
    EXPECT_EQ(cam->centre(), glm::vec2(0, 0));
    in.pointerUp(100, 100);
    world.tick();

    // A block arriving mid-drag stops the pan; the press still counts as a drag until released.
    in.pointerDown(500, 1000);
    world.tick();
    moveTo({400, 1000});
    const glm::vec2 dragged = cam->centre();
    cam->blockInput(window);
    moveTo({100, 1000});
    EXPECT_EQ(cam->centre(), dragged);
    EXPECT_TRUE(cam->isDragging());
    in.pointerUp(100, 1000);
    world.tick();
    world.tick();
    EXPECT_FALSE(cam->isDragging());
}

TEST_F(TouchCameraTest, TheInputBlockIsHeldPerOwner) {
    engine::GameObject& staff = world.createObject("Staff window");
    engine::GameObject* store = &world.createObject("Store window");
    cam->blockInput(staff);
    cam->blockInput(*store);
    cam->blockInput(staff); // once per owner
    cam->releaseInput(staff);
    EXPECT_TRUE(cam->isInputBlocked()) << "the store still blocks";
    EXPECT_FALSE(cam->isInputBlockedBy(staff));
    // A destroyed owner's block ends with it.
    world.destroy(*store);
    world.tick();
    EXPECT_FALSE(cam->isInputBlocked());
    cam->releaseInput(staff); // releasing what is not held does nothing
    in.pointerDown(500, 1000);
    world.tick();
    moveTo({200, 1000});
    EXPECT_NE(cam->centre(), glm::vec2(0, 0)) << "the camera pans again";
    in.pointerUp(200, 1000);
    world.tick();
}

TEST_F(TouchCameraTest, DisabledControllerIgnoresGesturesAndDropsItsDrag) {
    in.pointerDown(500, 1000);
    world.tick();
    moveTo({400, 1000});
    ASSERT_TRUE(cam->isDragging());
    cam->setEnabled(false);
    EXPECT_FALSE(cam->isDragging());
    const glm::vec2 centre = cam->centre();
    moveTo({100, 1000});
    in.wheel(4);
    world.tick();
    EXPECT_EQ(cam->centre(), centre);
    EXPECT_FLOAT_EQ(cam->viewHeight(), 100.0f);
}

// The screen corners of a world rectangle lie on the screen.
::testing::AssertionResult inView(const TouchCameraController& cam, glm::vec2 lo, glm::vec2 hi) {
    const glm::vec2 screen = cam.screenSize();
    for (glm::vec2 corner : {lo, hi, glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y)}) {
        const glm::vec2 p = cam.worldToScreen(corner);
        if (p.x < -kEps || p.y < -kEps || p.x > screen.x + kEps || p.y > screen.y + kEps)
            return ::testing::AssertionFailure()
                   << "(" << corner.x << ", " << corner.y << ") is drawn at (" << p.x << ", " << p.y << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TouchCameraTest, FullyZoomedOutAViewAreaIsShownWholeOnAScreenOfAnyShape) {
    const glm::vec2 lo{-50, -20}, hi{150, 80}; // 200 x 100
    struct Case {
        const char* shape;
        glm::vec2 screen;
        float limit; // view height
    };
    for (const Case& c : {Case{"portrait", {1000, 2000}, 400}, Case{"square", {1000, 1000}, 200},
                          Case{"landscape", {2000, 1000}, 100}, Case{"wide", {4000, 1000}, 100}}) {
        SCOPED_TRACE(c.shape);
        in.setScreenSize(c.screen.x, c.screen.y);
        cam->setViewArea(lo, hi, 10);
        cam->setViewHeight(20);
        // Out about a corner of the screen: the view slides back over the area.
        moveTo({c.screen.x - 1, 1});
        in.wheel(-100);
        world.tick();
        EXPECT_FLOAT_EQ(cam->maxViewHeight(), c.limit);
        EXPECT_FLOAT_EQ(cam->viewHeight(), c.limit);
        EXPECT_TRUE(inView(*cam, lo, hi));
    }
}

TEST_F(TouchCameraTest, AViewAreaKeepsAZoomedViewOnItAndFollowsAResize) {
    const glm::vec2 lo{-50, -20}, hi{150, 80};
    cam->setViewArea(lo, hi, 10);
    cam->setViewHeight(150); // 75 x 150 units on the 1000 x 2000 screen
    for (glm::vec2 far : {glm::vec2(-1000, -1000), glm::vec2(1000, 1000)}) {
        cam->setCentre(far);
        // Along x the view is narrower than the area and stays inside it; along z it is taller
        // and keeps all of it in sight.
        const glm::vec2 c = cam->centre();
        EXPECT_NEAR(std::abs(c.x - (far.x < 0 ? lo.x : hi.x)), 37.5f, kEps);
        EXPECT_NEAR(std::abs(c.y - (far.y < 0 ? hi.y : lo.y)), 75.0f, kEps);
    }
    // Fully out on the portrait screen, then the window turns landscape: the limit follows.
    cam->setViewHeight(1000);
    EXPECT_FLOAT_EQ(cam->viewHeight(), 400.0f);
    in.setScreenSize(2000, 1000);
    world.tick();
    EXPECT_FLOAT_EQ(cam->viewHeight(), 100.0f);
    EXPECT_TRUE(inView(*cam, lo, hi));
    // Limits of setLimits end the area.
    cam->setLimits({-5, -5}, {5, 5}, 10, 600);
    cam->setViewHeight(1000);
    EXPECT_FLOAT_EQ(cam->viewHeight(), 600.0f);
    EXPECT_EQ(cam->centre(), glm::vec2(5, 5));
}

TEST_F(TouchCameraTest, LimitsAreSanitisedAndApplied) {
    cam->setCentre({50, 50});
    cam->setLimits({20, 30}, {-20, -30}, 300, 200); // ends swapped
    EXPECT_EQ(cam->centreMin(), glm::vec2(-20, -30));
    EXPECT_EQ(cam->centreMax(), glm::vec2(20, 30));
    EXPECT_FLOAT_EQ(cam->minViewHeight(), 200.0f);
    EXPECT_FLOAT_EQ(cam->viewHeight(), 200.0f);
    EXPECT_EQ(cam->centre(), glm::vec2(20, 30));

    cam->setLimits({0, 0}, {NAN, 1}, 1, 2); // refused whole
    EXPECT_EQ(cam->centreMax(), glm::vec2(20, 30));
    cam->setViewArea({0, 0}, {1, NAN}, 1);
    EXPECT_EQ(cam->centreMax(), glm::vec2(20, 30));
    cam->setCentre({NAN, 0});
    cam->setViewHeight(NAN);
    EXPECT_EQ(cam->centre(), glm::vec2(20, 30));
    EXPECT_FLOAT_EQ(cam->viewHeight(), 200.0f);
    cam->setViewHeight(-5);
    EXPECT_FLOAT_EQ(cam->viewHeight(), 200.0f);
}

} // namespace
