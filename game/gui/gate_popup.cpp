/*
 * Prices and carries out the opening of an entrance gate or a floor zone, and builds the two popup
 * templates that offer it. One component serves both. An update method fills gatePrice and the
 * labels from the design tables before the popup shows, and the paying handlers later charge that
 * stored gatePrice without reading the tables again. gateID must therefore be set before
 * updatePriceZones runs and still hold the same id when a button is tapped. A paying handler
 * compares the balance, pays, records the opening and then hides the popup.
 */
#include "game/gui/gate_popup.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/builder.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/simple_localization.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/player_data.hpp"

#include <algorithm>

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
namespace ws = window_style;

// Takes a maximum, so the rows may come in any order. With rows (1, 100), (2, 300), (3, 200), two
// open gates give 300 and three still give 300, because a cheaper later row does not lower the
// price. If no row qualifies the result is 0.
int GatePopup::OpenPrice(const std::vector<std::pair<int, int>>& rows, int openGates) {
    const int k = std::max(1, openGates);
    int price = 0;
    for (const auto& [id, rowPrice] : rows)
        if (id <= k && rowPrice >= price) price = rowPrice;
    return price;
}

void GatePopup::updatePriceGates() {
    PlayerData* p = G::playerData();
    std::vector<std::pair<int, int>> rows;
    for (const auto& r : dictionaryDb().GetTableData<DictTypes::Cabin_open_price>())
        if (r) rows.emplace_back(r->id, r->price);
    // A gatePrice already set acts as a lower bound: with 500 stored and 300 from the table, 500
    // stays. Without player data the count is 0, which prices the gate from row 1.
    gatePrice = std::max(gatePrice, OpenPrice(rows, p ? static_cast<int>(p->gatesData.size()) : 0));
    setLabel(GatePrice.get(), std::to_string(gatePrice));
}

bool GatePopup::updatePriceZones() {
    bool exists = false;
    auto zone = dictionaryDb().GetRowData<DictTypes::MapZones>(gateID, exists);
    if (!exists || !zone) {
        engine::logError("The zone {} has no MapZones row; its popup cannot show", gateID);
        return false;
    }
    setLabel(subtitleText.get(),
             ws::replaced(ws::localized("expand_for"), "@@1", std::to_string(zone->cell_num)));
    engine::logInfo("zoneData.type: {}", zone->type);
    if (zone->type == 1) {
        gatePrice = zone->price;
        setLabel(GatePrice.get(), std::to_string(gatePrice));
        window_style::setShown(buttonMoney, true);
        window_style::setShown(buttonKeys, false);
    } else if (zone->type == 3) {
        // From here gatePrice counts keys, not money. Only the key button is shown, so only
        // ExpandZoneKeys can charge it.
        gatePrice = zone->price;
        setLabel(GatePriceKeys.get(), std::to_string(gatePrice));
        window_style::setShown(buttonKeys, true);
        window_style::setShown(buttonMoney, false);
    } else {
        // Any other type offers no way to pay, and gatePrice keeps its earlier value.
        window_style::setShown(buttonMoney, false);
        window_style::setShown(buttonKeys, false);
    }
    return true;
}

void GatePopup::UnlockGates() {
    PlayerData* p = G::playerData();
    // A tap that arrives while the popup is closing must not pay a second time.
    if (isClosing() || !p) return;
    if (p->money < gatePrice) {
        GateClose();
        if (PopupGUI* popup = popupGUI.get()) popup->ShowNoMoney();
        return;
    }
    p->changeMoney(-gatePrice, false);
    // A second row for an open gate would count it twice in the next gate's price.
    if (!p->GetGateOpen(gateID)) p->InsertGateOpen(gateID);
    // Runs whether or not the gate was already recorded, so the entrance reaches level 1 either
    // way.
    FactoryManager::UpdateEntranceGateLevel(gateID, 1);
    p->refreshQuestEvents();
    GateClose();
}

void GatePopup::GateClose() {
    if (isClosing()) return;
    FactoryManager::RemoveBudkaSelection();
    Hide();
}

// Missing player data also gives false, the same answer as an open zone. The callers check the
// player first, so for them false means open.
bool GatePopup::zoneStillClosed() const {
    PlayerData* p = G::playerData();
    return p && !p->GetZoneOpen(gateID);
}

// The caller must have checked the player data, because p is used here untested. The zone is
// recorded even when the world has no floor.
void GatePopup::openZone() {
    PlayerData* p = G::playerData();
    p->InsertZoneOpen(gateID);
    if (FactoryManager* floor = FactoryManager::Find(world())) floor->OpenZone(gateID);
}

void GatePopup::ExpandZone() {
    PlayerData* p = G::playerData();
    if (isClosing() || !p) return;
    // An open zone costs nothing more (the popup may have waited while it opened).
    if (!zoneStillClosed()) {
        Hide();
        return;
    }
    if (p->money < gatePrice) {
        Hide();
        if (PopupGUI* popup = popupGUI.get()) popup->ShowNoMoney();
        return;
    }
    p->changeMoney(-gatePrice, false);
    openZone();
    Hide();
}

// Works like ExpandZone with keys as the currency. The test for an open zone comes before the
// balance test, so such a zone causes neither a charge nor a no-keys message.
void GatePopup::ExpandZoneKeys() {
    PlayerData* p = G::playerData();
    if (isClosing() || !p) return;
    if (!zoneStillClosed()) {
        Hide();
        return;
    }
    if (p->keys < gatePrice) {
        Hide();
        if (PopupGUI* popup = popupGUI.get()) popup->ShowNoKeys();
        return;
    }
    p->changeKeys(-gatePrice);
    openZone();
    Hide();
}

// ---------------------------------------------------------------- templates

namespace {

// The popup's card in the middle of the screen: header, picture and subtitle.
ui::El card(GameObject& root, GatePopup& popup, const std::string& titleKey, const std::string& picture,
            float height, std::function<void()> close) {
    ui::El win(root);
    win.image("", ws::kPanel).anchor({0.5f, 0.5f}).size(1240, height);
    ui::El title = ws::header(root, std::move(close));
    // The title's parent is the strip placed here, from 24 to 164 below the card's top edge, so
    // 140 high.
    ui::El(*title.object().parent()).anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).offsets({30, -164}, {-30, -24});
    title.object().addComponent<SimpleLocalization>().GenericKey = titleKey;
    ws::picture(root, "Picture", picture, 320).anchor({0.5f, 1}).pivot({0.5f, 1}).pos(0, -190);
    ui::El subtitle = ws::label(root, "Subtitle", "", 50);
    subtitle.wrap(true)
        .anchors({0, 1}, {1, 1})
        .pivot({0.5f, 1})
        .offsets({60, -700}, {-60, -530})
        .autoSize(30, 50);
    popup.subtitleText = &subtitle.object();
    return subtitle;
}

// A pay button with its currency icon and price.
ui::El payButton(GameObject& root, const std::string& name, engine::Rgba colour, const std::string& icon,
                 engine::Ref<GameObject>& priceLabel, std::function<void()> fn) {
    ui::El b = ws::actionButton(root, name, colour, std::move(fn));
    b.anchor({0.5f, 0}).pivot({0.5f, 0}).size(620, 170).pos(0, 60);
    ws::picture(b, "Icon", icon, 100).anchor({0, 0.5f}).pivot({0, 0.5f}).pos(40, 0);
    // The label goes out through the reference, so the caller decides whether it becomes GatePrice
    // or GatePriceKeys.
    priceLabel = &ws::label(b, "Price", "", 64).bold().stretch(160, 0, 30, 0).autoSize(32, 64).object();
    return b;
}

void buildGateUnlock(GameObject& root) {
    auto& popup = root.addComponent<GatePopup>();
    engine::Ref<GatePopup> self = &popup;
    // The gate's subtitle is a fixed localized text, while the zone's is written by
    // updatePriceZones.
    card(root, popup, "gate_unlock_title", "WorkShops/Upgrade/Budka", 1000,
         [self] {
             if (GatePopup* p = self.get()) p->GateClose();
         })
        .object()
        .addComponent<SimpleLocalization>()
        .GenericKey = "gate_unlock_text";
    popup.buttonMoney = &payButton(root, "ButtonMoney", ws::kBuy, "Ui/Icons/Coin", popup.GatePrice, [self] {
                             if (GatePopup* p = self.get()) p->UnlockGates();
                         }).object();
}

void buildZoneExpand(GameObject& root) {
    auto& popup = root.addComponent<GatePopup>();
    engine::Ref<GatePopup> self = &popup;
    card(root, popup, "zone_unlock_title", "WorkShops/Upgrade/ShopExpand", 1000, [self] {
        if (GatePopup* p = self.get()) p->Hide();
    });
    popup.buttonMoney = &payButton(root, "ButtonMoney", ws::kBuy, "Ui/Icons/Coin", popup.GatePrice, [self] {
                             if (GatePopup* p = self.get()) p->ExpandZone();
                         }).object();
    // Both pay buttons occupy the same place, so at most one may be visible. This one stays hidden
    // until updatePriceZones chooses.
    popup.buttonKeys = &payButton(root, "ButtonKeys", ws::kButton, "Ui/Icons/Key", popup.GatePriceKeys,
                                  [self] {
                                      if (GatePopup* p = self.get()) p->ExpandZoneKeys();
                                  })
                            .active(false)
                            .object();
}

} // namespace

void registerGatePopupTemplates(engine::World& world, const std::string& gateName,
                                const std::string& zoneName) {
    if (!world.hasTemplate(gateName)) world.registerTemplate(gateName, buildGateUnlock);
    if (!world.hasTemplate(zoneName)) world.registerTemplate(zoneName, buildZoneExpand);
}
