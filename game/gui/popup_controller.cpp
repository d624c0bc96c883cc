/*
 * Opens and closes a window in the common way. Show locks the floor, stops the camera from
 * following and plays the opening state; Hide reverses the three and hands the window to
 * PopupGUI::CloseWindow for removal. The window's popupAnimationType selects both states, so the
 * two name functions must stay in step.
 */
#include "game/gui/popup_controller.hpp"

#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/window_style.hpp"

namespace {

// Falls back to 15 while the global object or its Variables are absent.
float camFollowFactor() {
    if (G::O)
        if (Variables* v = G::O->Variables.get()) return v->CamFollowFactor;
    return 15.0f;
}

} // namespace

std::string_view PopupController::showStateName(PopupAnimationType type) {
    switch (type) {
    case PopupAnimationType::WindowFullscreenCenter:
        return "WindowFullscreenShowCenter";
    case PopupAnimationType::WindowSmall:
        return "WindowSmallShow";
    case PopupAnimationType::WindowAlter:
        return "WindowAlterShow";
    // Types without a case share the fullscreen animation, here and in hideStateName.
    default:
        return "WindowFullscreenShow";
    }
}

std::string_view PopupController::hideStateName(PopupAnimationType type) {
    switch (type) {
    case PopupAnimationType::WindowFullscreenCenter:
        return "WindowFullscreenHideCenter";
    case PopupAnimationType::WindowSmall:
        return "WindowSmallHide";
    case PopupAnimationType::WindowAlter:
        return "WindowAlterHide";
    default:
        return "WindowFullscreenHide";
    }
}

void PopupController::Show() {
    PopupGUI* popup = popupGUI.get();
    if (!noLock && popup) popup->SetClickLock(true);
    if (engine::TouchCameraController* cam = window_style::touchCamera(popup)) {
        cameraCurrentSetting = cam->followFactor;
        cam->followFactor = 0.0f;
    }
    window_style::playState(gameObject(), showStateName(popupAnimationType));
}

void PopupController::Hide() {
    if (!beginClosing()) return;
    engine::GameObject& window = gameObject();

    PopupGUI* popup = popupGUI.get();
    if (!noLock && popup) popup->SetClickLock(false);
    // Takes the configured factor, not the one Show saved, so a window opened while the camera was
    // already stopped still sets it following again.
    if (engine::TouchCameraController* cam = window_style::touchCamera(popup))
        cam->followFactor = camFollowFactor();
    window_style::playState(window, hideStateName(popupAnimationType));
    // Closing the quests window also refreshes the quest status on the HUD.
    if (dynamic_cast<NewQuestsWindow*>(this))
        if (MainGUI* hud = G::O ? G::O->mainGUI.get() : nullptr) hud->UpdateQuestStatus();
    PopupGUI::CloseWindow(window, ShowInterstitialOnClose(), 1.0f);
}
