/*
 * Drives the upgrade window, which serves either one station with three slots or one gate with a
 * single slot. Opening it hands each slot its kind and number, lets the slot read its level, price
 * and value from the player's rows and the level tables, and then redraws the level strip and, for
 * a station, the product slider. A tap on a buy button, or a finished reward video, raises the
 * level in the stored row and refreshes the window, so what is shown comes from the rows again and
 * not from counters kept in the widgets. A gateID of 0 means the station role and a positive one
 * the gate role, which also decides how a money change is answered. Opening stops the camera from
 * following, and closing puts its factor back, so each show needs its matching hide.
 */
#include "game/gui/workshop_gui.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/station_levels.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/construction_window.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/player_data.hpp"

#include <fmt/format.h>

#include <algorithm>

using engine::GameObject;
using window_style::localized;
using window_style::touchCamera;

namespace {

DataManager& design() {
    return dictionaryDb();
}

// This and the two setters below do nothing when the object is gone or lacks the component, so
// callers need not check the window's layout. The clamp keeps an out-of-range share from reaching
// the image.
void setFill(const engine::Ref<GameObject>& o, float amount) {
    if (GameObject* g = o.get())
        if (auto* image = g->getComponent<engine::UiImage>())
            image->fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void setSprite(const engine::Ref<GameObject>& o, const std::string& sprite) {
    if (GameObject* g = o.get())
        if (auto* image = g->getComponent<engine::UiImage>()) image->sprite = sprite;
}

void setTint(const engine::Ref<GameObject>& o, engine::Rgba colour) {
    if (GameObject* g = o.get())
        if (auto* graphic = g->getComponent<engine::Graphic>()) graphic->color = colour;
}

// A slot outside 1 to 3 reads as level 0.
int slotLevel(const MetricsTypes::workshops& row, int slot) {
    return slot == 1 ? row.slot1_level : slot == 2 ? row.slot2_level : slot == 3 ? row.slot3_level : 0;
}

// Any slot other than 1 or 2 lands on slot 3, so the caller must pass 1 to 3. Show numbers the
// station slots that way; a gate's slot carries 0 and goes through raiseGateLevel instead.
int& slotLevelRef(MetricsTypes::workshops& row, int slot) {
    return slot == 1 ? row.slot1_level : slot == 2 ? row.slot2_level : row.slot3_level;
}

int levelSum(const MetricsTypes::workshops& row) {
    return row.slot1_level + row.slot2_level + row.slot3_level;
}

// The current factory's workshops row of a station kind: the last one (the slots), or the first.
std::shared_ptr<MetricsTypes::workshops> workshopRow(int kind, bool last) {
    // Null comes back without a player or when the player holds no row of this kind, and both
    // callers handle that.
    PlayerData* p = G::playerData();
    if (!p) return nullptr;
    std::shared_ptr<MetricsTypes::workshops> found;
    for (const auto& w : p->workshopsData)
        if (w && w->workshop_dict_id == kind) {
            found = w;
            if (!last) break;
        }
    return found;
}

const db::Text& slotText(const DictTypes::Workshops& row, int slot) {
    return slot == 1 ? row.slot1 : slot == 2 ? row.slot2 : row.slot3;
}

const db::Text& slotPicture(const DictTypes::Workshops& row, int slot) {
    return slot == 1 ? row.pic1 : slot == 2 ? row.pic2 : row.pic3;
}

} // namespace

// ================================================================ the slot arithmetic

WorkshopItem::Progress WorkshopItem::SlotProgress(int slotLevel, int stationLevel) {
    // Turns a slot's total level into its place within the current ten. Levels up to 9 are shown
    // as they are. Level 10 at station level 1 is the cap and shows 10, while the same level 10 at
    // station level 2 starts a new ten and shows 0; level 23 at station level 3 shows 3. The cap
    // test has to come first, because the remainder would turn a full ten into 0.
    Progress p{slotLevel, false};
    if (slotLevel > 9 && slotLevel == 10 * stationLevel) {
        p.shown = 10;
        p.atCap = true;
    } else if (slotLevel > 9 && slotLevel < 10 * stationLevel) {
        p.shown = slotLevel % 10;
    }
    return p;
}

std::int64_t WorkshopItem::RateHundredths(std::int64_t milliseconds) {
    // A minute is 60,000 ms, times 100 for hundredths gives 6,000,000. An interval of 7000 ms
    // gives 857, meaning 8.57 per minute, with the rest cut off. Zero or negative intervals give 0
    // instead of dividing by zero.
    return milliseconds > 0 ? 6'000'000 / milliseconds : 0;
}

std::string WorkshopItem::FormatRate(std::int64_t hundredths) {
    // Drops needless zeros: 800 gives "8", 850 gives "8.5", 857 gives "8.57". The two-digit format
    // keeps the inner zero of 805, which gives "8.05". Removing one zero is enough, since a
    // remainder of 0 never gets here.
    std::string out = std::to_string(hundredths / 100);
    if (const std::int64_t cents = hundredths % 100; cents != 0) {
        out += fmt::format(".{:02}", cents);
        if (out.back() == '0') out.pop_back();
    }
    return out;
}

std::string WorkshopItem::SpeedLabelKey(int kind, int slot) {
    // Only slots 1 and 2 of some kinds have their own label. Kind 9 borrows the texts of 7 and
    // kind 10 those of 3, so kind 9 with slot 2 gives "speed_7_2", while kind 4 or any slot 3 gets
    // the general "workshop_speed".
    if (slot != 1 && slot != 2) return "workshop_speed";
    const int table = kind == 9 ? 7 : kind == 10 ? 3 : kind;
    if (table == 2 || table == 3 || table == 7 || table == 8) return fmt::format("speed_{}_{}", table, slot);
    return "workshop_speed";
}

std::string WorkshopItem::ValueLabel(const std::string& name, const std::string& value,
                                     const std::string& unit) {
    return name + " \n<size=42.5><color=#7EFFB1>" + value + "</color> <color=#97A6B3>" + unit +
           "</color></size>";
}

// ================================================================ workshop slot

bool WorkshopItem::closed() const {
    // A window that no longer exists counts as closed too. The button handlers and the video
    // results ask this first, so nothing is bought or granted while the window is going away.
    WorkshopGUI* w = workshopGUI.get();
    return !w || w->isClosing();
}

// With false all three buttons disappear, which is how a slot without a level row is kept from
// being bought. With true a lock left by an earlier refresh is cleared as well.
void WorkshopItem::showBuyArea(bool on) {
    window_style::setShown(upgradeButton, on);
    window_style::setShown(adsUpgradeButton, false);
    window_style::setShown(lockedButton, false);
}

// Needs price to be set already, since both the label and the choice of button depend on it. With
// a price of 500 and 300 in hand, the video button appears if a video is available.
void WorkshopItem::showButtons() {
    showBuyArea(true);
    setLabel(upgradePrice.get(), std::to_string(price));
    PlayerData* p = G::playerData();
    // The video takes the buy button's place only while a video can be shown; otherwise the buy
    // button stays with its price and a tap opens the no-money popup.
    const bool offerVideo = p && p->money < price && window_style::videoAvailable();
    window_style::setShown(upgradeButton, !offerVideo);
    window_style::setShown(adsUpgradeButton, offerVideo);
}

void WorkshopItem::showLocked(const std::string& text) {
    window_style::setShown(upgradeButton, false);
    window_style::setShown(adsUpgradeButton, false);
    window_style::setShown(lockedButton, true);
    setLabel(lockButtonText.get(), text);
}

// True means the purchase must stop. A missing player also refuses, so after a false result the
// callers can use G::playerData() without another check.
bool WorkshopItem::refuseWithoutMoney() {
    PlayerData* p = G::playerData();
    if (p && p->money >= price) return false;
    if (WorkshopGUI* w = workshopGUI.get())
        if (PopupGUI* popup = w->popupGUI.get()) popup->ShowNoMoney();
    return true;
}

void WorkshopItem::Init() {
    // Reads workshopType and workshopItemType, so the window sets them, along with the link back
    // to itself, before this call.
    auto row = design().GetRowData<DictTypes::Workshops>(workshopType);
    const db::Text& kind = slotText(*row, workshopItemType);
    setSprite(workshopImage, "WorkShops/Upgrade/" + slotPicture(*row, workshopItemType).value_or(""));
    if (kind == "speed") {
        workshopItemVariant = WorkshopItemType::Speed;
        setSprite(workshopTypeIcon, ItemTypeSpeed);
    } else if (kind == "durability") {
        workshopItemVariant = WorkshopItemType::Durability;
        setSprite(workshopTypeIcon, ItemTypeDurability);
    } else if (kind == "research") {
        workshopItemVariant = WorkshopItemType::Research;
        setSprite(workshopTypeIcon, ItemTypeResearch);
    }
    // Has to be known before UpdateData, which compares the slot's level with it.
    upgradeLevelLimit = StationLevelCount(workshopType);
    UpdateData();
}

void WorkshopItem::UpdateData() {
    // Only a speed slot fills this in again below, so research and durability slots add nothing to
    // the window's total.
    speedValue = 0.0f;
    if (auto row = workshopRow(workshopType, true)) {
        workshopMetricsId = row->id;
        // The station level comes from the sum of all three slots, so raising one slot can move
        // the cap of the other two. That is why a purchase refreshes the whole window and not just
        // the slot that was tapped.
        workshopLevel = StationLevelFor(levelSum(*row));
        level = slotLevel(*row, workshopItemType);
        isLimit = false;
        const Progress shown = SlotProgress(level, workshopLevel);
        isLimit = shown.atCap;
        setFill(progressFill, static_cast<float>(shown.shown) / 10.0f);
        setLabel(progressValue.get(), std::to_string(shown.shown) + " / 10");
    } else {
        // Without a row the slot is drawn as level 1, and the price and value below come from that
        // level's row.
        setFill(progressFill, 0.1f);
        setLabel(progressValue.get(), "1 / 10");
        level = 1;
    }
    if (level >= 1) {
        const std::optional<StationLevel> levelRow = StationLevelRow(workshopType, level);
        if (!levelRow) {
            engine::logWarning("WorkshopItem: station {} has no level row {}; slot {} cannot be bought",
                               workshopType, level, workshopItemType);
            // Leaves with no button visible, so the price kept from an earlier refresh cannot be
            // paid.
            showBuyArea(false);
            return;
        }
        // The row of the current level supplies both the price of the next step and the value in
        // force now.
        price = levelRow->price(workshopItemType);
        value = levelRow->value(workshopItemType);
        // At the cap the lock names the station level needed to go on: a slot at 10 with the
        // station at level 1 asks for level 2.
        if (isLimit)
            showLocked(localized("level_required") + " <color=#FFFFFF>" + std::to_string(workshopLevel + 1) +
                       "</color>");
        else
            showButtons();
        switch (workshopItemVariant) {
        case WorkshopItemType::Research:
            setLabel(workshopItemName.get(), localized("tech_research"));
            break;
        case WorkshopItemType::Durability:
            setLabel(workshopItemName.get(),
                     ValueLabel(localized("workshop_durability"), std::to_string(value),
                                localized("cars_until_damage")));
            break;
        case WorkshopItemType::Speed:
            // The value is an interval in milliseconds, not a rate, which lets the window add up
            // the slots before converting the total.
            speedValue = static_cast<float>(value);
            setLabel(workshopItemName.get(),
                     ValueLabel(localized(SpeedLabelKey(workshopType, workshopItemType)),
                                FormatRate(RateHundredths(value)), localized("cars_per_minute")));
            break;
        }
    }
    // Stands last so that the final limit overrides whatever was drawn above, including a lock
    // asking for a higher station level. It also sets isLimit, which the purchase and video
    // handlers check.
    if (level >= upgradeLevelLimit) {
        isLimit = true;
        showLocked(localized("limit_reached"));
    }
}

void WorkshopItem::onUpgradeClick() {
    if (closed() || isLimit || workshopMetricsId <= 0) return;
    if (refuseWithoutMoney()) return;
    // The price is taken before the level rises, because the refresh in raiseLevel replaces price
    // with that of the next step.
    G::playerData()->changeMoney(-price, false);
    raiseLevel();
}

// Shared by the paid and the video path; it takes no money and checks no limit, so its callers
// must have done both where needed.
void WorkshopItem::raiseLevel() {
    PlayerData* p = G::playerData();
    bool exists = false;
    auto row = metricsDb().GetRowData<MetricsTypes::workshops>(workshopMetricsId, exists);
    if (!exists || !row || !p) {
        engine::logWarning("WorkshopItem: no workshops row {}", workshopMetricsId);
        return;
    }
    slotLevelRef(*row, workshopItemType) += 1;
    metricsDb().UpdateRowData(row);
    // UpdateData draws from PlayerData::workshopsData and not from the row changed here, so this
    // call has to stand between the store and the window's refresh.
    p->UpdateWorkshopsData();
    if (WorkshopGUI* w = workshopGUI.get()) w->UpdateUpgrades();
    // Runs after the new level is stored, so that the stations of this kind are updated from the
    // raised durability.
    if (workshopItemVariant == WorkshopItemType::Durability) durabilityUpdated(workshopType);
}

void WorkshopItem::onAdsClick() {
    AdsAgent* ads = G::O ? G::O->AdsAgent.get() : nullptr;
    if (closed() || !ads) return;
    // The window can be destroyed while the video plays, so the callback holds a Ref and looks the
    // item up again instead of capturing this.
    engine::Ref<WorkshopItem> self = ref<WorkshopItem>();
    adsSubscription_ = ads->OnAdsEvent.subscribe([self](AdsAgent::AdsStatus status) {
        if (WorkshopItem* item = self.get()) item->OnAdsCallback(status);
    });
    // Comes after the subscription, so a status sent straight away is not missed.
    ads->ShowRewardedVideo();
}

void WorkshopItem::OnAdsCallback(AdsAgent::AdsStatus status) {
    // The first status of any kind ends the subscription, so one video can grant one level at
    // most. Only RewardVideoFinished goes on to grant it.
    adsSubscription_.reset();
    if (status == AdsAgent::AdsStatus::RewardVideoFinished) AdsListener();
}

void WorkshopItem::AdsListener() {
    // The same checks as for a purchase, repeated because the window may have closed or the slot
    // reached its limit while the video ran.
    if (closed() || isLimit || workshopMetricsId <= 0) return;
    raiseLevel();
}

void WorkshopItem::durabilityUpdated(int kind) {
    PlayerData* p = G::playerData();
    if (!p) return;
    const auto rows = p->buildingsData; // a repair may reload the cache
    for (const auto& b : rows)
        if (b && b->workshop_dict_id == kind) FactoryManager::UpdateWorkshopDurability(b->UID);
}

void WorkshopItem::onDestroyed() {
    adsSubscription_.reset();
}

// ================================================================ gate slot

void WorkshopItem::InitGate() {
    // Reads gateID and gateType in the refresh that follows, so both must be set before. As with a
    // station slot, the limit is needed before the data is drawn.
    upgradeLevelLimit = GateLevelLimit();
    UpdateDataGate();
}

void WorkshopItem::UpdateDataGate() {
    engine::logInfo("UpdateDataGate: {}", gateID);
    PlayerData* p = G::playerData();
    auto gate = p ? p->GetGate(gateID) : nullptr;
    // A gate without a row is drawn as level 0. Gates have no cap per ten as station slots do:
    // level 23 belongs to step 3 and shows 3 / 10, and level 20 shows 0 / 10.
    level = gate ? gate->level : 0;
    workshopLevel = level / 10 + 1;
    engine::logInfo("workshopLevel: {}", workshopLevel);
    engine::logInfo("workshopLevelMax: {}", 10 * workshopLevel);
    const int shown = level % 10;
    setFill(progressFill, static_cast<float>(shown) / 10.0f);
    setLabel(progressValue.get(), std::to_string(shown) + " / 10");
    // As with stations, the row of the current level holds the price of the next step and the
    // present interval in milliseconds.
    if (const std::optional<GateLevel> row = GateLevelRow(static_cast<int>(gateType), level)) {
        price = row->price;
        value = row->speed;
        showButtons();
        speedValue = static_cast<float>(value);
        setLabel(workshopItemName.get(),
                 ValueLabel(localized("conveyor_speed"), FormatRate(RateHundredths(value)),
                            localized("blocks_per_minute")));
    } else {
        engine::logWarning("WorkshopItem: gate {} of type {} has no level row {}; it cannot be bought",
                           gateID, static_cast<int>(gateType), level);
        showBuyArea(false);
    }
    engine::logInfo("upgradeLevelLimit: {}", upgradeLevelLimit);
    engine::logInfo("workshopLevels: {}", level);
    // Replaces the buttons drawn above once the gate is at its last level, and isLimit then stops
    // both ways of raising it.
    if (level >= upgradeLevelLimit) {
        isLimit = true;
        showLocked(localized("limit_reached"));
    }
}

void WorkshopItem::onUpgradeClickGate() {
    if (closed() || isLimit || gateID <= 0) return;
    if (refuseWithoutMoney()) return;
    G::playerData()->changeMoney(-price, false);
    raiseGateLevel();
}

// The gate's counterpart of raiseLevel: payment and limits are the callers' business, and a
// missing row changes nothing.
void WorkshopItem::raiseGateLevel() {
    PlayerData* p = G::playerData();
    auto gate = p ? p->GetGate(gateID) : nullptr;
    if (!gate) {
        engine::logWarning("WorkshopItem: gate {} has no entrance_gates row", gateID);
        return;
    }
    gate->level += 1;
    metricsDb().UpdateRowData(gate);
    // Every level step reaches the entrance at once (its spawner takes the new interval).
    FactoryManager::UpdateEntranceGateLevel(gateID, 1);
    if (WorkshopGUI* w = workshopGUI.get()) w->UpdateUpgradesGate();
}

void WorkshopItem::onAdsClickGate() {
    AdsAgent* ads = G::O ? G::O->AdsAgent.get() : nullptr;
    if (closed() || !ads) return;
    engine::Ref<WorkshopItem> self = ref<WorkshopItem>();
    adsSubscription_ = ads->OnAdsEvent.subscribe([self](AdsAgent::AdsStatus status) {
        if (WorkshopItem* item = self.get()) item->OnAdsCallbackGate(status);
    });
    ads->ShowRewardedVideo();
}

void WorkshopItem::OnAdsCallbackGate(AdsAgent::AdsStatus status) {
    adsSubscription_.reset();
    if (status == AdsAgent::AdsStatus::RewardVideoFinished) AdsListenerGate();
}

void WorkshopItem::AdsListenerGate() {
    if (closed() || isLimit || gateID <= 0) return;
    raiseGateLevel();
}

// ================================================================ product item

void CarSliderItem::SelectItem() {
    engine::logInfo("SetProductId");
    // Choosing a product rebuilds the slider and destroys its items, this one included, so the
    // call should stay the last thing done here.
    if (WorkshopGUI* w = workshopGUI.get()) w->SetProductId(itemID);
}

// ================================================================ the window

void WorkshopGUI::onCreated() {
    // A change of money can swap the buy and video buttons, so the slots of the active role are
    // redrawn. The callback holds a plain this, so the subscription is kept in a member and must
    // not outlive the window.
    moneyChanged_ = GameEvents::moneyChanged.subscribe([this] {
        if (gateID == 0)
            UpdateUpgrades();
        else if (gateID > 0)
            UpdateUpgradesGate();
    });
}

// Gives null for an index past the list, a destroyed object or one without the component; callers
// skip such slots.
WorkshopItem* WorkshopGUI::slot(std::size_t index) const {
    if (index >= workshopSlots.size()) return nullptr;
    GameObject* o = workshopSlots[index].get();
    return o ? o->getComponent<WorkshopItem>() : nullptr;
}

void WorkshopGUI::Show() {
    for (std::size_t i = 0; i < 3; ++i) {
        WorkshopItem* item = slot(i);
        if (!item) continue;
        item->workshopType = workshopType;
        item->workshopItemType = static_cast<int>(i) + 1;
        item->workshopGUI = ref<WorkshopGUI>();
        item->Init();
    }
    if (G::O && G::O->L10n)
        setLabel(workshopTitle.get(), G::O->L10n->GetText<L10nTypes::Workshops>(workshopType));
    if (engine::TouchCameraController* cam = touchCamera(popupGUI.get())) {
        // Remembers the camera's factor for beginClose. Calling this twice without closing would
        // remember the 0 set on the next line, so a window is shown once per opening.
        cameraCurrentSetting = cam->followFactor;
        cam->followFactor = 0.0f;
    }
    // Must come before the products are drawn, because it reads currentProductID, which decides
    // the item that gets the check mark.
    UpdateUpgrades();
    drawProductsOfKind();
    if (IsCompactKind(workshopType)) {
        window_style::setShown(productSelectBlock, false);
        window_style::setShown(totalSpeedBlock, true);
        window_style::playState(gameObject(), "WorkshopShowAlter");
    } else {
        window_style::playState(gameObject(), "WorkshopShow");
    }
    if (PopupGUI* popup = popupGUI.get()) popup->SetClickLock(true);
}

// Both hide methods go through here and stop on false, so a close that beginClosing refuses
// neither touches the camera nor plays the animation.
bool WorkshopGUI::beginClose() {
    if (!beginClosing()) return false;
    if (engine::TouchCameraController* cam = touchCamera(popupGUI.get()))
        cam->followFactor = cameraCurrentSetting;
    return true;
}

void WorkshopGUI::Hide() {
    if (!beginClose()) return;
    window_style::playState(gameObject(), IsCompactKind(workshopType) ? "WorkshopHideAlter" : "WorkshopHide");
    if (PopupGUI* popup = popupGUI.get()) popup->SetClickLock(false);
    if (MainGUI* hud = G::O ? G::O->mainGUI.get() : nullptr) hud->ShowWorkshopName(workshopType);
    PopupGUI::CloseWindow(gameObject(), true, 1.0f);
}

void WorkshopGUI::showLevelStrip(int sum, int levelsPerStep) {
    // Splits the sum into full steps and a remainder. A sum of 47 with 30 per step leaves 17,
    // shown as 56% at level 2; a sum of 30 shows 0% at level 2. levelsPerStep must not be 0.
    const int inStep = sum % levelsPerStep;
    setLabel(workshopLevelProgress.get(), std::to_string(inStep * 100 / levelsPerStep) + "%");
    setFill(workshopLevelFill, static_cast<float>(inStep) / static_cast<float>(levelsPerStep));
    setLabel(workshopLevelValue.get(), std::to_string(sum / levelsPerStep + 1));
}

void WorkshopGUI::UpdateUpgrades() {
    ++refreshCount;
    totalSpeed = 0.0f;
    for (std::size_t i = 0; i < 3; ++i)
        if (WorkshopItem* item = slot(i)) {
            item->UpdateData();
            totalSpeed += item->speedValue;
        }
    // The speed slots' intervals are added first and then converted: 4000 ms and 6000 ms make
    // 10,000 ms, which is 6 per minute. Adding the two rates would give a wrong, higher figure.
    // With no speed slot the label keeps its text.
    if (totalSpeed > 0.0f) {
        const std::int64_t rate = WorkshopItem::RateHundredths(static_cast<std::int64_t>(totalSpeed));
        setLabel(totalSpeedValue.get(), formatInGameCulture(static_cast<double>(rate) / 100.0));
    }

    PlayerData* p = G::playerData();
    std::shared_ptr<MetricsTypes::workshops> row;
    // The first refresh searches the player's rows and remembers the id; later ones read that row
    // directly from the database.
    if (savedWorkshopID == 0) {
        row = workshopRow(workshopType, false);
        if (row) savedWorkshopID = row->id;
    } else {
        bool exists = false;
        row = metricsDb().GetRowData<MetricsTypes::workshops>(savedWorkshopID, exists);
        if (!exists) row.reset();
    }
    // buildingID is matched against UID, while the database is asked by the row's own id, so the
    // two must not be mixed up. Later refreshes pick up the product from the stored row.
    if (savedBuildingID == 0) {
        if (p)
            for (const auto& b : p->buildingsData)
                if (b && b->UID == buildingID) {
                    currentProductID = b->product_dict_id;
                    savedBuildingID = b->id;
                    break;
                }
    } else {
        bool exists = false;
        auto b = metricsDb().GetRowData<MetricsTypes::buildings>(savedBuildingID, exists);
        if (exists && b) currentProductID = b->product_dict_id;
    }
    int sum = 0;
    if (row)
        sum = levelSum(*row);
    else
        engine::logInfo("NO workshopData");
    engine::logInfo("totalUpgrades: {}", sum);
    FactoryManager::UpdateWorkshopLevel(workshopType, 0);
    // Quest counters follow each full station step, such as a sum of 30 or 60. A count of 1 is
    // left out, so that opening the window on such a sum does not count as reaching it.
    if (sum > 0 && sum % 30 == 0 && refreshCount > 1 && p) p->refreshQuestEvents();
    showLevelStrip(sum, 30);
}

void WorkshopGUI::SetProductId(int prodId) {
    if (isClosing()) return;
    PlayerData* p = G::playerData();
    auto row = p ? p->GetBuilding(buildingID) : nullptr;
    if (!row) {
        engine::logWarning("SetProductId: station {} has no buildings row", buildingID);
        return;
    }
    row->product_dict_id = prodId;
    metricsDb().UpdateRowData(row);
    // Set before the redraw below, which moves the check mark to the item with this id.
    currentProductID = prodId;
    FactoryManager::UpdateWorkshopLevel(row->workshop_dict_id, buildingID);
    drawProductsOfKind();
}

void WorkshopGUI::drawProductsOfKind() {
    // The station kind picks the product table: suspensions for 6, motors for 5, colours for 4 and
    // car bodies for the rest. Colours are the only ones drawn without quest locks.
    switch (workshopType) {
    case 6:
        drawProductsSuspension();
        break;
    case 5:
        drawProductsMotor();
        break;
    case 4:
        drawProductsColors();
        break;
    default:
        drawProducts();
        break;
    }
}

namespace {

// One product row as the slider shows it.
struct Product {
    int id = 0;
    // 0 means no lock. Any other value is used twice: compared with the number of completed main
    // quests, and as the id of the Quest_New row whose number the lock shows.
    int requiredLevel = 0;
    std::string picture;
    std::string name;
};

// Works for tables of different shape: the compile-time checks skip required_level where a row has
// none, and take the picture from color_name where that column exists, otherwise from pic.
template <class Row, class NameRow> std::vector<Product> productsOf(bool lockable) {
    std::vector<Product> out;
    LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr;
    for (const auto& row : design().GetTableData<Row>()) {
        Product p;
        p.id = row->id;
        if constexpr (requires { row->required_level; })
            if (lockable) p.requiredLevel = row->required_level;
        if constexpr (requires { row->color_name; })
            p.picture = "Car_Body/" + row->color_name.value_or("");
        else
            p.picture = "Car_Body/" + row->pic.value_or("");
        if (l10n) p.name = l10n->GetText<NameRow>(row->id);
        out.push_back(std::move(p));
    }
    return out;
}

// Fills the slider with the products; lockable ones wait for their main quest.
void drawProductItems(WorkshopGUI& window, const std::vector<Product>& products, bool lockable) {
    GameObject* slider = window.carTypeSlider.get();
    if (!slider) return;
    // The list is rebuilt from nothing on every draw, so the old items have to go first or each
    // choice would add a second set.
    for (GameObject* child : slider->children())
        window.world().destroy(*child);
    const int completed = lockable ? ConstructionItem::CompletedMainQuests() : 0;
    for (const Product& product : products) {
        GameObject& object = window.world().instantiate(window.carPrefab, slider);
        object.setName("Product" + std::to_string(product.id));
        object.transform().localPosition = {0.0f, 0.0f, 0.0f};
        object.transform().localScale = {1.0f, 1.0f, 1.0f};
        auto* item = object.getComponent<CarSliderItem>();
        if (!item) {
            engine::logError("Template '{}' has no CarSliderItem", window.carPrefab.name);
            window.world().destroy(object);
            // All items come from the same template, so the next one would fail as well and
            // drawing stops here.
            return;
        }
        item->workshopGUI = &window;
        item->itemID = product.id;
        // A product requiring 12 is locked at 11 completed main quests and open at 12.
        const bool locked = lockable && product.requiredLevel != 0 && completed < product.requiredLevel;
        if (locked) {
            bool exists = false;
            auto quest = design().GetRowData<DictTypes::Quest_New>(product.requiredLevel, exists);
            if (exists && quest) {
                window_style::setShown(item->questLockImage, true);
                // Players see the quest's sort_id, which need not equal its row id.
                setLabel(item->questLockValue.get(), std::to_string(quest->sort_id));
            } else {
                engine::logWarning("Product {} waits for quest {}, which has no Quest_New row", product.id,
                                   product.requiredLevel);
                window_style::setShown(item->questLockImage, false);
            }
            // A locked product cannot be chosen.
            if (auto* button = object.getComponent<ButtonAdvanced>()) object.removeComponent(*button);
            window_style::setShown(item->lockImage, true);
            setTint(item->carImage, item->carImageLockColor);
            setSprite(item->itemFrame, item->frameLocked);
            setTint(item->carName, item->carNameLockColor);
        } else {
            window_style::setShown(item->lockImage, false);
            if (lockable) window_style::setShown(item->questLockImage, false);
            setTint(item->carImage, item->carImageDefColor);
            setSprite(item->itemFrame, item->frameDef);
            setTint(item->carName, item->carNameDefColor);
        }
        setLabel(item->carName.get(), product.name);
        // Comes after the lock styling on purpose: the frame and name colour of the chosen product
        // win over those set above.
        if (product.id == window.currentProductID) {
            window_style::setShown(item->checkImage, true);
            setSprite(item->itemFrame, item->frameSelected);
            setTint(item->carName, item->carNameSelColor);
        } else {
            window_style::setShown(item->checkImage, false);
        }
        setSprite(item->carImage, product.picture);
    }
}

} // namespace

void WorkshopGUI::drawProducts() {
    drawProductItems(*this, productsOf<DictTypes::car_body, L10nTypes::car_body>(true), true);
}

void WorkshopGUI::drawProductsMotor() {
    drawProductItems(*this, productsOf<DictTypes::Car_Motor, L10nTypes::Car_Motor>(true), true);
}

void WorkshopGUI::drawProductsSuspension() {
    drawProductItems(*this, productsOf<DictTypes::Car_suspension, L10nTypes::Car_suspension>(true), true);
}

void WorkshopGUI::drawProductsColors() {
    drawProductItems(*this, productsOf<DictTypes::Car_colors, L10nTypes::Car_colors>(false), false);
}

// ---------------------------------------------------------------- gate role

void WorkshopGUI::ShowGateUpgrade() {
    if (gateID <= 0) return;
    PlayerData* p = G::playerData();
    // Records the gate as opened the first time its window is shown; later openings find the entry
    // and add none.
    if (p && !p->GetGateOpen(gateID)) p->InsertGateOpen(gateID);
    if (WorkshopItem* item = slot(0)) {
        item->workshopType = 0;
        item->gateID = gateID;
        item->gateType = gateType;
        // A gate has no slot number, and its refresh never reads this field.
        item->workshopItemType = 0;
        item->workshopGUI = ref<WorkshopGUI>();
        item->InitGate();
    }
    setLabel(workshopTitle.get(), localized("conv_line") + " #" + std::to_string(gateID));
    if (engine::TouchCameraController* cam = touchCamera(popupGUI.get())) {
        cameraCurrentSetting = cam->followFactor;
        cam->followFactor = 0.0f;
    }
    UpdateUpgradesGate();
    window_style::playState(gameObject(), "WorkshopShowSmall");
    if (PopupGUI* popup = popupGUI.get()) popup->SetClickLock(true);
}

void WorkshopGUI::HideGateUpgrade() {
    if (!beginClose()) return;
    window_style::playState(gameObject(), "WorkshopHideSmall");
    FactoryManager::RemoveBudkaSelection();
    if (PopupGUI* popup = popupGUI.get()) popup->SetClickLock(false);
    PopupGUI::CloseWindow(gameObject(), true, 1.0f);
}

void WorkshopGUI::UpdateUpgradesGate() {
    totalSpeed = 0.0f;
    ++refreshCount;
    if (WorkshopItem* item = slot(0)) item->UpdateDataGate();
    PlayerData* p = G::playerData();
    auto gate = p ? p->GetGate(gateID) : nullptr;
    int level = 0;
    if (gate)
        level = gate->level;
    else
        engine::logInfo("NO workshopData");
    engine::logInfo("totalUpgrades: {}", level);
    // The entrance took the level when it was bought; the quest counters follow each tenth.
    if (level > 0 && level % 10 == 0 && refreshCount > 1 && p) p->refreshQuestEvents();
    // A gate's step is 10 levels instead of a station's 30, so level 23 shows 30% at level 3, the
    // same step UpdateDataGate works out.
    showLevelStrip(level, 10);
}

// ---------------------------------------------------------------- durability

int StationDurability(int kind) {
    // Finds which slot of this kind is the durability one and returns the value at its level. If
    // the player has several rows of the kind, the last one counts, as it does for the slots in
    // the window. 0 means there is no player, no such row or slot, or no level row.
    auto ws = design().GetRowData<DictTypes::Workshops>(kind);
    PlayerData* p = G::playerData();
    int slotNumber = 0, level = 0;
    if (p)
        for (const auto& w : p->workshopsData)
            if (w && w->workshop_dict_id == kind)
                for (int n = 1; n <= 3; ++n)
                    if (slotText(*ws, n) == "durability") {
                        slotNumber = n;
                        level = slotLevel(*w, n);
                    }
    if (slotNumber == 0) return 0;
    // A slot still at level 0 takes the value of level 1.
    const std::optional<StationLevel> row = StationLevelRow(kind, std::max(1, level));
    if (!row) {
        engine::logWarning("Station {} has no level row {} for its durability", kind, std::max(1, level));
        return 0;
    }
    return row->value(slotNumber);
}
