// What the player sees of the first factory's floor, through the real start-up: the zoom-out limit on
// windows of every shape, and the wheel over the build menu.
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/input/touch_camera_controller.hpp"
#include "engine/render/world_visuals.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/draw.hpp"
#include "game/gui/construction_window.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_controller.hpp"

#include <glm/common.hpp>

#include <cmath>

#include <string>
#include <vector>

namespace {

struct Rect {
    std::string what;
    glm::vec2 lo, hi;
};

class ViewTest : public cftest::GameStartFixture {
protected:
    ViewTest() : GameStartFixture(tempDataDir("carfactory-view")) {}

    // Starts the game and closes the two popups a new factory opens, as the player does.
    void startAndClosePopups() {
        ASSERT_TRUE(startGame());
        for (PopupController* p : world->findObjectsOfType<PopupController>())
            p->Hide();
        run(2.0);
    }

    engine::TouchCameraController& camera() { return *floor().touchCamera.get(); }

    // Every tile (floor, entrances, exit) and every picture of the shown car park (its grid, roads,
    // barrier and booth), as world rectangles (x, z).
    std::vector<Rect> floorPieces() {
        std::vector<Rect> out;
        for (CellSnapper* tile : world->findObjectsOfType<CellSnapper>(true)) {
            const glm::vec3 p = tile->transform().position();
            out.push_back({tile->gameObject().name(), {p.x - 5, p.z - 5}, {p.x + 5, p.z + 5}});
        }
        for (const engine::SpriteRenderer* s :
             floor().parking3->getComponentsInChildren<engine::SpriteRenderer>()) {
            const engine::Transform& t = s->transform();
            const glm::vec3 p = t.transformPoint({s->offset.x, 0.0f, s->offset.y});
            const glm::vec3 scale = glm::abs(t.lossyScale());
            glm::vec2 half = glm::vec2(s->size.x * scale.x, s->size.y * scale.z) * 0.5f;
            // Quarter turns swap the picture's sides.
            if (std::abs(std::abs(t.forward().x) - 1.0f) < 1e-3f) half = {half.y, half.x};
            out.push_back({s->gameObject().name(), glm::vec2(p.x, p.z) - half, glm::vec2(p.x, p.z) + half});
        }
        return out;
    }

    // The pieces the view leaves out, partly or wholly.
    std::vector<std::string> outOfView() {
        std::vector<std::string> out;
        const glm::vec2 screen = camera().screenSize();
        for (const Rect& r : floorPieces()) {
            const glm::vec2 a = camera().worldToScreen(r.lo), b = camera().worldToScreen(r.hi);
            const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
            if (lo.x < 0 || lo.y < 0 || hi.x > screen.x || hi.y > screen.y) out.push_back(r.what);
        }
        return out;
    }
};

TEST_F(ViewTest, FullyZoomedOutTheWholeFloorAndItsCarParksFitAWindowOfAnyShape) {
    startAndClosePopups();
    ASSERT_GT(floorPieces().size(), 14u * 13u + 3 + 1 + 100) << "tiles, entrances, the exit, the car park";
    struct Case {
        const char* window;
        glm::vec2 screen;
    };
    for (const Case& c : {Case{"540 x 960", {540, 960}}, Case{"1080 x 1920", {1080, 1920}},
                          Case{"a landscape window", {1280, 720}}}) {
        SCOPED_TRACE(c.window);
        engine::Input::instance().setScreenSize(c.screen.x, c.screen.y);
        // Out with the wheel over the floor's middle, clear of the HUD.
        const glm::vec2 at = camera().worldToScreen(cftest::tileCentre(4, 6));
        engine::Input::instance().pointerMove(at.x, at.y);
        engine::Input::instance().wheel(-60);
        run(0.1);
        EXPECT_FLOAT_EQ(camera().viewHeight(), camera().maxViewHeight());
        EXPECT_EQ(outOfView(), std::vector<std::string>{});
        // The limit is what it takes: a floor that shows whole at a closer zoom would waste the screen.
        camera().setViewHeight(camera().maxViewHeight() * 0.9f);
        EXPECT_FALSE(outOfView().empty());
    }
}

TEST_F(ViewTest, TheWheelOverTheBuildMenuScrollsItsListAndLeavesTheFloorAlone) {
    startAndClosePopups();
    G::O->mainGUI->onConstructionClick();
    run(1.0);
    auto* menu = world->findObjectOfType<ConstructionWindow>();
    ASSERT_NE(menu, nullptr);
    engine::RectTransform* list = menu->scrollObject->content.get();
    const float top = list->anchoredPosition().y;
    const float height = camera().viewHeight();
    const glm::vec2 centre = camera().centre();
    auto at = engine::locateUi(*world, "FactoryUI/Popups/LayoutCenter/Construction/Scroll");
    ASSERT_TRUE(at);
    engine::Input::instance().pointerMove(at->x, at->y);
    engine::Input::instance().wheel(-3); // toward the player: further down the list
    run(0.1);
    EXPECT_NEAR(list->anchoredPosition().y, top + 3 * menu->scrollObject->scrollSensitivity, 1e-3);
    EXPECT_GE(menu->scrollObject->scrollSensitivity, 50.0f) << "a step moves the list visibly";
    EXPECT_FLOAT_EQ(camera().viewHeight(), height);
    EXPECT_EQ(camera().centre(), centre);
    engine::Input::instance().wheel(3);
    run(0.1);
    EXPECT_NEAR(list->anchoredPosition().y, top, 1e-3);
}

} // namespace
