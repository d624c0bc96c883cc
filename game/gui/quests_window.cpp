/*
 * Runs the legacy quest grid, the detail popup of a legacy quest and the cards of the new quest
 * line; one window class plays all three parts, told apart by isPopup and isNewQuest. Progress
 * lives in metrics variables, which each render reads again and each collection checks before it
 * pays. A tapped grid cell opens a popup that points back to the grid; starting, cancelling or
 * collecting there writes the variables first and then redraws the grid and the HUD bar. The
 * holder of the new cards hands each one its place and redraws them when the new quests change.
 */
#include "game/gui/quests_window.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/layout.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/quest_card.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/player_data.hpp"
#include "game/player/quest_events.hpp"

#include <algorithm>
#include <functional>

namespace {

// Reads the database at each call, so a value written a moment ago is seen at once.
int intVariable(const std::string& name) {
    return variableInt(metricsDb().GetVariable(name).number);
}

// An empty reference is skipped, so a layout that lacks one of the blocks still works.
void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->setActive(on);
}

void showImage(const engine::Ref<engine::UiImage>& image, bool on) {
    if (engine::UiImage* i = image.get()) i->gameObject().setActive(on);
}

void setSprite(const engine::Ref<engine::UiImage>& image, const std::string& sprite) {
    if (engine::UiImage* i = image.get()) i->sprite = sprite;
}

MainGUI* hud() {
    return G::O ? G::O->mainGUI.get() : nullptr;
}

void refreshHudQuestBar() {
    if (MainGUI* h = hud()) h->UpdateQuestStatus();
}

// Gives null when the popup layer, its camera or the controller is missing; callers then skip the
// camera step.
engine::TouchCameraController* touchCamera(PopupGUI* popup) {
    engine::GameObject* cam = popup ? popup->mainCamera.get() : nullptr;
    return cam ? cam->getComponent<engine::TouchCameraController>() : nullptr;
}

// The follow factor a camera gets back when a popup that held it closes; 15 stands in while no
// Variables exist.
float camFollowFactor() {
    if (G::O)
        if (Variables* v = G::O->Variables.get()) return v->CamFollowFactor;
    return 15.0f;
}

// A quest counts as complete at its target; a target of 0 is never reached.
bool isComplete(int progress, int target) {
    return target > 0 && progress >= target;
}

// A challenge needs one win, whatever its row says. Drawing the card and collecting the reward
// both go through here, so they agree on when a quest is complete.
int newQuestTarget(const DictTypes::Quest_New& quest) {
    return quest.type == QuestEventType::ChallengeWon ? 1 : quest.target_number;
}

std::string progressText(int progress, int target) {
    return std::to_string(progress) + " / <b><color=#FFDD8A>" + std::to_string(target) + "</color></b>";
}

// Returns a reference and so has no way to report a missing manager except by throwing.
LocalizationManager& l10n() {
    LocalizationManager* manager = G::O ? G::O->L10n.get() : nullptr;
    if (!manager) throw LocalizationManagerException("No localization manager");
    return *manager;
}

} // namespace

// ---------------------------------------------------------------- grid cells

void QuestGridItem::Init(int questID, int questNumberValue) {
    engine::logInfo("questID: {}", questID);
    engine::logInfo("questNumber: {}", questNumberValue);
    // questId is the row id the popup loads; questNumber is the quest's position in its column and
    // is what the label shows.
    questId = questID;
    questNumber = questNumberValue;
    setLabel(questNumberText.get(), std::to_string(questNumberValue));
    // UpdateData() also reads questDrawIndex, so the grid has to set that before it calls Init().
    UpdateData();
}

// Links are hidden but not shown again, which is enough because every render of the grid creates
// new cells.
void QuestGridItem::UpdateData() {
    // The first cell of a column has nothing before it to connect to.
    if (questDrawIndex == 1 || questNumber == 1)
        for (const auto& link : links)
            show(link, false);
}

void QuestGridItem::onQuestClick() {
    engine::logInfo("SHOW QUEST {} POPUP", questId);
    PopupGUI* popup = popupGUI.get();
    engine::GameObject* layout = popup ? popup->layoutCenter.get() : nullptr;
    if (!layout) {
        engine::logWarning("Quest {}: no popup layout to open its window in", questId);
        return;
    }
    engine::GameObject& object = world().instantiate(questPopup, layout);
    object.transform().localPosition = glm::vec3(0.0f);
    object.transform().localScale = glm::vec3(1.0f);
    QuestsWindow* window = object.getComponentInChildren<QuestsWindow>(true);
    if (!window) {
        engine::logError("The quest popup template \"{}\" has no QuestsWindow", questPopup.name);
        // Without its window the new object could not be driven or closed, so it is removed again.
        world().destroy(object);
        return;
    }
    window->popupAnimationType = PopupController::PopupAnimationType::WindowFullscreenCenter;
    window->popupGUI = popup;
    window->QuestID = questId;
    window->QuestNumber = questNumber;
    // questType counts columns from 0, QuestPlace from 1 like the place column of the quest table:
    // the first column gives 1.
    window->QuestPlace = static_cast<int>(questType) + 1;
    window->questMainWindow = questMainWindow;
    // Has to come last, since ShowPopup() reads the ids and the popup layer set above. With false
    // it neither stops the camera nor locks clicks.
    window->ShowPopup(false);
}

// ---------------------------------------------------------------- QuestsWindow

void QuestsWindow::onCreated() {
    // A change redraws the window in the part it is playing. isNewQuest is tested first because a
    // new card sets isPopup as well.
    questsChanged_ = GameEvents::legacyQuestsChanged.subscribe([this] {
        if (isNewQuest)
            ShowPopupNew(newQuestType);
        else if (isPopup)
            ShowPopup(false);
        else
            RenderQuestsBlock();
    });
    windowQuery_ = GameEvents::windowQuery.subscribe([this](WindowQuery& query) {
        // A window that is already waiting for destruction doesn't count as open.
        if (query.role == WindowRole::QuestDetail && isPopup && !gameObject().pendingDestroy())
            query.open = true;
    });
}

// A card of the new line is closed through its holder, so the holder's state counts too. Start,
// cancel and reward taps during the closing are ignored this way.
bool QuestsWindow::actionsClosed() const {
    if (isClosing()) return true;
    const NewQuestsWindow* holder = questMainWindowNew.get();
    return holder && holder->isClosing();
}

void QuestsWindow::LockScroll() {
    if (engine::ScrollRect* s = scrollObject.get()) s->horizontal = s->vertical = false;
}

// ---- the grid ----

void QuestsWindow::RenderQuestsBlock() {
    // The counters hold the sort_id of the last quest done in each column: with 4 done, number 5
    // is the next to start.
    lastCompletedQuest1 = intVariable("quests_completed1");
    lastCompletedQuest2 = intVariable("quests_completed2");
    lastCompletedQuest3 = intVariable("quests_completed3");
    activeQuestID = intVariable("active_quest_id");
    activeQuestProgress = intVariable("active_quest_progress");
    nextAvailableQuest1 = lastCompletedQuest1 + 1;
    nextAvailableQuest2 = lastCompletedQuest2 + 1;
    nextAvailableQuest3 = lastCompletedQuest3 + 1;
    questList1.clear();
    questList2.clear();
    questList3.clear();

    // These arrays let the loops below treat the three columns alike, with index p standing for
    // place p + 1.
    int* next[3] = {&nextAvailableQuest1, &nextAvailableQuest2, &nextAvailableQuest3};
    std::map<int, std::shared_ptr<DictTypes::Quest>>* lists[3] = {&questList1, &questList2, &questList3};
    engine::GameObject* columns[3] = {questColumn1.get(), questColumn2.get(), questColumn3.get()};
    std::vector<engine::Ref<engine::GameObject>>* cells[3] = {&questButtons1, &questButtons2, &questButtons3};

    // A column lists its active quest, the one to start next and the locked ones after it.
    int largest[3] = {0, 0, 0};
    for (const auto& q : dictionaryDb().GetTableData<DictTypes::Quest>()) {
        if (q->place < 1 || q->place > 3 || q->sort_id == 0) continue;
        const int p = q->place - 1;
        // When two rows share a place and sort_id, the first one read is kept.
        if (lists[p]->count(q->sort_id)) continue;
        // With 5 as the next number the column lists 5 and up. The active quest is matched by row
        // id and stays listed even if its number is lower.
        if (q->sort_id >= *next[p] || q->id == activeQuestID) {
            lists[p]->emplace(q->sort_id, q);
            largest[p] = std::max(largest[p], q->sort_id);
        }
    }
    // In a finished column the next number lies beyond the last listed quest. It becomes 0, which
    // no listed quest has, so no cell is drawn as available.
    for (int p = 0; p < 3; ++p)
        if (*next[p] > largest[p]) *next[p] = 0;

    int rows[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        // The cells of the last render go with their rows.
        cells[p]->clear();
        engine::GameObject* column = columns[p];
        if (!column) continue;
        // Going backwards keeps the remaining indexes valid even if a destroyed child leaves its
        // parent at once.
        for (int i = column->childCount() - 1; i >= 0; --i)
            world().destroy(*column->child(i));
        // Rounds up to full rows of three: 7 quests give (7 + 2) / 3 = 3 rows with 9 cells, and an
        // empty list gives none.
        rows[p] = (static_cast<int>(lists[p]->size()) + 2) / 3;
        for (int r = 0; r < rows[p]; ++r) {
            engine::GameObject& row = world().instantiate(questRowPrefab, column);
            row.transform().localPosition = glm::vec3(0.0f);
            row.transform().localScale = glm::vec3(1.0f);
            for (int c = 0; c < 3; ++c)
                if (engine::GameObject* cell = row.child(c)) cells[p]->emplace_back(cell);
        }
    }

    // Stays 0 when there is no active quest, its row is missing or its target is 0, which also
    // avoids a division by zero.
    float percent = 0.0f;
    if (activeQuestID > 0) {
        bool exists = false;
        const auto active = dictionaryDb().GetRowData<DictTypes::Quest>(activeQuestID, exists);
        if (exists && active) {
            if (active->target_number > 0)
                percent = static_cast<float>(activeQuestProgress) / static_cast<float>(active->target_number);
            engine::logInfo("questProgressPercent: {}", percent);
            engine::logInfo("activeQuestProgress: {}", activeQuestProgress);
            engine::logInfo("questDictData.target_number: {}", active->target_number);
        } else {
            engine::logWarning("active_quest_id {} names no Quest row", activeQuestID);
        }
    }

    for (int p = 0; p < 3; ++p) {
        size_t i = 0;
        // Counts from 1 because the active quest may lie below the next number. A gap in the
        // numbering only logs a line and uses up no cell: keys 5 and 7 take cells 0 and 1.
        for (int key = 1; key <= largest[p]; ++key) {
            auto it = lists[p]->find(key);
            if (it == lists[p]->end()) {
                engine::logInfo("{} KEY NOT FOUND:  {}", p + 1, key);
                continue;
            }
            const DictTypes::Quest& quest = *it->second;
            engine::logInfo("{} = {}", i, key);
            if (p == 2) engine::logInfo("CHECK {} AND {}", quest.id, activeQuestID);
            if (i >= cells[p]->size()) break;
            engine::GameObject* cellObject = (*cells[p])[i].get();
            ++i;
            QuestGridItem* cell = cellObject ? cellObject->getComponent<QuestGridItem>() : nullptr;
            if (!cell) continue;
            // i has already moved on, so the first cell gets index 1, the value at which
            // UpdateData() hides the links.
            cell->questDrawIndex = static_cast<int>(i);
            cell->Init(quest.id, key);
            cell->popupGUI = popupGUI;
            cell->questType = static_cast<QuestGridItem::QuestType>(p);
            cell->questMainWindow = this;
            styleCell(*cell, key, *next[p], percent);
        }
    }

    if (engine::GameObject* content = ScrollContent.get())
        if (auto* grid = content->getComponent<engine::GridLayoutGroup>()) {
            // The column with the most rows sets the height. The content is then marked so that
            // the layout picks up the new size.
            grid->cellSize = {1440.0f, gridCellHeight(std::max({rows[0], rows[1], rows[2], 0}))};
            engine::markLayoutDirty(*content);
        }

    // Rows come in threes, so a column can end with unused cells: 7 quests leave 2 of 9. They are
    // known by questId 0, which is why this runs after all Init() calls.
    for (auto* list : cells)
        for (const auto& c : *list)
            if (engine::GameObject* o = c.get())
                if (auto* cell = o->getComponent<QuestGridItem>(); !cell || cell->questId == 0)
                    world().destroy(*o);
}

void QuestsWindow::styleCell(QuestGridItem& cell, int sortId, int next, float percent) {
    auto* number = cell.questNumberText ? cell.questNumberText->getComponent<engine::Text>() : nullptr;
    auto* back = cell.cellImage ? cell.cellImage->getComponent<engine::UiImage>() : nullptr;
    auto* fill = cell.cellFill ? cell.cellFill->getComponent<engine::UiImage>() : nullptr;
    // Later siblings are drawn over earlier ones, so this lifts the cell above its neighbours. The
    // reordering doesn't disturb the filling of the grid, since the cells were collected
    // beforehand.
    const auto moveLast = [&cell] {
        if (engine::GameObject* image = cell.cellImage.get()) image->setAsLastSibling();
        cell.gameObject().setAsLastSibling();
    };
    // Tested before the next number, because the active quest is often the next one too: with 4
    // done and number 5 running, 5 must appear as active and not as available.
    if (cell.questId == activeQuestID) {
        if (number) number->color = cell.colorActive;
        cell.isActive = true;
        cell.isAvailable = false;
        if (back) back->sprite = cell.backImage3;
        if (fill) {
            // A full quest gets a different fill picture, which marks it as ready to collect.
            fill->sprite = percent >= 1.0f ? cell.frontImage2 : cell.frontImage3;
            fill->fillAmount = percent;
        }
        show(cell.cellFill, true);
        moveLast();
    } else if (sortId == next) {
        if (number) number->color = cell.colorAvailable;
        cell.isAvailable = true;
        cell.isActive = false;
        if (back) back->sprite = cell.backImage1;
        show(cell.cellFill, false);
        moveLast();
    } else {
        if (number) number->color = cell.colorLocked;
        if (back) back->sprite = cell.backImage5;
        cell.isActive = false;
        cell.isAvailable = false;
        show(cell.cellFill, false);
    }
}

// ---- the texts of a quest ----

void QuestsWindow::hideQuestBlocks() {
    // Each showing starts from this blank state and then turns on only what applies, so a redraw
    // leaves no block of the former state behind.
    for (const auto* o :
         {&buttonStart, &buttonCancel, &blockGetReward, &blockGetRewardMoney, &CompleteAnotherWarning,
          &CompletePrevWarning, &ProgressBlock, &RewardMoney, &RewardWorkshop, &RewardPart})
        show(*o, false);
}

// Turns blocks on but none off, so hideQuestBlocks() has to run first. Legacy quests set no extra
// icon; for new ones ShowPopupNew() hides the old icon beforehand.
void QuestsWindow::applyCardText(const QuestCardText& text) {
    setLabel(questTitle.get(), text.title);
    setLabel(questDescription.get(), text.description);
    if (text.picture) setSprite(questImage, *text.picture);
    if (text.extraIcon) {
        setSprite(questImageExtra, *text.extraIcon);
        showImage(questImageExtra, true);
    }
    switch (text.reward) {
    case QuestCardText::Reward::Money:
        show(RewardMoney, true);
        setLabel(RewardMoneyAmount.get(), text.rewardText);
        break;
    case QuestCardText::Reward::Workshop:
        show(RewardWorkshop, true);
        setLabel(RewardWorkshopName.get(), text.rewardText);
        setSprite(RewardWorkshopImage, text.rewardPicture);
        break;
    case QuestCardText::Reward::Part:
        show(RewardPart, true);
        setLabel(RewardPartName.get(), text.rewardText);
        setSprite(RewardPartImage, text.rewardPicture);
        break;
    case QuestCardText::Reward::None:
        break;
    }
}

void QuestsWindow::showProgress(int progress, int target) {
    show(ProgressBlock, true);
    setProgress(progress, target);
}

// Separate from showProgress() so that the values can be set while the block stays hidden. 3 of 12
// fills a quarter of the bar; a target of 0 leaves it empty.
void QuestsWindow::setProgress(int progress, int target) {
    if (engine::UiImage* fill = questProgressFill.get())
        fill->fillAmount = target > 0 ? static_cast<float>(progress) / static_cast<float>(target) : 0.0f;
    setLabel(questProgressValue.get(), progressText(progress, target));
}

void QuestsWindow::showRewardBlock(int prizeType) {
    // Money has a block of its own, and every other prize type shares the second one. The video
    // buttons appear only while a video is available.
    show(prizeType == 1 ? blockGetRewardMoney : blockGetReward, true);
    const bool video = window_style::videoAvailable();
    for (const auto& b : rewardVideoButtons)
        show(b, video);
}

// ---- the detail popup of a legacy quest ----

void QuestsWindow::ShowPopup(bool isDirectCall) {
    ++showCount;
    needLock = isDirectCall;
    isPopup = true;
    PopupGUI* popup = popupGUI.get();
    if (isDirectCall) {
        // A follow factor of 0 holds the camera still behind the popup. HidePopup() restores it
        // and unlocks clicks when needLock is set.
        if (engine::TouchCameraController* cam = touchCamera(popup)) {
            cameraCurrentSetting = cam->followFactor;
            cam->followFactor = 0.0f;
        }
        if (popup) popup->SetClickLock(true);
    }
    hideQuestBlocks();

    lastCompletedQuest1 = intVariable("quests_completed1");
    lastCompletedQuest2 = intVariable("quests_completed2");
    lastCompletedQuest3 = intVariable("quests_completed3");
    activeQuestID = intVariable("active_quest_id");
    activeQuestProgress = intVariable("active_quest_progress");
    const int completed[3] = {lastCompletedQuest1, lastCompletedQuest2, lastCompletedQuest3};
    // A place outside 1 to 3 has no counter, so next is 0.
    const int next = QuestPlace >= 1 && QuestPlace <= 3 ? completed[QuestPlace - 1] + 1 : 0;

    // Redraws go through this method too; the counter keeps the opening animation to the first
    // showing.
    if (showCount == 1) window_style::playState(gameObject(), "WorkshopShow");

    bool exists = false;
    const auto quest = dictionaryDb().GetRowData<DictTypes::Quest>(QuestID, exists);
    // With no row the whole content is hidden, so the placeholder texts of the template don't
    // show.
    show(questContent, exists);
    if (!exists || !quest) {
        engine::logWarning("QuestsWindow: no Quest row {}; the popup shows nothing of it", QuestID);
        return;
    }
    applyCardText(questCardText(*quest, l10n(), dictionaryDb()));

    const int target = quest->target_number;
    // Four cases follow: free to start, running, ready to collect, and blocked. A quest can be
    // started only when none is active and it is the next one of its column.
    if (activeQuestID == 0 && QuestNumber == next) {
        show(buttonStart, true);
        showProgress(0, target);
    } else if (activeQuestID == QuestID && !isComplete(activeQuestProgress, target)) {
        showProgress(activeQuestProgress, target);
        show(buttonCancel, true);
    } else if (activeQuestID == QuestID) {
        showRewardBlock(quest->prize_type);
    } else {
        engine::logInfo("activeQuestID: {}", activeQuestID);
        engine::logInfo("questDictData.sort_id: {}", quest->sort_id);
        engine::logInfo("questRowNext: {}", next);
        // The block itself stays hidden here; only its values are brought up to date.
        setProgress(0, target);
        // The two warnings exclude each other. With next at 5, quest 7 asks for the earlier ones
        // first, while quest 5 names the other active quest as the obstacle.
        show(CompletePrevWarning, next < quest->sort_id);
        show(CompleteAnotherWarning, activeQuestID >= 1 && quest->sort_id == next);
    }
}

void QuestsWindow::StartQuest() {
    if (actionsClosed()) return;
    setActiveLegacyQuest(QuestID);
}

void QuestsWindow::CancelQuest() {
    if (actionsClosed()) return;
    setActiveLegacyQuest(0);
}

// Id 0 means that no legacy quest is active. Starting and cancelling both reset the progress, so a
// cancelled quest begins again from 0.
void QuestsWindow::setActiveLegacyQuest(int questId) {
    DataManager& m = metricsDb();
    m.SetVariable<int>("active_quest_id", questId);
    m.SetVariable<int>("active_quest_progress", 0);
    // The grid reads the variables again, so it is redrawn only after both are written.
    if (QuestsWindow* grid = questMainWindow.get()) grid->RenderQuestsBlock();
    refreshHudQuestBar();
    HidePopup();
}

void QuestsWindow::HidePopup() {
    // This gate covers all the steps below: when beginClosing() returns false, no lock is released
    // and no second close is requested.
    if (!beginClosing()) return;
    engine::logInfo("HidePopup: {}", needLock);
    PopupGUI* popup = popupGUI.get();
    if (needLock) {
        if (engine::TouchCameraController* cam = touchCamera(popup)) cam->followFactor = camFollowFactor();
        if (popup) popup->SetClickLock(false);
    }
    window_style::playState(gameObject(), "WorkshopHide");
    PopupGUI::CloseWindow(gameObject(), ShowInterstitialOnClose(), 1.0f);
}

// ---- a card of the new quest line ----

void QuestsWindow::ShowPopupNew(int questNewType) {
    // Hidden on each draw and shown again only at the end, so the hand vanishes once the first
    // reward is collected.
    show(helperHand, false);
    isNewQuest = true;
    // Remembered for later redraws, which come from the change event and from collecting a reward.
    newQuestType = questNewType;
    ++showCount;
    needLock = false;
    isPopup = true;
    hideQuestBlocks();
    showImage(questImageExtra, false);

    lastCompletedQuest1 = intVariable("new_quests_completed1");
    lastCompletedQuest2 = intVariable("new_quests_completed2");
    lastCompletedQuest3 = intVariable("new_quests_completed3");
    std::shared_ptr<DictTypes::Quest_New> quest;
    // Any other place leaves quest null, and the card then hides its content.
    if (questNewType >= 1 && questNewType <= 3) {
        const QuestPlaceVariables& vars = kQuestPlaces[questNewType - 1];
        activeQuestID = intVariable(vars.idVariable);
        activeQuestProgress = intVariable(vars.progressVariable);
        // The id variable of a new quest holds its sort_id within the place, unlike
        // active_quest_id of the legacy line, which holds a row id.
        for (const auto& q : dictionaryDb().GetTableData<DictTypes::Quest_New>())
            if (q->place == questNewType && q->sort_id == activeQuestID) quest = q;
    }
    show(questContent, quest != nullptr);
    if (!quest) {
        engine::logWarning(
            "QuestsWindow: no Quest_New row of place {} with sort id {}; the card shows nothing",
            questNewType, activeQuestID);
        return;
    }
    // The row id is kept because collectNewQuest() loads the quest by it, not by place and number.
    newQuestDictID = quest->id;
    if (questNewType == 1) setLabel(questNumberNew.get(), std::to_string(activeQuestID));
    applyCardText(questCardText(*quest, l10n(), dictionaryDb()));

    const int target = newQuestTarget(*quest);
    if (!isComplete(activeQuestProgress, target)) {
        showProgress(activeQuestProgress, target);
    } else {
        showRewardBlock(quest->prize_type);
        // The tutorial points at the very first reward.
        show(helperHand, quest->id == 1);
    }
}

// ---- rewards ----

void QuestsWindow::GetReward() {
    if (!actionsClosed()) {
        if (isNewQuest)
            collectNewQuest();
        else
            collectLegacyQuest();
    }
    // The rate applies to one attempt only. It is reset even when nothing was collected, so a
    // tripled rate can't carry over to the next reward.
    rewardRate = 1;
}

void QuestsWindow::rewardListener() {
    // Triples the money of a reward: a prize of 200 pays 600. Workshops and parts are unaffected,
    // since the rate is used only for money.
    rewardRate = 3;
    GetReward();
}

void QuestsWindow::GetRewardAds() {
    if (actionsClosed()) return;
    AdsAgent* ads = G::O ? G::O->AdsAgent.get() : nullptr;
    if (!ads) return;
    // The quest and the subscription are set before the video is requested, so an event raised
    // during that call finds both in place.
    videoQuest_ = isNewQuest ? newQuestDictID : QuestID;
    // The callback holds a reference and not a bare pointer, because the window may be gone before
    // the video ends.
    engine::Ref<QuestsWindow> self = this;
    adsSubscription_ = ads->OnAdsEvent.subscribe([self](AdsAgent::AdsStatus status) {
        if (QuestsWindow* w = self.get()) w->OnAdsCallback(status);
    });
    ads->ShowRewardedVideo();
}

void QuestsWindow::OnAdsCallback(AdsAgent::AdsStatus adsStatus) {
    // Copied first, since the fields are cleared for every status and the comparison below still
    // needs the id.
    const int quest = videoQuest_;
    adsSubscription_.reset();
    videoQuest_ = 0;
    if (adsStatus != AdsAgent::AdsStatus::RewardVideoFinished) return;
    // The reward of a video is the one of the quest it was started for.
    if (quest == 0 || quest != (isNewQuest ? newQuestDictID : QuestID)) {
        engine::logWarning("A rewarded video for quest {} ended after its reward was collected", quest);
        return;
    }
    rewardListener();
}

void QuestsWindow::collectNewQuest() {
    bool exists = false;
    const auto quest = dictionaryDb().GetRowData<DictTypes::Quest_New>(newQuestDictID, exists);
    if (!exists || !quest || quest->place < 1 || quest->place > 3) {
        engine::logWarning("GetReward: no Quest_New row {} of a quest place", newQuestDictID);
        return;
    }
    const int place = quest->place;
    const int sortId = quest->sort_id;
    const QuestPlaceVariables& vars = kQuestPlaces[place - 1];
    // Checks the stored state and not what the card displays. After a collection the progress is
    // back at 0, so a second attempt for the same quest is refused.
    if (intVariable(vars.idVariable) != sortId ||
        !isComplete(intVariable(vars.progressVariable), newQuestTarget(*quest))) {
        engine::logWarning("GetReward: quest {} of place {} is not complete", sortId, place);
        return;
    }
    PlayerData* pd = G::playerData();
    // Tested before anything is written, so that a missing player leaves the quest complete and
    // still collectable.
    if (!pd) return;
    // One reward per completion: a video still running pays nothing once this one is collected.
    adsSubscription_.reset();
    videoQuest_ = 0;

    DataManager& m = metricsDb();
    // The highest number of each chain caps the next id: with a maximum of 105, finishing 105
    // gives min(106, 105) = 105.
    const int maxQuest[3] = {pd->maxQuest1, pd->maxQuest2, pd->maxQuest3};
    m.SetVariable<int>("new_quests_completed" + std::to_string(place), sortId);
    // The last quest of a chain stays active once done.
    m.SetVariable<int>(vars.idVariable, std::min(sortId + 1, maxQuest[place - 1]));
    m.SetVariable<int>(vars.progressVariable, 0);
    // Other prizes name what the quest unlocks; the build menu and the product lists read the counters.
    if (quest->prize_type == 1)
        pd->changeMoney(static_cast<std::int64_t>(rewardRate) * quest->prize_number, false);
    // The player's values and the HUD are refreshed once all variables and the money are written;
    // the server is updated after that, so it gets the finished state.
    pd->UpdateVariables();
    pd->refreshQuestEvents();
    refreshHudQuestBar();
    pd->UpdateServerData();
    ShowPopupNew(newQuestType);
    // quest still points to the collected row, although ShowPopupNew() has moved newQuestDictID on
    // to the following quest.
    newQuestFollowUps(*quest);
    afterAnyReward();
}

void QuestsWindow::newQuestFollowUps(const DictTypes::Quest_New& quest) {
    PopupGUI* popup = popupGUI.get();
    // A card without its own link to the popup layer uses the global one. If there is none either,
    // a follow-up only hides the quests window.
    if (!popup && G::O) popup = G::O->popupGUI.get();
    // Each follow-up takes the place of the quests window, which closes before it opens.
    const auto followUp = [&](const std::function<void(PopupGUI&)>& open) {
        if (NewQuestsWindow* holder = questMainWindowNew.get()) holder->Hide();
        if (popup) open(*popup);
    };
    const auto tutorial = [&](int page) { followUp([page](PopupGUI& p) { p.ShowTutorial(page); }); };
    const auto rating = [&](int type) { followUp([type](PopupGUI& p) { p.ShowRateGamePopup(type); }); };

    if (quest.place == 1 && quest.sort_id == 2) tutorial(4);
    // The flag is set before the page opens, so page 3 appears once even if the quest is collected
    // again later.
    if (quest.place == 1 && quest.sort_id == 1 && intVariable("tutorial_step3") == 0) {
        metricsDb().SetVariable<int>("tutorial_step3", 1);
        tutorial(3);
    }
    // From here on quests are matched by row id, whereas the two checks above go by place and
    // number.
    if (quest.id == 15) tutorial(5);
    if (quest.id == 115) tutorial(6);
    if (quest.id == 13) rating(1);
    if (quest.id == 35) rating(2);
    if (quest.id == 83) rating(2);
    if (quest.id == 100) rating(1);
}

void QuestsWindow::collectLegacyQuest() {
    bool exists = false;
    const auto quest = dictionaryDb().GetRowData<DictTypes::Quest>(QuestID, exists);
    if (!exists || !quest || quest->place < 1 || quest->place > 3) {
        engine::logWarning("GetReward: no Quest row {} of a quest place", QuestID);
        return;
    }
    // active_quest_id holds a row id here, so it is compared with QuestID directly. Only the one
    // active legacy quest can pay out.
    if (intVariable("active_quest_id") != QuestID ||
        !isComplete(intVariable("active_quest_progress"), quest->target_number)) {
        engine::logWarning("GetReward: quest {} is not the active, complete quest", QuestID);
        return;
    }
    PlayerData* pd = G::playerData();
    if (!pd) return;
    adsSubscription_.reset();
    videoQuest_ = 0;

    DataManager& m = metricsDb();
    const int place = quest->place;
    m.SetVariable<int>("quests_completed" + std::to_string(place), quest->sort_id);
    // The follower is the quest of the same place with the next sort_id: 4 leads to 5. It becomes
    // active at once; with no_next set or no such row the id stays 0 and the player picks the next
    // quest in the grid.
    int nextId = 0;
    if (quest->no_next == 0)
        for (const auto& q : dictionaryDb().GetTableData<DictTypes::Quest>())
            if (q->place == place && q->sort_id == quest->sort_id + 1) nextId = q->id;
    m.SetVariable<int>("active_quest_id", nextId);
    m.SetVariable<int>("active_quest_progress", 0);
    // The cast makes the multiplication 64-bit, so a tripled prize can't overflow an int.
    if (quest->prize_type == 1)
        pd->changeMoney(static_cast<std::int64_t>(rewardRate) * quest->prize_number, false);
    bool recorded = false;
    // Only the flag matters here, not the returned row; it prevents a second record for a quest
    // that was already completed once.
    m.GetRowData<MetricsTypes::completed_quests>(QuestID, recorded);
    if (!recorded) {
        auto row = std::make_shared<MetricsTypes::completed_quests>();
        row->id = QuestID;
        m.AddRowData(row);
    }
    if (QuestsWindow* grid = questMainWindow.get()) grid->RenderQuestsBlock();
    refreshHudQuestBar();
    // popupGUI and QuestID are still read below, so this relies on HidePopup() leaving the window
    // alive until the method ends.
    HidePopup();
    pd->UpdateServerData();
    if (PopupGUI* popup = popupGUI ? popupGUI.get() : (G::O ? G::O->popupGUI.get() : nullptr)) {
        if (QuestID == 2) popup->ShowTutorial(4);
        if (QuestID == 21) popup->ShowTutorial(5);
    }
    afterAnyReward();
}

// Runs after both kinds of collection, whose own server update came earlier. When the first-reward
// flag is newly set, another update is therefore needed to send it.
void QuestsWindow::afterAnyReward() {
    PlayerData* pd = G::playerData();
    if (!pd) return;
    pd->UpdateZonesData();
    if (intVariable("first_quest_reward") == 0) {
        metricsDb().SetVariable<int>("first_quest_reward", 1);
        pd->UpdateServerData();
    }
}

// ---------------------------------------------------------------- NewQuestsWindow

void NewQuestsWindow::onCreated() {
    questsChanged_ = GameEvents::newQuestsChanged.subscribe([this] { RenderQuestsBlocks(); });
    windowQuery_ = GameEvents::windowQuery.subscribe([this](WindowQuery& query) {
        // Several windows may answer the same query, so the flag is only ever raised here and not
        // set to false.
        if (query.role == WindowRole::NewQuests && !gameObject().pendingDestroy()) query.open = true;
    });
}

void NewQuestsWindow::start() {
    // Zones opened since the last report count for the zone quests.
    if (PlayerData* pd = G::playerData()) pd->UpdateZonesData();
}

void NewQuestsWindow::RenderQuestsBlocks() {
    const int mainId = intVariable("active_main_quest_id");
    const int extra1 = intVariable("active_extra_quest1");
    const int extra2 = intVariable("active_extra_quest2");
    // The links and the place must reach the card before it draws. The holder link is what lets
    // the card notice that the whole window is closing.
    const auto render = [this](const engine::Ref<QuestsWindow>& card, int id, int place, bool on) {
        QuestsWindow* c = card.get();
        if (!c) return;
        // A card that is not rendered has nothing to show.
        c->gameObject().setActive(on);
        if (!on) return;
        c->popupGUI = popupGUI;
        c->QuestID = id;
        c->questMainWindowNew = this;
        c->ShowPopupNew(place);
    };
    render(mainQuest, mainId, 1, extra1 > 0);
    render(extraQuest1, extra1, 2, extra1 > 0);
    render(extraQuest2, extra2, 3, extra2 > 0);
    show(completedBlock, intVariable("new_quests_completed1") == 105);
}
