#pragma once

#include "game/gui/popup_controller.hpp"

// The welcome-back popup.
class IdleBonusController : public PopupController {
public:
    int minutesAway = 0;
    virtual void Init(int minutes);
};
