#pragma once

#include "game/gui/popup_controller.hpp"

// The market statistics window.
class StatsWindow : public PopupController {
public:
    virtual void UpdateData();
};
