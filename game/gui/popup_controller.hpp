#pragma once

#include "engine/core/ref.hpp"
#include "game/gui/gui_window.hpp"

#include <string>
#include <string_view>

class PopupGUI;

// Common base of every popup window: Show locks the floor and stops the camera following, Hide
// undoes both and closes the window one second later.
class PopupController : public GuiWindow {
public:
    enum class PopupAnimationType : int {
        WindowFullscreen = 0,
        WindowAlter = 1,
        WindowSmall = 2,
        WindowFullscreenCenter = 3,
    };
    // The animator states of a type; values outside the enumeration use the full-screen pair.
    static std::string_view showStateName(PopupAnimationType type);
    static std::string_view hideStateName(PopupAnimationType type);

    engine::Ref<PopupGUI> popupGUI;
    float cameraCurrentSetting = 0.0f;
    PopupAnimationType popupAnimationType = PopupAnimationType::WindowFullscreen;
    bool noLock = false;

    virtual bool ShowInterstitialOnClose() const { return true; }
    virtual void Show();
    // Runs once: a second call (a second tap during the closing second) does nothing. From then on
    // the window's buttons no longer act; actions of subclasses that do not come from a button
    // (an ad's outcome) check isClosing() before they pay or grant anything.
    void Hide();
};

// The stand-in for a window that is not built yet: it says so and has a close button, and takes
// part in the click lock like every popup.
class PopupPlaceholder : public PopupController {
public:
    std::string windowName;
    bool isPlaceholder() const override { return true; }
};
