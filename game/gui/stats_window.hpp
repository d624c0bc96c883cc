#pragma once

#include "engine/core/event.hpp"
#include "game/gui/popup_controller.hpp"

// The market statistics window.
class StatsWindow : public PopupController {
public:
    virtual void UpdateData();

protected:
    void onCreated() override;

private:
    engine::Subscription statisticsChanged_;
};
