#pragma once

#include "../player/player_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/window_animator.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/gui_templates.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/gui/popup_gui.hpp"

#include <string>

namespace gui_test {

// The global object, a camera with the touch controller, and the real factory interface
// (HUD and popup layer) after its first frame.
class GuiFixture : public player_test::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        FactoryManager::ResetFloorState();
        TutorialGameplayController::tutorialInGameStep = 0;
    }
    void TearDown() override {
        FactoryManager::ResetFloorState();
        PlayerFixture::TearDown();
    }

    // screen: the canvas's pixel size (its height-to-width ratio is the HUD's).
    void startUi(int factory = 0, glm::vec2 screen = {1080, 1920}) {
        makeGlobal(factory);
        auto& cam = world->createObject("Main Camera");
        camera = &cam.addComponent<engine::TouchCameraController>();
        camera->followFactor = 7.0f;
        canvas = &addFactoryUi(*world);
        canvas->getComponent<engine::Canvas>()->screenSizeOverride = screen;
        popups = canvas->findChild("Popups")->getComponent<PopupGUI>();
        gui = canvas->findChild("HUD")->getComponent<MainGUI>();
        world->tick();
        player->UpdateVariables();
    }

    // A tap on a button as the event system delivers it: pointer-down, pointer-up and click to the
    // object's handlers. A ButtonAdvanced acts 0.2 s of game time later.
    static void tap(engine::GameObject& button) {
        engine::PointerEventData e;
        engine::uiExecute<engine::IPointerDownHandler>(
            &button, [&](engine::IPointerDownHandler& h) { h.onPointerDown(e); });
        engine::uiExecute<engine::IPointerUpHandler>(&button,
                                                     [&](engine::IPointerUpHandler& h) { h.onPointerUp(e); });
        engine::uiExecute<engine::IPointerClickHandler>(
            &button, [&](engine::IPointerClickHandler& h) { h.onPointerClick(e); });
    }
    // The tap and the wait for its action.
    void tapAndWait(engine::GameObject& button) {
        tap(button);
        run(0.25);
    }

    int childrenOf(const engine::Ref<engine::GameObject>& container) const {
        return container ? container->childCount() : -1;
    }
    bool blockerOn() const { return popups->clickBlocker && popups->clickBlocker->activeSelf(); }
    static std::string label(const engine::Ref<engine::GameObject>& o) { return labelText(o.get()); }
    static bool shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }

    // The last window opened under a container.
    PopupController* lastWindow(const engine::Ref<engine::GameObject>& container) const {
        if (!container || container->childCount() == 0) return nullptr;
        return container->child(container->childCount() - 1)->getComponent<PopupController>();
    }

    engine::GameObject* canvas = nullptr;
    engine::TouchCameraController* camera = nullptr;
    PopupGUI* popups = nullptr;
    MainGUI* gui = nullptr;
};

} // namespace gui_test
