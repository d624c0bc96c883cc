/*
 * Builds a small test floor in code: twelve belt sprites on a circle of radius 30, three cars that
 * drive round it, a label in the middle and an object that logs taps. The building sits in a
 * callback that is registered under two scene names, so both names give the same floor. Once
 * built, the cars move themselves from their own phase, and the tap logger reads the pointer
 * through the camera controller it was given.
 */
#include "app/demo_scene.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/math/angles.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/world_visuals.hpp"

#include <cmath>

namespace app {

namespace {

// Drives a car round a loop of belts.
class DemoMover : public engine::Component {
public:
    float radius = 30.0f;
    float speed = 0.5f; // turns per ten seconds
    float phase = 0.0f;

protected:
    void update() override {
        // 0.2 * pi is a tenth of a full turn in radians: at speed 0.5 the phase grows by about
        // 0.314 a second, one lap in 20 seconds.
        phase += world().time().deltaTime * speed * 0.2f * glm::pi<float>();
        glm::vec3 p{std::cos(phase) * radius, 0.0f, std::sin(phase) * radius};
        transform().setPosition(p);
        // The direction of travel along the circle, already of length 1: at phase 0 the car stands
        // at (30, 0, 0) and faces (0, 0, 1).
        glm::vec3 heading{-std::sin(phase), 0.0f, std::cos(phase)};
        transform().setRotation(engine::lookRotation(heading));
    }
};

// Logs each tap on the floor, so scripts can check that taps arrive.
class DemoTapLogger : public engine::Component {
protected:
    void update() override {
        auto& pointer = engine::Input::instance().pointer();
        if (!pointer.releasedThisTick() || !camera_) return;
        glm::vec2 w = camera_->screenToWorld(pointer.position());
        engine::logInfo("Demo tap at world {:.1f} {:.1f}", w.x, w.y);
    }

public:
    engine::Ref<engine::TouchCameraController> camera_;
};

void buildDemo(engine::World& world) {
    auto& cam = world.createObject("Main Camera");
    auto& controller = cam.addComponent<engine::TouchCameraController>();
    controller.setViewHeight(130.0f);

    for (int i = 0; i < 12; ++i) {
        auto& belt = world.createObject("Belt " + std::to_string(i));
        float a = glm::two_pi<float>() * static_cast<float>(i) / 12.0f;
        belt.transform().setPosition({std::cos(a) * 30.0f, 0.0f, std::sin(a) * 30.0f});
        belt.transform().setRotation(engine::lookRotation({-std::sin(a), 0.0f, std::cos(a)}));
        auto& s = belt.addComponent<engine::SpriteRenderer>();
        s.sprite = "Demo/Belt";
        s.size = {10.0f, 10.0f};
    }
    const engine::Rgba paints[] = {{220, 60, 50, 255}, {60, 120, 220, 255}, {250, 200, 40, 255}};
    for (int i = 0; i < 3; ++i) {
        auto& car = world.createObject("Car " + std::to_string(i));
        auto& mover = car.addComponent<DemoMover>();
        // Spreads the cars a third of a lap apart.
        mover.phase = glm::two_pi<float>() * static_cast<float>(i) / 3.0f;
        auto& s = car.addComponent<engine::SpriteRenderer>();
        s.sprite = "Demo/Car";
        s.size = {5.0f, 10.0f};
        // The car's number is the index, so the loop count and the paint list must change
        // together.
        s.tint = paints[i];
        s.sortingOrder = 1;
    }
    auto& label = world.createObject("Label");
    label.transform().setPosition({0.0f, 0.0f, 0.0f});
    auto& text = label.addComponent<engine::WorldText>();
    text.text = "Car Factory";
    text.size = 6.0f;
    world.createObject("Tap Logger").addComponent<DemoTapLogger>().camera_ =
        controller.ref<engine::TouchCameraController>();
}

} // namespace

void registerDemoScene(engine::World& world) {
    for (const char* name : {"Factory2", "Factory3"})
        world.scenes().registerScene(name, [&world](engine::Scene&) { buildDemo(world); });
}

} // namespace app
