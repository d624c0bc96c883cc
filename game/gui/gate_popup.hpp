#pragma once

#include "engine/core/ref.hpp"
#include "game/gui/popup_controller.hpp"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class World;
}

// The popup of a closed entrance gate (opened for money) and, from its own template, of a closed
// floor zone (opened for money or keys). In the zone popup gateID holds the zone id.
class GatePopup : public PopupController {
public:
    engine::Ref<engine::GameObject> GatePrice;
    engine::Ref<engine::GameObject> GatePriceKeys;
    engine::Ref<engine::GameObject> subtitleText;
    int gatePrice = 0;
    engine::Ref<engine::GameObject> buttonMoney;
    engine::Ref<engine::GameObject> buttonKeys;
    int gateID = 0;

    // Set-up before Show; false (logged) when the zone has no design row and the popup cannot show.
    void updatePriceGates();
    bool updatePriceZones();

    // Buttons.
    void UnlockGates();
    void GateClose();
    void ExpandZone();
    void ExpandZoneKeys();

    // The price of the next gate with openGates gates open: the highest price of the rows 1 to
    // k = max(1, openGates), given as (id, price).
    static int OpenPrice(const std::vector<std::pair<int, int>>& rows, int openGates);

private:
    bool zoneStillClosed() const;
    // Stores the zone as open and opens it on the floor.
    void openZone();
};

// Registers the templates of the gate popup ("Popups/GatesOpen") and the zone popup
// ("Popups/ZoneExpand") unless the world has them.
void registerGatePopupTemplates(engine::World& world, const std::string& gateName,
                                const std::string& zoneName);
