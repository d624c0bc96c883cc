#include "game/gui/workshop_gui.hpp"

#include "game/core/game_events.hpp"

void WorkshopGUI::onCreated() {
    moneyChanged_ = GameEvents::moneyChanged.subscribe([this] {
        if (gateID == 0)
            UpdateUpgrades();
        else if (gateID > 0)
            UpdateUpgradesGate();
    });
}

// Not built yet: the upgrade buttons follow the money here.
void WorkshopGUI::UpdateUpgrades() {}
void WorkshopGUI::UpdateUpgradesGate() {}
