#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/gui/popup_controller.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class TouchCameraController;
class UiImage;
} // namespace engine

// The clock rules of the bonus windows, apart from the windows so that they can be checked alone.
namespace bonus_rules {

// Seconds until the free coins collected at lastCollected can be collected again (at most refresh;
// a clock set back shows the whole wait).
int freeCoinsSecondsLeft(std::int64_t lastCollected, std::int64_t now, int refresh);
// Whether a tap pays: more than refresh seconds have passed.
bool freeCoinsCollectable(std::int64_t lastCollected, std::int64_t now, int refresh);
// "mm:ss" of a countdown (minutes may pass 59); below 0 reads 00:00.
std::string minutesSeconds(int seconds);
// "hh:mm:ss", or "mm:ss" while the hours are 00.
std::string clockText(int seconds);

// The welcome-back money, both ends included: a day or more away pays most, a factory with more
// than nine workshop kinds more than a young one.
struct MoneyRange {
    int min = 0;
    int max = 0;
};
MoneyRange welcomeBackRange(int minutesAway, std::size_t workshopRows);

// The temporary manager's cycle: available, working for the hire's minutes, then resting for the
// wait before he can be hired again.
enum class TempManagerPhase { Available, Working, Waiting };
struct TempManagerState {
    TempManagerPhase phase = TempManagerPhase::Available;
    std::int64_t secondsLeft = 0; // of the phase (0 while available)
};
TempManagerState tempManagerState(std::int64_t workingTill, std::int64_t now, int waitMinutes);

} // namespace bonus_rules

// A popup's rewarded video: subscribes to the ad service, asks for a video and hands on its first
// outcome that is not an interstitial, dropping the subscription. The popup grants its reward only
// for a finished video and only while it is not closing.
class RewardedVideoRequest {
public:
    // Whether the ad service can show a rewarded video now (the video buttons show only then).
    static bool available();
    void request(std::function<void(bool finished)> outcome);

private:
    engine::Subscription subscription_;
};

// The coins window: 250 free coins once an hour and, in its template, the cards of the factories.
// While it is open the scene camera takes no gestures.
class GameStoreController : public PopupController {
public:
    engine::Ref<engine::GameObject> freeCoinsAmount;
    engine::Ref<engine::GameObject> getFreeButton;
    engine::Ref<engine::GameObject> waitFreeBlock;
    engine::Ref<engine::GameObject> waitFreeTimer;
    std::string freeActive;
    std::string freeLocked;
    engine::Ref<engine::UiImage> freeBlock;
    engine::Ref<engine::TouchCameraController> sceneCamera;
    int secLeft = 0;
    float timeCounter = 0.0f;
    float timeCounterInt = 0.0f;
    int secsRefresh = 3600;

    bool ShowInterstitialOnClose() const override { return false; }
    void Show() override;
    void getFreeCoins();
    void UpdateFreeButton();

protected:
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

private:
    void writeTimer();
};

// A factory's card in the coins window: locked until enough main quests are done, else its years.
class FactoryBlock : public VornBehavior {
public:
    int factory_id = 0;
    int questRequirment = 0;
    engine::Ref<engine::GameObject> currentBlock;
    engine::Ref<engine::GameObject> chooseButton;
    engine::Ref<engine::GameObject> questLock;
    engine::Ref<engine::GameObject> resultsBlock;
    engine::Ref<engine::GameObject> recordValue;
    engine::Ref<engine::GameObject> currentValue;
    engine::Ref<engine::GameObject> questLockValue;

    void UpdateState();
    bool isLocked() const { return locked_; }
    void chooseFactory();
    // Asks first; a confirmed reset always resets the first factory.
    void askResetProgress();
    void ResetProgress();

protected:
    void start() override { UpdateState(); }

private:
    bool locked_ = false;
};

// The no-money popup (and, from its own template, the no-keys popup): a rewarded video gives the
// money bonus; "Shop" opens the coins window.
class NoMoneyPopup : public PopupController {
public:
    engine::Ref<engine::GameObject> bonusAmount;
    // The video offer: the amount and its button, shown only while a video can be shown.
    engine::Ref<engine::GameObject> videoOffer;

    void AdsClick();
    void ShopClick();
    void OnAdsCallback(bool finished);
    void AdCompleted();

protected:
    void start() override;

private:
    RewardedVideoRequest video_;
};

// The staff window: the three permanent staff at work, and the temporary manager hired for a video.
class AssignManager : public PopupController {
public:
    engine::Ref<engine::GameObject> tempProfitValue;
    engine::Ref<engine::GameObject> ProfitValue;
    engine::Ref<engine::GameObject> tempTimeValue;
    engine::Ref<engine::GameObject> timerWait;
    engine::Ref<engine::GameObject> timerWork;
    engine::Ref<engine::GameObject> tempWorkingBlock;
    engine::Ref<engine::GameObject> tempWaitingBlock;
    engine::Ref<engine::GameObject> WorkingBlock;
    engine::Ref<engine::GameObject> tempGetButton;
    engine::Ref<engine::GameObject> GetButton;
    engine::Ref<engine::GameObject> GetButtonTechnic;
    engine::Ref<engine::GameObject> WorkingBlockTechnic;
    engine::Ref<engine::GameObject> GetButtonParkman;
    engine::Ref<engine::GameObject> WorkingBlockParkman;
    engine::Ref<engine::GameObject> ManagerBlock;
    bool isTempWorking = false;
    bool isTempWaiting = false;
    float timeLeftValue = 0.0f;
    int timeLeftValueInt = 0;

    void AdsClick();
    void OnAdsCallback(bool finished);
    void RedrawWindow();
    void HireTemporary();

protected:
    void start() override { RedrawWindow(); }
    void update() override;

private:
    RewardedVideoRequest video_;
};

// A small popup that asks before a factory's progress is reset; "yes" runs the reset.
class ResetConfirmPopup : public PopupController {
public:
    engine::Ref<engine::GameObject> message;
    std::function<void()> onConfirm;
    void Confirm();
};

// The template of the reset question.
inline constexpr const char* kResetConfirmTemplate = "Popups/ResetConfirm";

// Opens the reset question, saying what will be lost, over the popup layer of the running factory
// scene.
void showResetConfirm(const std::string& message, std::function<void()> onConfirm);

// Registers the templates of the coins window (both shapes), the no-money and no-keys popups, the
// welcome-back popup, the staff window and the reset question, under the names given.
struct BonusTemplateNames {
    std::string store, storeIpad, noMoney, noKeys, idleBonus, manager;
};
void registerBonusWindowTemplates(engine::World& world, const BonusTemplateNames& names);
