#pragma once

#include "engine/core/event.hpp"
#include "game/gui/gui_window.hpp"

// The workshop window; with gateID above 0 it shows an entrance gate instead.
class WorkshopGUI : public GuiWindow {
public:
    int gateID = 0;

    virtual void UpdateUpgrades();
    virtual void UpdateUpgradesGate();

protected:
    void onCreated() override;

private:
    engine::Subscription moneyChanged_;
};
