#pragma once

#include "engine/core/world.hpp"
#include "game/gui/popup_controller.hpp"

#include <functional>
#include <string>

// A small popup that asks before something that cannot be undone: its question, yes and no. Yes
// closes it and runs the action once; no only closes it.
class ConfirmPopup : public PopupController {
public:
    engine::Ref<engine::GameObject> questionText;
    std::function<void()> onYes;

    void Yes();
    void No() { Hide(); }

    // Opens the popup over the others of the manager with that question.
    static ConfirmPopup* Open(PopupGUI& popupGUI, const std::string& question, std::function<void()> onYes);
};

inline constexpr const char* kConfirmPopupTemplate = "Popups/Confirm";

void registerConfirmPopupTemplate(engine::World& world);
