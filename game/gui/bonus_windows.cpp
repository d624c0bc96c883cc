/*
 * Drives the bonus windows: it decides what the player may collect, hire or choose, pays the
 * reward and redraws the result. Stored times and quest counts come from the metrics database and
 * the player data; the functions in bonus_rules turn the times, with the current Unix second, into
 * a phase or a time left, which the windows show as labels and blocks. Between redraws the
 * countdowns run on frame time and read the clock again at zero. Video rewards pass from the click
 * through RewardedVideoRequest to a callback, which pays only for a finished video.
 */
#include "game/gui/bonus_windows.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/platform/clock.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/challenge_windows.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/factory_switch.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"
#include "game/services/ads_agent.hpp"
#include "game/services/global_notifications.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace {

// The caller gets a usable reference in both cases: default values stand in while the global
// object or its settings are absent, and the static lives until the program ends.
const Settings& settings() {
    static const Settings defaults;
    return G::O && G::O->Settings ? *G::O->Settings : defaults;
}

const Variables& tunables() {
    static const Variables defaults;
    return G::O && G::O->Variables ? *G::O->Variables : defaults;
}

// The pointer to member lets one helper serve different marks of the HUD. Without a HUD the call
// does nothing, so the caller needs no check.
void hideHudMark(engine::Ref<engine::GameObject> MainGUI::*mark, const char* name) {
    if (MainGUI* hud = G::O ? G::O->mainGUI.get() : nullptr)
        Kronos::SafeSetActive((hud->*mark).get(), false, name);
}

// The delay counts from now. The text is looked up here too, so the notification keeps the
// language that was set when it was scheduled.
void schedule(const char* id, const char* textKey, std::int64_t inSeconds) {
    if (GlobalNotifications* notifications = G::O ? G::O->globalNotifications.get() : nullptr)
        notifications->CreateLocalizedNotification(id, std::chrono::seconds(inSeconds),
                                                   window_style::text(textKey));
}

// A text variable holding a Unix second; a text that is no number reads as 0.
std::int64_t storedSecond(const char* name) {
    return parseDecimal(metricsDb().GetVariable(name).text).value_or(0);
}

std::string twoDigits(std::int64_t v) {
    return fmt::format("{:02}", v);
}

} // namespace

// ---- rules ----

namespace bonus_rules {

// Returns refresh minus the time passed, held between -refresh and refresh. With refresh 3600,
// last 1000 and now 1600 it gives 3000. If the clock was set back and last lies in the future, the
// wait is still 3600 at most; a last of 0 gives -3600, so the result also fits an int.
int freeCoinsSecondsLeft(std::int64_t lastCollected, std::int64_t now, int refresh) {
    const std::int64_t left = std::min<std::int64_t>(lastCollected + refresh - now, refresh);
    return static_cast<int>(std::max<std::int64_t>(left, -refresh));
}

bool freeCoinsCollectable(std::int64_t lastCollected, std::int64_t now, int refresh) {
    return now - lastCollected > refresh;
}

// Minutes are not folded into hours: 3600 gives "60:00" and 754 gives "12:34". Negative input
// reads as "00:00".
std::string minutesSeconds(int seconds) {
    const int s = std::max(seconds, 0);
    return twoDigits(s / 60) + ":" + twoDigits(s % 60);
}

// Hours are shown only when there are some: 3725 gives "01:02:05", while 754 gives "12:34".
std::string clockText(int seconds) {
    const int s = std::max(seconds, 0);
    const std::string hours = twoDigits(s / 3600);
    const std::string rest = twoDigits(s / 60 % 60) + ":" + twoDigits(s % 60);
    return hours == "00" ? rest : hours + ":" + rest;
}

// The order of the tests matters. A day away, 1440 minutes, wins over the number of workshops:
// 1500 minutes with 12 rows gives {500, 1500}. Under a day, 10 rows give {100, 200} and 9 rows
// give {10, 150}.
MoneyRange welcomeBackRange(int minutesAway, std::size_t workshopRows) {
    if (minutesAway >= 1440) return {500, 1500};
    if (workshopRows > 9) return {100, 200};
    return {10, 150};
}

// Only the end of the work is stored; the phase follows from it. With workingTill 1000 and a wait
// of 10 minutes, now 900 gives Working with 100 left, 1000 gives Waiting with 600, 1300 gives
// Waiting with 300, and 1600 gives Available.
TempManagerState tempManagerState(std::int64_t workingTill, std::int64_t now, int waitMinutes) {
    const std::int64_t d = workingTill - now;
    const std::int64_t wait = 60 * static_cast<std::int64_t>(waitMinutes);
    if (d > 0) return {TempManagerPhase::Working, d};
    if (d > -wait) return {TempManagerPhase::Waiting, d + wait};
    return {TempManagerPhase::Available, 0};
}

} // namespace bonus_rules

// ---- the rewarded video ----

bool RewardedVideoRequest::available() {
    return window_style::videoAvailable();
}

// Without an ads agent the answer is false at once, inside this call, so callers must be ready for
// outcome to run before request returns.
void RewardedVideoRequest::request(std::function<void(bool finished)> outcome) {
    AdsAgent* ads = G::O ? G::O->AdsAgent.get() : nullptr;
    if (!ads) {
        outcome(false);
        return;
    }
    // Subscribing comes before showing, so a status sent during ShowRewardedVideo is not missed.
    subscription_ = ads->OnAdsEvent.subscribe([this, outcome](AdsAgent::AdsStatus status) {
        if (status == AdsAgent::AdsStatus::InterstitialShowed) return;
        // The subscription ends before outcome runs; otherwise a new request started by outcome
        // would lose its own subscription here.
        subscription_.reset();
        outcome(status == AdsAgent::AdsStatus::RewardVideoFinished);
    });
    ads->ShowRewardedVideo();
}

// ---- the coins window ----

void GameStoreController::Show() {
    PopupController::Show();
    if (PopupGUI* popup = popupGUI.get())
        if (engine::GameObject* cam = popup->mainCamera.get())
            sceneCamera = cam->getComponent<engine::TouchCameraController>();
    // onEnable may run before sceneCamera is known and then blocks nothing, so an already active
    // window blocks the input here. If it is still inactive, onEnable does it later.
    if (isActiveAndEnabled())
        if (engine::TouchCameraController* cam = sceneCamera.get()) cam->blockInput(*this);
}

void GameStoreController::onEnable() {
    if (engine::TouchCameraController* cam = sceneCamera.get()) cam->blockInput(*this);
}

void GameStoreController::onDisable() {
    if (engine::TouchCameraController* cam = sceneCamera.get()) cam->releaseInput(*this);
}

void GameStoreController::start() {
    setLabel(freeCoinsAmount.get(), std::to_string(tunables().freeCoinsCount));
    if (getFreeButton) UpdateFreeButton();
}

void GameStoreController::writeTimer() {
    setLabel(waitFreeTimer.get(), bonus_rules::minutesSeconds(secLeft));
}

void GameStoreController::UpdateFreeButton() {
    const std::int64_t now = engine::Clock::unixSeconds();
    const std::int64_t last = storedSecond("free_energy_time");
    secLeft = bonus_rules::freeCoinsSecondsLeft(last, now, secsRefresh);
    engine::logInfo("timeCurrentVal: {}", now);
    engine::logInfo("lastFreeCoins: {}", last);
    engine::logInfo("secLeft: {}", secLeft);
    writeTimer();
    const bool ready = secLeft < 1;
    window_style::setShown(getFreeButton, ready);
    window_style::setShown(waitFreeBlock, !ready);
    if (engine::UiImage* block = freeBlock.get()) block->sprite = ready ? freeActive : freeLocked;
}

void GameStoreController::update() {
    timeCounter += world().time().deltaTime;
    // timeCounterInt holds the last whole second that was counted. When timeCounter goes from 4.98
    // to 5.01, floor gives 5 against 4 and one second is taken off. At 0 the real clock is read
    // again, and if time is left the countdown goes on.
    if (std::floor(timeCounter) > timeCounterInt && secLeft > 0) {
        secLeft -= 1;
        timeCounterInt = std::floor(timeCounter);
        writeTimer();
        if (secLeft == 0) UpdateFreeButton();
    }
}

void GameStoreController::getFreeCoins() {
    if (isClosing()) return;
    const std::int64_t now = engine::Clock::unixSeconds();
    const std::int64_t last = storedSecond("free_energy_time");
    // The stored time decides, not the countdown on screen, so a button shown early would not pay
    // early.
    if (!bonus_rules::freeCoinsCollectable(last, now, secsRefresh)) return;
    if (PlayerData* pd = G::playerData()) pd->changeMoney(tunables().freeCoinsCount, false);
    // Must come before UpdateFreeButton, which reads this variable; in the other order the button
    // would stay ready.
    metricsDb().SetVariable("free_energy_time", std::to_string(now));
    UpdateFreeButton();
    schedule("free_bonus_ready", "bonus_available", secsRefresh);
    hideHudMark(&MainGUI::freeCoinNotification, "freeCoinNotification");
}

// ---- the factory cards ----

void FactoryBlock::UpdateState() {
    DataManager& metrics = metricsDb();
    const int rowId = factoriesRowOf(factory_id);
    bool exists = false;
    auto row = metrics.GetRowData<MetricsTypes::factories>(rowId, exists);
    // A factory is unlocked by its row in the database or by the quest count. The row added below
    // makes the unlock last even if the count is lower later.
    bool unlocked = exists && row;
    const int done =
        variableInt(metrics.GetVariable("new_quests_completed1", PlayerData::questVariablesShared()).number);
    if (done >= questRequirment) {
        unlocked = true;
        // Drawing the card can write to the database: with a requirement of 25, the first draw at
        // 25 quests adds the row, while 24 leave the card locked. Both years start at the first
        // one, so the results read 0.
        if (!row) {
            row = std::make_shared<MetricsTypes::factories>();
            row->id = rowId;
            row->year = row->best_year = kFirstYearOfFactory;
            metrics.AddRowData(row);
        }
    }
    const bool current = G::O && G::O->getFactoryNumber() == factory_id;
    locked_ = !unlocked;
    // A locked factory cannot be chosen.
    if (engine::GameObject* b = chooseButton.get()) {
        if (auto* button = b->getComponent<ButtonAdvanced>()) button->setEnabled(unlocked);
        if (auto* face = b->getComponent<engine::UiImage>())
            face->color = unlocked ? window_style::kBuy : window_style::kLocked;
    }
    // The current factory skips this branch even without a row; the years below then fall back to
    // the first one and read 0.
    if (!current && !unlocked) {
        setLabel(questLockValue.get(), std::to_string(questRequirment));
        window_style::setShown(currentBlock, false);
        window_style::setShown(resultsBlock, false);
        window_style::setShown(questLock, true);
        return;
    }
    const int year = row ? row->year : kFirstYearOfFactory;
    const int best = row ? std::max(row->year, row->best_year) : kFirstYearOfFactory;
    // The year word agrees with the number, as on the challenge cards ("1 год", "3 года", "5 лет").
    const auto years = [](int n) {
        return std::to_string(n) + " " + window_style::text(challenge_rules::yearWordKey(n));
    };
    setLabel(currentValue.get(), years(year - kFirstYearOfFactory));
    setLabel(recordValue.get(), years(best - kFirstYearOfFactory));
    window_style::setShown(currentBlock, current);
    window_style::setShown(resultsBlock, true);
    window_style::setShown(questLock, false);
}

void FactoryBlock::chooseFactory() {
    if (locked_ || !G::O) return;
    G::O->nextFactoryNumber = factory_id;
    loadSceneByName(world(), "Janus");
}

void FactoryBlock::askResetProgress() {
    engine::Ref<FactoryBlock> self = this;
    showResetConfirm(window_style::text("reset_confirm_text"), [self] {
        if (FactoryBlock* card = self.get()) card->ResetProgress();
    });
}

void FactoryBlock::ResetProgress() {
    if (!G::O) return;
    // The first factory is set in the database and in the global object before the scene loads, so
    // the load does not start with the old number.
    metricsDb().SetVariable("factory_id", kFirstFactory);
    G::O->SetFactoryNumber(kFirstFactory);
    loadSceneByName(world(), "Rebirth");
}

// ---- the no-money popup ----

void NoMoneyPopup::start() {
    setLabel(bonusAmount.get(), std::to_string(tunables().AdsMoneyBonus));
    window_style::setShown(videoOffer, RewardedVideoRequest::available());
}

void NoMoneyPopup::AdsClick() {
    engine::Ref<NoMoneyPopup> self = this;
    video_.request([self](bool finished) {
        if (NoMoneyPopup* p = self.get()) p->OnAdsCallback(finished);
    });
}

void NoMoneyPopup::OnAdsCallback(bool finished) {
    if (finished) AdCompleted();
}

void NoMoneyPopup::AdCompleted() {
    // A popup that is already closing pays nothing, so a late result adds no money.
    if (isClosing()) return;
    if (PlayerData* pd = G::playerData()) pd->changeMoney(tunables().AdsMoneyBonus, false);
    Hide();
}

void NoMoneyPopup::ShopClick() {
    // Read before Hide, so opening the store does not depend on the state of this popup
    // afterwards.
    PopupGUI* popup = popupGUI.get();
    Hide();
    if (popup) popup->ShowStoreWindow();
}

// ---- the staff window ----

void AssignManager::RedrawWindow() {
    const Settings& s = settings();
    setLabel(tempTimeValue.get(),
             std::to_string(s.freeManagerTimeMinutes) + " " + window_style::text("minutes"));
    setLabel(tempProfitValue.get(), "+" + std::to_string(s.freeManagerPercent) + "%");
    setLabel(ProfitValue.get(), "+" + std::to_string(s.paidManagerPercent) + "%");

    PlayerData* pd = G::playerData();
    const auto state = bonus_rules::tempManagerState(pd ? pd->tempManagerTill : 0,
                                                     engine::Clock::unixSeconds(), s.freeManagerWaitMinutes);
    switch (state.phase) {
    case bonus_rules::TempManagerPhase::Working:
        // The integer is the second on screen and the float the exact remainder; update() compares
        // them, so they are set together.
        timeLeftValueInt = static_cast<int>(state.secondsLeft);
        timeLeftValue = static_cast<float>(state.secondsLeft);
        isTempWorking = true;
        isTempWaiting = false;
        window_style::setShown(tempGetButton, false);
        window_style::setShown(tempWorkingBlock, true);
        window_style::setShown(tempWaitingBlock, false);
        setLabel(timerWork.get(), bonus_rules::clockText(timeLeftValueInt));
        break;
    case bonus_rules::TempManagerPhase::Waiting:
        timeLeftValueInt = static_cast<int>(state.secondsLeft);
        timeLeftValue = static_cast<float>(state.secondsLeft);
        isTempWorking = false;
        isTempWaiting = true;
        window_style::setShown(tempGetButton, false);
        window_style::setShown(tempWorkingBlock, false);
        window_style::setShown(tempWaitingBlock, true);
        setLabel(timerWait.get(), bonus_rules::clockText(timeLeftValueInt));
        break;
    case bonus_rules::TempManagerPhase::Available:
        isTempWorking = isTempWaiting = false;
        window_style::setShown(tempWorkingBlock, false);
        window_style::setShown(tempWaitingBlock, false);
        // The hire needs a video: without one there is nothing to press.
        window_style::setShown(tempGetButton, RewardedVideoRequest::available());
        break;
    }

    window_style::setShown(GetButton, false);
    window_style::setShown(WorkingBlock, true);
    if (engine::GameObject* block = ManagerBlock.get())
        if (engine::GameObject* parent = block->parent()) block->setSiblingIndex(parent->childCount() - 1);
    window_style::setShown(GetButtonTechnic, false);
    window_style::setShown(WorkingBlockTechnic, true);
    window_style::setShown(GetButtonParkman, false);
    window_style::setShown(WorkingBlockParkman, true);
}

void AssignManager::update() {
    if (timeLeftValueInt <= 0) return;
    timeLeftValue -= world().time().deltaTime;
    // The label is written only when the whole second changes: from 10, a frame of 0.02 leaves
    // 9.98 and shows 9. At 0 RedrawWindow asks the clock and moves to the next phase, or counts
    // again if a second is left.
    const int s = std::max(static_cast<int>(timeLeftValue), 0);
    if (s == timeLeftValueInt) return;
    timeLeftValueInt = s;
    const std::string shown = bonus_rules::clockText(s);
    if (isTempWorking)
        setLabel(timerWork.get(), shown);
    else if (isTempWaiting)
        setLabel(timerWait.get(), shown);
    if (timeLeftValueInt == 0) RedrawWindow();
}

void AssignManager::AdsClick() {
    engine::Ref<AssignManager> self = this;
    video_.request([self](bool finished) {
        if (AssignManager* w = self.get()) w->OnAdsCallback(finished);
    });
}

void AssignManager::OnAdsCallback(bool finished) {
    if (finished && !isClosing()) HireTemporary();
}

void AssignManager::HireTemporary() {
    const Settings& s = settings();
    const std::int64_t now = engine::Clock::unixSeconds();
    // Stores the end of the work, not its start: a term of 30 minutes gives now + 1800.
    metricsDb().SetVariable("temp_manager",
                            std::to_string(now + 60 * static_cast<std::int64_t>(s.freeManagerTimeMinutes)));
    // RedrawWindow takes the end time from the player data, not from the variable, so the data is
    // refreshed first.
    if (PlayerData* pd = G::playerData()) pd->UpdateVariables();
    RedrawWindow();
    hideHudMark(&MainGUI::managerNotification, "managerNotification");
    // Due when both work and rest are over: 30 and 60 minutes give 5400 seconds.
    schedule("manager_ready", "manager_ready_push",
             60 * static_cast<std::int64_t>(s.freeManagerTimeMinutes + s.freeManagerWaitMinutes));
}

// ---- the reset question ----

void ResetConfirmPopup::Confirm() {
    if (isClosing()) return;
    // The action is taken out before Hide, so it does not depend on what closing does to this
    // popup and cannot run twice. The explicit nullptr is needed because a moved-from
    // std::function has unspecified content.
    std::function<void()> action = std::move(onConfirm);
    onConfirm = nullptr;
    Hide();
    if (action) action();
}

void showResetConfirm(const std::string& message, std::function<void()> onConfirm) {
    PopupGUI* popup = G::O ? G::O->popupGUI.get() : nullptr;
    engine::GameObject* layer = popup ? popup->layoutTop.get() : nullptr;
    // A question that cannot be shown counts as a no: the action is not run.
    if (!layer) {
        engine::logWarning("No popup layer for the reset question; nothing is reset");
        return;
    }
    engine::GameObject& window =
        popup->world().instantiate(engine::TemplateRef{kResetConfirmTemplate}, layer);
    window.transform().localPosition = {0.0f, 0.0f, 0.0f};
    window.transform().localScale = {1.0f, 1.0f, 1.0f};
    auto* question = window.getComponent<ResetConfirmPopup>();
    if (!question) {
        engine::logError("Template '{}' has no ResetConfirmPopup", kResetConfirmTemplate);
        popup->world().destroy(window);
        return;
    }
    // Show comes last, after the owner, the animation type, the message and the action are in
    // place, so the question is complete when it appears.
    question->popupGUI = popup;
    question->popupAnimationType = PopupController::PopupAnimationType::WindowSmall;
    setLabel(question->message.get(), message);
    question->onConfirm = std::move(onConfirm);
    question->Show();
}
