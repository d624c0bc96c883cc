#pragma once

#include "../player/player_fixture.hpp"
#include "../services/fake_ad_networks.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/platform/platform_kind.hpp"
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
#include "game/services/ads_agent.hpp"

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
        engine::setPlatformKindOverride("");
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

    // The ad service as on a phone, with a rewarded video ready to show.
    void enableVideos() {
        engine::setPlatformKindOverride("android");
        ads = &globalObject->addComponent<AdsAgent>();
        global->AdsAgent = ads;
        ads->androidAppKey = "key";
        ads->androidRewardedAdUnitId = "rewarded";
        auto network = std::make_unique<FakePrimaryNetwork>();
        FakePrimaryNetwork* primary = network.get();
        ads->primaryNetwork = std::move(network);
        world->tick();
        primary->initNotices.succeeded();
        video = primary->rewarded;
        video->ready = true;
        video->notices.loaded(engine::AdInfo{});
        ASSERT_TRUE(ads->IsRewardedVideoAvailable());
    }

    engine::GameObject* canvas = nullptr;
    engine::TouchCameraController* camera = nullptr;
    PopupGUI* popups = nullptr;
    MainGUI* gui = nullptr;
    AdsAgent* ads = nullptr;
    FakePrimaryAd* video = nullptr;
};

} // namespace gui_test
