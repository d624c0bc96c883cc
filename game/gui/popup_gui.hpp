#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/vorn_behavior.hpp"

#include <nlohmann/json.hpp>

#include <string>

class PopupController;
class WorkshopGUI;

// The popup manager of a factory scene, published as G::O->popupGUI. Every opener instantiates its
// window template under one of the three containers; while any popup is open the floor takes no tap.
class PopupGUI : public VornBehavior {
public:
    engine::TemplateRef workshopPrefab{"Popups/Workshop"};
    engine::TemplateRef gatesPrefab{"Popups/Gates"};
    engine::TemplateRef gatesOpenPrefab{"Popups/GatesOpen"};
    engine::TemplateRef zoneExpandPrefab{"Popups/ZoneExpand"};
    engine::TemplateRef workshopDamagedPrefab{"Popups/WorkshopDamaged"};
    engine::TemplateRef workshopWrongPartPrefab{"Popups/WorkshopWrongPart"};
    engine::TemplateRef workshopOverloadedPrefab{"Popups/WorkshopOverloaded"};
    engine::TemplateRef tutorialPrefab{"Popups/Tutorial"};
    engine::TemplateRef newCompanyPrefab{"Popups/NewCompany"};
    engine::TemplateRef noMoneyPrefab{"Popups/NoMoney"};
    engine::TemplateRef noKeysPrefab{"Popups/NoKeys"};
    engine::TemplateRef settingsPrefab{"Popups/Settings"};
    engine::TemplateRef ratePrefab{"Popups/Rate"};
    engine::TemplateRef rateGamePrefab{"Popups/RateGame"};
    engine::TemplateRef storePrefab{"Popups/Store"};
    engine::TemplateRef challengesPrefab{"Popups/Challenges"};
    engine::TemplateRef storePrefabIpad{"Popups/StoreIpad"};
    engine::TemplateRef constructionPrefab{"Popups/Construction"};
    engine::TemplateRef statsPrefab{"Popups/Stats"};
    engine::TemplateRef questsPrefab{"Popups/Quests"};
    engine::TemplateRef newQuestsPrefab{"Popups/NewQuests"};
    engine::TemplateRef newspaperPrefab{"Popups/Newspaper"};
    engine::TemplateRef newspaperPrefabChallengeFail{"Popups/NewspaperChallengeFail"};
    engine::TemplateRef newspaperPrefabChallengeWin{"Popups/NewspaperChallengeWin"};
    engine::TemplateRef managerPrefab{"Popups/Manager"};

    engine::Ref<engine::GameObject> layoutCenter;
    engine::Ref<engine::GameObject> layoutTop;
    engine::Ref<engine::GameObject> layoutBottom;
    engine::TemplateRef showChallengeInfoPopupPrefab{"Popups/ChallengeInfo"};
    engine::Ref<engine::GameObject> clickBlocker;
    // The scene camera's object (with the touch camera controller); found on the first frame.
    engine::Ref<engine::GameObject> mainCamera;

    // Every template name above, for the registration of the windows.
    std::vector<std::string> templateNames() const;

    // ---- the lock ----
    void SetClickLock(bool isLock);
    // Destroys the window after delay seconds; the interstitial the close asks for never shows.
    static void CloseWindow(engine::GameObject& window, bool showInterstitial, float delay);
    // Releases the lock once no container holds a window (run every second).
    void ScreenUnlocker();

    // ---- openers ----
    void ShowNoMoney();
    void ShowNoKeys();
    void ShowConstruictionWindow();
    void ShowManager();
    void ShowChallenges();
    void ShowNewQuestsWindow();
    void ShowQuestsWindow();
    void ShowSettings();
    void ShowRate();
    void ShowRateGamePopup(int RateType);
    void ShowStoreWindow();
    void ShowStatisticsWindow();
    void ShowChallengeInfoPopup(int challengeId);
    void ShowNewspaper(int newspaperType, int newspaperID, const std::string& companyName,
                       const std::string& value, int companyDictID);
    // Tutorial page stepID (1 to 6, 12, 13; 10 and 14 lead on to 12 and 13), first factory only.
    void ShowTutorial(int stepID);
    void ShowNewCompany();
    void ShowGateUpgrade(int gateID, int gateType);
    void ShowGateUnlock(int gateID);
    void ShowZoneUnlock(int zoneID);
    void ShowWorkshopPopup(int buildingID);
    void ShowWorkshopRepair(int buildingID);
    void ShowWorkshopWrongPart(int buildingID, const std::string& wrongPartName);
    void ShowWorkshopOverloaded(int buildingID);
    void ShowDefectiveNotification();
    void ShowParkingFull();
    // The welcome-back offer of the player state's template.
    void ShowIdleBonus(int minutesAway);
    // The detail popup of a completed quest of the legacy chain, from the player state's template.
    void ShowLegacyQuestCompleted(int questID, int sortID, int place);

    // The store window's template for a rectangle of that height-to-width ratio.
    const engine::TemplateRef& storeTemplateFor(float heightToWidth) const {
        return heightToWidth <= 1.6f ? storePrefabIpad : storePrefab;
    }
    // Top and bottom insets of the statistics window: (s, s) when there is room, else (200, 100).
    static glm::vec2 statisticsInsets(float managerHeight, float windowHeight);

    // The "ui" section of the state dump: every open window with its path from the canvas, whether
    // it is a stand-in and whether it is closing, the texts a player sees on it and the paths below
    // it of its buttons that take taps now (a button in its lock-out second counts).
    // Its "tutorial" entry: the floor's tutorial step and what the tutorial points at now.
    nlohmann::ordered_json uiState() const;

protected:
    void start() override;
    void onDisable() override;
    void onDestroyed() override;

private:
    // The requests of the player state, the calendar and the floor, from this manager's first frame.
    void subscribe();
    engine::Subscription newspaperRequested_;
    engine::Subscription popupRequested_;
    int stateSection_ = 0;
    // Instantiates the template under the container (local position 0, scale 1) and returns its
    // window, with popupGUI set; animation type 3 unless told otherwise.
    PopupController* open(const engine::TemplateRef& prefab, engine::GameObject* container);
    // Instantiates a workshop or gate window under the bottom container, with popupGUI set.
    WorkshopGUI* openWorkshopWindow(const engine::TemplateRef& prefab);
    // Lower-left (l, b), upper-right (-r, -t) offsets of the window, scale 1.
    static void inset(engine::GameObject& window, float l, float t, float r, float b);
    float ownHeightToWidth() const;
    float ownHeight() const;
};
