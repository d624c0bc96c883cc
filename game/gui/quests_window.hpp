#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/render/types.hpp"
#include "game/core/dict_types.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/services/ads_agent.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ScrollRect;
class UiImage;
} // namespace engine

class NewQuestsWindow;
class QuestsWindow;
struct QuestCardText;

// One numbered cell of the legacy chain's grid; a tap opens the detail popup of its quest.
class QuestGridItem : public VornBehavior {
public:
    // The column of the cell: places 1, 2 and 3.
    enum class QuestType { Body = 0, Suspension = 1, Engine = 2 };

    bool isActive = false;
    bool isAvailable = false;
    // The quest's row id; 0 marks a cell that shows no quest.
    int questId = 0;
    // Position in its column, from 1.
    int questDrawIndex = 0;
    // Background pictures: 1 available, 3 active, 5 locked.
    std::string backImage1;
    std::string backImage3;
    std::string backImage5;
    // Fill pictures: 3 in progress, 2 complete.
    std::string frontImage2;
    std::string frontImage3;
    engine::Ref<engine::GameObject> cellImage;
    engine::Ref<engine::GameObject> cellFill;
    engine::TemplateRef questPopup;
    engine::Ref<engine::GameObject> questNumberText;
    engine::Ref<QuestsWindow> questMainWindow;
    engine::Rgba colorAvailable;
    engine::Rgba colorActive;
    engine::Rgba colorLocked;
    int questNumber = 0;
    QuestType questType = QuestType::Body;
    engine::Ref<PopupGUI> popupGUI;
    // The connector to the cell before it.
    std::vector<engine::Ref<engine::GameObject>> links;

    void Init(int questID, int questNumberValue);
    void UpdateData();
    void onQuestClick();
};

// One window class in three roles: the legacy chain's grid (neither flag), the detail popup of one
// legacy quest (isPopup) and a card of the new quest line in NewQuestsWindow (isNewQuest, with
// isPopup set too). Template objects a role does not use stay unset.
class QuestsWindow : public PopupController {
public:
    // ---- the grid ----
    engine::Ref<engine::ScrollRect> scrollObject;
    engine::Ref<engine::GameObject> questColumn1;
    engine::Ref<engine::GameObject> questColumn2;
    engine::Ref<engine::GameObject> questColumn3;
    // The object whose grid layout is sized to the tallest column.
    engine::Ref<engine::GameObject> ScrollContent;
    engine::TemplateRef questRowPrefab;

    // ---- the detail popup and the card ----
    engine::Ref<engine::GameObject> buttonStart;
    engine::Ref<engine::GameObject> buttonCancel;
    engine::Ref<engine::GameObject> blockGetReward;
    engine::Ref<engine::GameObject> blockGetRewardMoney;
    engine::Ref<engine::GameObject> CompleteAnotherWarning;
    engine::Ref<engine::GameObject> CompletePrevWarning;
    engine::Ref<engine::GameObject> ProgressBlock;
    engine::Ref<engine::GameObject> RewardMoney;
    engine::Ref<engine::GameObject> RewardWorkshop;
    engine::Ref<engine::GameObject> RewardPart;
    engine::Ref<engine::GameObject> RewardMoneyAmount;
    engine::Ref<engine::GameObject> RewardWorkshopName;
    engine::Ref<engine::GameObject> RewardPartName;
    engine::Ref<engine::UiImage> RewardWorkshopImage;
    engine::Ref<engine::UiImage> RewardPartImage;
    engine::Ref<engine::GameObject> questTitle;
    engine::Ref<engine::GameObject> questDescription;
    engine::Ref<engine::GameObject> questProgressValue;
    engine::Ref<engine::UiImage> questProgressFill;
    engine::Ref<engine::UiImage> questImage;
    engine::Ref<engine::UiImage> questImageExtra;
    // Everything that describes the quest; hidden when its design row is missing.
    engine::Ref<engine::GameObject> questContent;
    // The buttons that collect through a rewarded video, shown only while one can be shown.
    std::vector<engine::Ref<engine::GameObject>> rewardVideoButtons;

    std::vector<engine::Ref<engine::GameObject>> questButtons1;
    std::vector<engine::Ref<engine::GameObject>> questButtons2;
    std::vector<engine::Ref<engine::GameObject>> questButtons3;
    // The listed legacy quests of each place by sort id.
    std::map<int, std::shared_ptr<DictTypes::Quest>> questList1;
    std::map<int, std::shared_ptr<DictTypes::Quest>> questList2;
    std::map<int, std::shared_ptr<DictTypes::Quest>> questList3;
    engine::Ref<engine::GameObject> questNumberNew;
    engine::Ref<engine::GameObject> helperHand;
    int newQuestDictID = 1;
    int newQuestType = 1;
    bool isNewQuest = false;
    engine::Ref<QuestsWindow> questMainWindow;
    engine::Ref<NewQuestsWindow> questMainWindowNew;
    int lastCompletedQuest1 = 0;
    int lastCompletedQuest2 = 0;
    int lastCompletedQuest3 = 0;
    int nextAvailableQuest1 = 0;
    int nextAvailableQuest2 = 0;
    int nextAvailableQuest3 = 0;
    int showCount = 0;
    int rewardRate = 1;
    int activeQuestID = 0;
    int activeQuestProgress = 0;
    int QuestID = 0;
    int QuestNumber = 0;
    int QuestPlace = 0;
    bool needLock = false;
    bool isPopup = false;

    // Cell height of the grid: 342.4 a row of the tallest column and 560 for the rest.
    static float gridCellHeight(int rows) { return static_cast<float>(rows) * 342.4f + 560.0f; }

    virtual void RenderQuestsBlock();
    virtual void ShowPopup(bool isDirectCall);
    virtual void ShowPopupNew(int questNewType);

    void StartQuest();
    void CancelQuest();
    // Collects the reward of a complete quest; anything else collects nothing.
    void GetReward();
    void GetRewardAds();
    void rewardListener();
    void OnAdsCallback(AdsAgent::AdsStatus adsStatus);
    void HidePopup();
    void LockScroll();

protected:
    void onCreated() override;

private:
    // Whether a closing window holds this one: then its actions do nothing.
    bool actionsClosed() const;
    void styleCell(QuestGridItem& cell, int sortId, int next, float percent);
    void hideQuestBlocks();
    void applyCardText(const QuestCardText& text);
    void showProgress(int progress, int target);
    void setProgress(int progress, int target);
    // The reward block of the prize type, its video buttons only while a video can be shown.
    void showRewardBlock(int prizeType);
    void setActiveLegacyQuest(int questId);
    void collectNewQuest();
    void collectLegacyQuest();
    void newQuestFollowUps(const DictTypes::Quest_New& quest);
    // What every reward ends with: the zone count for the quests and the first reward's sync.
    void afterAnyReward();

    engine::Subscription questsChanged_;
    engine::Subscription windowQuery_;
    engine::Subscription adsSubscription_;
    // The quest a running rewarded video would pay for: the card's row id or the legacy row id.
    int videoQuest_ = 0;
};

// The window of the three quest places: the main quest's card and the two extra quests' cards.
class NewQuestsWindow : public PopupController {
public:
    engine::Ref<QuestsWindow> mainQuest;
    engine::Ref<QuestsWindow> extraQuest1;
    engine::Ref<QuestsWindow> extraQuest2;
    // Shown once the last main quest is done.
    engine::Ref<engine::GameObject> completedBlock;

    virtual void RenderQuestsBlocks();

protected:
    void onCreated() override;
    void start() override;

private:
    engine::Subscription questsChanged_;
    engine::Subscription windowQuery_;
};

// The templates of the quest windows: the new-quest window, the legacy grid, its row of three cells
// and the legacy detail popup (also PlayerData::questPopup).
inline constexpr const char* kQuestDetailTemplate = "Popups/QuestDetail";
inline constexpr const char* kQuestRowTemplate = "Popups/QuestRow";
void registerQuestWindowTemplates(engine::World& world, const std::string& questsName,
                                  const std::string& newQuestsName);
