#pragma once

#include "engine/core/world.hpp"
#include "game/gui/popup_controller.hpp"

#include <functional>
#include <string>

// A small popup that asks before something that cannot be undone: its question, yes and no. Yes
// closes it and runs the action once; no only closes it. Opened by PopupGUI::ShowConfirmation.
class ConfirmPopup : public PopupController {
public:
    engine::Ref<engine::GameObject> questionText;
    std::function<void()> onYes;

    void Yes();
    void No() { Hide(); }
};

// Registers the popup's template under that name (PopupGUI::ShowConfirmation opens it).
void registerConfirmPopupTemplate(engine::World& world, const std::string& name);
