#include "game/gui/workshop_gui.hpp"

// Not built yet: the upgrade buttons follow the money here.
void WorkshopGUI::UpdateUpgrades() {}
void WorkshopGUI::UpdateUpgradesGate() {}
