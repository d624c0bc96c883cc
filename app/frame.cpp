/*
 * Draws the world and finds objects on the screen, both through the view that sceneCamera takes
 * from the touch controller. A point found by locateObject matches the drawn picture only while
 * the input's screen size equals the renderer's output size.
 */
#include "app/frame.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/world_visuals.hpp"
#include "engine/ui/draw.hpp"

namespace app {

namespace {

constexpr engine::Rgba kFloorColour{46, 52, 64, 255};

} // namespace

engine::TopDownCamera sceneCamera(engine::World& world, glm::vec2 screen) {
    // With no active controller the camera keeps its default centre and height; only the screen
    // size is set.
    engine::TopDownCamera cam;
    cam.screenSize = screen;
    // A disabled controller still owns the view: mass delete switches it off while a pick is held.
    for (auto* c : world.findObjectsOfType<engine::TouchCameraController>(true))
        if (c->gameObject().activeInHierarchy()) {
            cam.centre = c->centre();
            cam.viewHeight = c->viewHeight();
            break;
        }
    return cam;
}

void drawFrame(engine::Renderer& renderer, engine::World& world) {
    renderer.beginFrame(kFloorColour);
    engine::drawWorld(renderer, sceneCamera(world, glm::vec2(renderer.outputSize())), world);
    engine::drawUi(renderer, world);
}

std::optional<glm::vec2> locateObject(engine::World& world, const std::string& path) {
    if (auto onUi = engine::locateUi(world, path)) return onUi;
    size_t slash = path.find('/');
    // "Floor/Belts/Belt 1" looks up the root "Floor", then its child path "Belts/Belt 1". Without
    // a slash the whole path is the root's name.
    engine::GameObject* root = world.find(path.substr(0, slash));
    if (root && slash != std::string::npos) root = root->findChild(path.substr(slash + 1));
    if (!root || !root->activeInHierarchy()) return std::nullopt;
    return sceneCamera(world, engine::Input::instance().screenSize())
        .worldToScreen(root->transform().position());
}

} // namespace app
