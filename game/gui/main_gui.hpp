#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/game_events.hpp"
#include "game/core/vorn_behavior.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class UiImage;
}
class WorkshopHandler;

// The running challenge's target, progress and year on the HUD.
class ChallengeInfoBlock : public VornBehavior {
public:
    engine::Ref<engine::GameObject> currentNumber;
    engine::Ref<engine::GameObject> targetNumber;
    engine::Ref<engine::GameObject> yearNumber;
    engine::Ref<engine::UiImage> challengeImage;

    virtual void Init(int challengeId);
};

// The HUD of a factory scene, published as G::O->mainGUI. Texts are objects with a label (an
// engine::Text or a UITextTarget).
class MainGUI : public VornBehavior {
public:
    using GUIMode = HudMode;
    static const char* modeName(GUIMode mode);

    GUIMode currentMode = GUIMode::Main;
    std::vector<engine::Ref<engine::GameObject>> GUIModeElements1;
    std::vector<engine::Ref<engine::GameObject>> GUIModeElements2;
    std::vector<engine::Ref<engine::GameObject>> GUIModeElements3;
    std::vector<engine::Ref<engine::GameObject>> GUIModeElements4;
    engine::Ref<engine::GameObject> moneyValue;
    engine::Ref<engine::GameObject> keysValue;
    engine::Ref<engine::GameObject> profitPerMinute;
    engine::Ref<engine::GameObject> workshopName;
    engine::Ref<engine::GameObject> questProgress;
    engine::Ref<engine::UiImage> questProgressFill;
    engine::Ref<engine::GameObject> questNotification;
    engine::Ref<engine::GameObject> brokenAlert;
    engine::Ref<engine::UiImage> brokenAlertImage;
    engine::Ref<engine::GameObject> repairedAlert;
    engine::Ref<engine::GameObject> defectiveAlert;
    engine::Ref<engine::GameObject> parkingAlert;
    engine::Ref<engine::GameObject> managerButton;
    engine::Ref<engine::GameObject> managerNotification;
    engine::Ref<engine::GameObject> settingsButton;
    // Indexed by challenge type; element 0 is never used.
    std::vector<engine::Ref<ChallengeInfoBlock>> challengeInfoBlocks;
    engine::Ref<engine::GameObject> questsButton;
    engine::Ref<engine::GameObject> challengesButton;
    engine::Ref<engine::GameObject> exitChallengeButton;
    engine::Ref<engine::GameObject> dateBlock;
    engine::Ref<engine::GameObject> exclBullet;
    engine::Ref<engine::GameObject> yearValueText;
    engine::Ref<engine::GameObject> monthValueText;
    engine::Ref<engine::GameObject> freeCoinNotification;
    engine::Ref<engine::GameObject> rightButtonsContainer;
    bool isAlertShowed = false;
    bool isParkingAlertShowed = false;
    bool repairInProgress = false;
    bool showFPS = false;
    float deltaTime = 0.0f;
    engine::Ref<engine::GameObject> fpsText;
    engine::Ref<engine::GameObject> objectsSelected;
    engine::Ref<engine::GameObject> objectsSelectedValue;
    std::vector<std::shared_ptr<DictTypes::Quest_New>> qdData;

    // ---- called by the other subsystems ----
    void SetGUIMode(GUIMode mode);
    // Money, keys, profit per minute, the prize mark, the quests/exit buttons and the challenge block.
    void UpdateData();
    // The quest bar and its collectable mark.
    void UpdateQuestStatus();
    void CheckQuestComplete(int questNewType);
    // The buttons that follow the date.
    void UpdateButtons();
    void ShowDamagedAlert(int workshopDictID);
    void HideDamagedAlert();
    void ShowRepairedAlert();
    void HideRepairedAlert();
    void ShowDefectiveAlert();
    void HideDefectiveAlert();
    void ShowParkingAlert();
    void HideParkingAlert();
    void ShowWorkshopName(int workshopID);
    void HideWorkshopName();

    // ---- buttons ----
    void onConstructionClick();
    void onManagerClick();
    void onChallengesClick();
    void onQuestsClick();
    void onSettingsClick();
    void onStoreClick();
    void onStatsClick();
    void ShowCurrentChallegeInfo();
    void ExitChallenge();
    void onRotateButton(bool isCCW);

    // The right-hand column's scale for a HUD rectangle of that height-to-width ratio.
    static float rightColumnScale(float heightToWidth) { return heightToWidth <= 1.6f ? 0.75f : 1.0f; }

protected:
    void start() override;
    void update() override;

private:
    // The notices of the player state, the calendar and the floor, from this HUD's first frame on.
    void subscribe();
    std::vector<engine::Subscription> subscriptions_;
    // Repairs every broken placed station of the snapshot for the technician's fee.
    void RepairBrokenStations();
    static std::vector<engine::Ref<WorkshopHandler>> brokenStations(engine::World& world);
    // The broken stations whose run count is at their durability: an overload breaks a station
    // too, but a repair cannot clear it.
    static std::vector<engine::Ref<WorkshopHandler>> wornStations(engine::World& world);
    bool repairing_ = false;
};

// Writes a label: the object's UITextTarget when it has one, else its engine::Text.
void setLabel(engine::GameObject* label, const std::string& text);
// The text of a label's engine::Text (empty when none).
std::string labelText(const engine::GameObject* label);
