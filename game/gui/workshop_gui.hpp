#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/render/types.hpp"
#include "game/core/vorn_behavior.hpp"
#include "game/factory/spawner.hpp"
#include "game/gui/gui_window.hpp"
#include "game/services/ads_agent.hpp"

#include <cstdint>
#include <string>
#include <vector>

class PopupGUI;
class WorkshopGUI;

// The template of one product of the workshop window's slider.
inline constexpr const char* kCarSliderItemTemplate = "Popups/CarSliderItem";

// One upgrade slot of the workshop window (speed, durability or research), or the one slot of the
// gate window: in-level progress, price, and a buy, video or locked button.
class WorkshopItem : public VornBehavior {
public:
    enum class WorkshopItemType { Speed = 0, Durability = 1, Research = 2 };

    WorkshopItemType workshopItemVariant = WorkshopItemType::Speed;
    engine::Ref<engine::GameObject> progressFill;
    engine::Ref<engine::GameObject> upgradeButton;
    engine::Ref<engine::GameObject> lockedButton;
    engine::Ref<engine::GameObject> adsUpgradeButton;
    engine::Ref<engine::GameObject> workshopImage;
    engine::Ref<engine::GameObject> workshopTypeIcon;
    // Slot 1, 2 or 3; 0 for the gate slot.
    int workshopItemType = 0;
    int workshopType = 0;
    int gateID = 0;
    engine::Ref<engine::GameObject> workshopItemName;
    engine::Ref<engine::GameObject> upgradePrice;
    engine::Ref<engine::GameObject> lockButtonText;
    engine::Ref<engine::GameObject> progressValue;
    // The kind icons (picture paths).
    std::string ItemTypeSpeed = "WorkShops/TimeIcon";
    std::string ItemTypeDurability = "WorkShops/FixIcon";
    std::string ItemTypeResearch = "WorkShops/UpgradeIcon";
    engine::Ref<WorkshopGUI> workshopGUI;
    Spawner::ItemType gateType = Spawner::ItemType::metalBrick;
    int upgradeLevelLimit = 0;
    int price = 0;
    int value = 0;
    int level = 0;
    bool isLimit = false;
    float speedValue = 0.0f;
    int workshopMetricsId = 0;
    int workshopLevel = 1;

    // ---- workshop slot ----
    void Init();
    void UpdateData();
    void onUpgradeClick();
    void onAdsClick();
    void OnAdsCallback(AdsAgent::AdsStatus status);
    void AdsListener();
    // Every placed station of the kind checks its durability again (a higher one repairs it).
    static void durabilityUpdated(int workshopType);

    // ---- gate slot ----
    void InitGate();
    void UpdateDataGate();
    void onUpgradeClickGate();
    void onAdsClickGate();
    void OnAdsCallbackGate(AdsAgent::AdsStatus status);
    void AdsListenerGate();

    // ---- the slot arithmetic ----
    // The station level L of three slot levels: floor(sum / 30) + 1.
    static int StationLevelFor(int levelSum) { return levelSum / 30 + 1; }
    // What the slot's bar shows at `level` with the station at stationLevel: the in-level progress
    // (of 10) and whether the slot has reached its cap 10 x L.
    struct Progress {
        int shown = 0;
        bool atCap = false;
    };
    static Progress SlotProgress(int level, int stationLevel);
    // floor(60000 / ms x 100) / 100 items a minute, as hundredths; 0 for a value of 0 ms or less.
    static std::int64_t RateHundredths(std::int64_t milliseconds);
    // Hundredths with "." before the decimals and no trailing zeros: 857 "8.57", 15000 "150".
    static std::string FormatRate(std::int64_t hundredths);
    // The speed label's key for a slot of a station kind.
    static std::string SpeedLabelKey(int workshopType, int slot);
    // The two-line slot label: the name, then the value in green and its unit in grey.
    static std::string ValueLabel(const std::string& name, const std::string& value, const std::string& unit);

protected:
    void onDestroyed() override;

private:
    // The buy, video and locked buttons for the current price and limit.
    void showButtons();
    void showLocked(const std::string& text);
    // The window started to close, or is gone: no action any more.
    bool closed() const;
    // Money too short for the price: the no-money popup opens and nothing is paid.
    bool refuseWithoutMoney();
    // Adds one level to the slot's workshops row and applies it, as a buy or a finished video does.
    void raiseLevel();
    // Adds one level to the gate, applies it to the entrance at once and refreshes the window.
    void raiseGateLevel();
    // The slot's buy area (buttons, price) hides while its level row is missing.
    void showBuyArea(bool on);
    engine::Subscription adsSubscription_;
};

// One product of the workshop window's slider: a car body, an engine, a suspension or a colour.
class CarSliderItem : public VornBehavior {
public:
    engine::Ref<engine::GameObject> checkImage;
    engine::Ref<engine::GameObject> itemFrame;
    engine::Ref<engine::GameObject> carImage;
    engine::Ref<engine::GameObject> lockImage;
    engine::Ref<engine::GameObject> carName;
    engine::Ref<WorkshopGUI> workshopGUI;
    int itemID = 0;
    // Frame pictures and the colours of the states.
    std::string frameDef = "Ui/Frames/Item";
    std::string frameLocked = "Ui/Frames/ItemLocked";
    std::string frameSelected = "Ui/Frames/ItemSelected";
    engine::Rgba carImageLockColor{90, 96, 108, 255};
    engine::Rgba carImageDefColor{255, 255, 255, 255};
    engine::Rgba carNameDefColor{220, 226, 234, 255};
    engine::Rgba carNameSelColor{126, 255, 177, 255};
    engine::Rgba carNameLockColor{120, 128, 140, 255};
    engine::Ref<engine::GameObject> questLockImage;
    engine::Ref<engine::GameObject> questLockValue;

    // The item's button.
    void SelectItem();
};

// The workshop window of a station, or with gateID above 0 the upgrade window of an entrance gate.
// Not a popup: it locks the floor and animates itself.
class WorkshopGUI : public GuiWindow {
public:
    engine::Ref<engine::GameObject> workshopTitle;
    engine::Ref<engine::GameObject> workshopLevelValue;
    engine::Ref<engine::GameObject> workshopLevelProgress;
    engine::Ref<engine::GameObject> workshopLevelFill;
    int workshopType = 0;
    int buildingID = 0;
    int gateID = 0;
    std::vector<engine::Ref<engine::GameObject>> workshopSlots;
    engine::TemplateRef carPrefab{kCarSliderItemTemplate};
    engine::Ref<PopupGUI> popupGUI;
    engine::Ref<engine::GameObject> carTypeSlider;
    Spawner::ItemType gateType = Spawner::ItemType::metalBrick;
    engine::Ref<engine::GameObject> productSelectBlock;
    engine::Ref<engine::GameObject> totalSpeedBlock;
    engine::Ref<engine::GameObject> totalSpeedValue;
    int savedBuildingID = 0;
    int savedWorkshopID = 0;
    int refreshCount = 0;
    int currentProductID = 0;
    float totalSpeed = 0.0f;
    float cameraCurrentSetting = 0.0f;

    // ---- workshop role ----
    void Show();
    // Runs once; the window goes one second later and its buttons no longer act.
    void Hide();
    virtual void UpdateUpgrades();
    void SetProductId(int prodId);
    void drawProducts();
    void drawProductsMotor();
    void drawProductsSuspension();
    void drawProductsColors();

    // ---- gate role ----
    void ShowGateUpgrade();
    void HideGateUpgrade();
    virtual void UpdateUpgradesGate();

    // Kinds 2, 3 and 7 to 15 show the total rate in place of the product slider.
    static bool IsCompactKind(int workshopType) {
        return workshopType == 2 || workshopType == 3 || (workshopType >= 7 && workshopType <= 15);
    }

protected:
    void onCreated() override;

private:
    WorkshopItem* slot(std::size_t index) const;
    // The products of the station's kind: 6 suspensions, 5 engines, 4 colours, any other bodies.
    void drawProductsOfKind();
    // The strip under the title: level number, fill and percent of the next level.
    void showLevelStrip(int levelSum, int levelsPerStep);
    // The first step of both closes: the window stops taking taps and the camera follows again;
    // false when it was closing already.
    bool beginClose();

    engine::Subscription moneyChanged_;
};

// The durability of station kind workshopType at the level of its durability slot (row 1 for a
// stored level below 1), from the last workshops row of the kind; 0 when the kind names no
// durability slot or has no workshops row. A station whose run count reaches it is worn out.
int StationDurability(int workshopType);

// Registers the templates of the workshop window ("Popups/Workshop"), the gate window
// ("Popups/Gates") and the product item unless the world has them.
void registerWorkshopWindowTemplates(engine::World& world, const std::string& workshopName,
                                     const std::string& gatesName);
