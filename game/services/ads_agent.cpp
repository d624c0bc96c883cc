/*
 * Runs rewarded videos over a primary and a secondary ad network and turns their notices into
 * outcome events. The secondary shows when it can and either the primary has no known price or the
 * secondary's predicted price clears a margin over it; otherwise a ready primary shows. The
 * provider fields are the shared state: show notices count only while the field names their
 * network, and a new video is refused until both are None. The granted flag and auction ids keep
 * one video from paying twice. Revenue goes its own way, through a queue that the frame update
 * drains into the metrics.
 */
#include "game/services/ads_agent.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/platform_kind.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using AdsStatus = AdsAgent::AdsStatus;
using AdProvider = AdsAgent::AdProvider;

// Callers take the Android value whenever this is false, which holds because start returns early
// on platforms other than these two.
bool onIos() {
    return engine::platformKind() == "ios";
}

bool platformSupported() {
    const std::string kind = engine::platformKind();
    return kind == "ios" || kind == "android";
}

std::string trimmed(const std::string& text) {
    // A text of blanks only gives an empty result, which for a key means that the network is not
    // used. Otherwise the length is last - first + 1: "  ab " has first 2 and last 3, so 2
    // characters.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Missing info or revenue becomes 0, which HasPrice treats as no known price.
double revenueOf(const std::optional<engine::AdInfo>& info) {
    return info ? info->revenue.value_or(0.0) : 0.0;
}

// A positive finite double as the decimal type takes it: rounded to 15 significant digits,
// mantissa x 10^exponent.
struct Decimal {
    std::int64_t mantissa = 0;
    int exponent = 0;
};

// Reads the digits back from the printed form, skipping the decimal separator: 0.0123 prints as
// 1.23000000000000e-02, giving mantissa 123000000000000 and exponent -2 - 14 = -16. The value must
// be finite, since infinity prints without the 'e' searched for below.
Decimal toDecimal(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", value); // d.dddddddddddddde+XX
    Decimal d;
    for (const char* p = text; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.mantissa = d.mantissa * 10 + (*p - '0');
    d.exponent = std::atoi(std::strchr(text, 'e') + 1) - 14;
    return d;
}

// a < b, both positive, exactly.
bool lessThan(Decimal a, Decimal b) {
    // 15-digit mantissas times up to 10^22 stay inside 128 bits; beyond that the exponent decides.
    constexpr int kMaxShift = 22;
    // The largest mantissa here is just under 9 x 10^15, after the margin's factor 9. Times 10^22
    // that is below 9 x 10^37, under the signed 128-bit limit of about 1.7 x 10^38; one more
    // factor of ten could overflow.
    __int128 am = a.mantissa, bm = b.mantissa;
    int shift = a.exponent - b.exponent;
    if (shift > kMaxShift) return false;
    if (shift < -kMaxShift) return true;
    for (; shift > 0; --shift)
        am *= 10;
    for (; shift < 0; ++shift)
        bm *= 10;
    return am < bm;
}

} // namespace

bool AdsAgent::HasPrice(double price) {
    // NaN fails the first comparison, so it counts as no price too.
    return price > 0.0 && !std::isinf(price);
}

// The secondary must win by more than the margin; a tie loses. With a secondary price of 10 per
// thousand, a primary revenue of 0.005 compares 50 < 90 and loses to it, while 0.009 compares 90 <
// 90 and holds. Decimals keep such a tie exact where binary fractions might tip it.
bool AdsAgent::BeatsPrimaryByRequiredMargin(double secondaryEcpm, double primaryRevenue) {
    if (!HasPrice(secondaryEcpm) || std::isnan(primaryRevenue)) return false;
    // Zero or negative revenue sets no bar, and toDecimal drops the sign, so it must not get that
    // far.
    if (primaryRevenue <= 0.0) return true;
    if (std::isinf(primaryRevenue)) return false;
    // primary x 1000 < secondary x 0.90, that is primary x 10000 < secondary x 9.
    Decimal primary = toDecimal(primaryRevenue);
    primary.exponent += 4;
    Decimal secondary = toDecimal(secondaryEcpm);
    secondary.mantissa *= 9;
    return lessThan(primary, secondary);
}

// ---- set-up ----

void AdsAgent::start() {
    if (!platformSupported()) return;
    setUp_ = true;
    mainThreadContext = std::make_shared<engine::MainThreadQueue>();
    if (primaryNetwork) {
        // The notices hold a Ref, not this, so one that arrives after the agent is gone finds null
        // and does nothing.
        engine::Ref<AdsAgent> self = ref<AdsAgent>();
        primaryNetwork->setInitNotices({[self] {
                                            if (AdsAgent* a = self.get()) a->onPrimaryReady();
                                        },
                                        [self](const std::string& error) {
                                            if (AdsAgent* a = self.get()) a->onPrimaryInitFailed(error);
                                        }});
        InitializePrimary();
    } else {
        engine::logWarning("[Primary] This platform build has no primary ad network");
    }
    InitializeSecondary();
}

void AdsAgent::InitializePrimary() {
    if (primaryNetwork) primaryNetwork->initialize(onIos() ? iosAppKey : androidAppKey);
}

void AdsAgent::InitializeSecondary() {
    const std::string key = trimmed(onIos() ? iosSecondaryAppKey : androidSecondaryAppKey);
    if (key.empty()) return;
    if (!secondaryNetwork) {
        engine::logWarning("[Secondary] This platform build has no secondary ad network");
        return;
    }
    secondaryNetwork->setNotices(secondaryNotices());
    // Marks that notices were set, which onDestroyed needs to know, and opens the secondary to
    // show requests.
    secondaryConfigured = true;
    secondaryNetwork->initialize(key);
}

void AdsAgent::onPrimaryReady() {
    cancelInvoke("InitializePrimary");
    // With the init notices gone, a repeated ready report cannot build the ads a second time.
    primaryNetwork->setInitNotices({});
    interstitialAd =
        primaryNetwork->makeInterstitial(onIos() ? iosInterstitialAdUnitId : androidInterstitialAdUnitId);
    rewardedAd = primaryNetwork->makeRewarded(onIos() ? iosRewardedAdUnitId : androidRewardedAdUnitId);
    // Notices are attached before the first load, or an early loaded report and its revenue would
    // be lost.
    subscribeInterstitial();
    subscribeRewarded();
    LoadInterstitial();
    LoadRewarded();
}

void AdsAgent::onPrimaryInitFailed(const std::string& error) {
    engine::logWarning("[Primary] Initialization failed: {}", error);
    // Cancelling first keeps a single retry pending however often the failure is reported.
    cancelInvoke("InitializePrimary");
    invoke("InitializePrimary", RetryDelay, [this] { InitializePrimary(); });
}

void AdsAgent::LoadInterstitial() {
    // The old price must not stand for the ad now being fetched; the loaded notice fills in the
    // new one.
    interstitialRevenue = 0.0;
    if (interstitialAd) interstitialAd->load();
}

void AdsAgent::LoadRewarded() {
    rewardedRevenue = 0.0;
    if (rewardedAd) rewardedAd->load();
}

void AdsAgent::onDestroyed() {
    if (!setUp_) return;
    // Notices are detached before the ads are released, so a network cannot call back into an
    // agent being torn down.
    if (interstitialAd) interstitialAd->setNotices({});
    if (rewardedAd) rewardedAd->setNotices({});
    if (primaryNetwork) primaryNetwork->setInitNotices({});
    if (secondaryNetwork && secondaryConfigured) secondaryNetwork->setNotices({});
    interstitialAd.reset();
    rewardedAd.reset();
}

// ---- notices ----

std::function<void(std::optional<double>)> AdsAgent::revenueNotice() {
    engine::Ref<AdsAgent> self = ref<AdsAgent>();
    std::shared_ptr<engine::MainThreadQueue> queue = mainThreadContext;
    // May run on a network's thread, so it touches no member of the agent: it filters the value
    // and posts it. The agent is looked up only when the queue is drained, and the shared queue
    // outlives it if need be.
    return [self, queue](std::optional<double> revenue) {
        const double value = revenue.value_or(0.0);
        if (!HasPrice(value)) return;
        queue->post([self, value] {
            if (AdsAgent* a = self.get()) a->RecordRevenue(value);
        });
    };
}

void AdsAgent::subscribeRewarded() {
    engine::Ref<AdsAgent> self = ref<AdsAgent>();
    // Each notice runs on the agent while it lives and, but where said, only while the primary
    // network shows the rewarded video.
    auto showing = [self]() -> AdsAgent* {
        AdsAgent* a = self.get();
        return a && a->rewardedProvider == AdProvider::Primary ? a : nullptr;
    };
    engine::PrimaryAd::Notices n;
    // Not tied to the showing network, because the next ad loads while another may still be on
    // screen.
    n.loaded = n.infoChanged = [self](const std::optional<engine::AdInfo>& info) {
        if (AdsAgent* a = self.get()) a->rewardedRevenue = revenueOf(info);
    };
    n.displayed = [showing](const std::optional<engine::AdInfo>& info) {
        if (AdsAgent* a = showing()) {
            a->playTimeSinceAd = 0.0f;
            a->rewardAuctionId = info ? info->auctionId : std::string();
        }
    };
    n.rewarded = [showing](const std::optional<engine::AdInfo>& info) {
        AdsAgent* a = showing();
        if (!a || a->rewardGranted) return;
        const std::string id = info ? info->auctionId : std::string();
        if (!id.empty()) {
            // A repeat for the previous video is dropped here, and on the next line a reward for
            // another auction than the one on screen. After "A" was paid and closed, a second "A"
            // during show "B" grants nothing. Rewards without an id rely on rewardGranted alone.
            if (id == a->lastRewardAuctionId) return;
            if (!a->rewardAuctionId.empty() && a->rewardAuctionId != id) return;
            if (a->rewardAuctionId.empty()) a->rewardAuctionId = id;
        }
        // A reward that comes after the close ends the wait for it.
        if (a->waitForRewardAfterClose.running()) {
            a->waitForRewardAfterClose.stop();
            a->FinishRewardedShow();
        }
        a->GrantReward();
    };
    n.closed = [showing](const std::optional<engine::AdInfo>& info) {
        AdsAgent* a = showing();
        if (!a || a->waitForRewardAfterClose.running()) return;
        if (a->rewardAuctionId.empty() && info) a->rewardAuctionId = info->auctionId;
        // The next ad is fetched at once, but the provider stays Primary while a reward is
        // awaited, so no new video can start and reset the reward state.
        a->LoadRewarded();
        if (a->rewardGranted)
            a->FinishRewardedShow();
        else
            a->waitForRewardAfterClose = a->startRoutine(a->WaitForRewardAfterClose());
    };
    n.displayFailed = [showing](const std::string& error) {
        AdsAgent* a = showing();
        if (!a) return;
        engine::logWarning("[Primary] Rewarded display failed: {}", error);
        // Stopped first, or a pending wait would report a second close for the same show.
        a->waitForRewardAfterClose.stop();
        a->FinishRewardedShow();
        a->LoadRewarded();
        a->OnAdsEvent.invoke(AdsStatus::RewardVideoClosed);
    };
    n.loadFailed = [self](const std::string& error) {
        AdsAgent* a = self.get();
        if (!a) return;
        a->rewardedRevenue = 0.0;
        engine::logWarning("[Primary] Rewarded load failed: {}", error);
        // One more try after RetryDelay, 30 seconds; a further failure comes back here and
        // schedules the next.
        a->invoke("LoadRewarded", RetryDelay, [a] { a->LoadRewarded(); });
    };
    n.impression = revenueNotice();
    rewardedAd->setNotices(std::move(n));
}

void AdsAgent::subscribeInterstitial() {
    engine::Ref<AdsAgent> self = ref<AdsAgent>();
    // The same guard as for rewarded videos. There is no reward to wait for, so a close or a
    // display failure frees the provider at once and loads the next ad.
    auto showing = [self]() -> AdsAgent* {
        AdsAgent* a = self.get();
        return a && a->interstitialProvider == AdProvider::Primary ? a : nullptr;
    };
    engine::PrimaryAd::Notices n;
    n.loaded = n.infoChanged = [self](const std::optional<engine::AdInfo>& info) {
        if (AdsAgent* a = self.get()) a->interstitialRevenue = revenueOf(info);
    };
    n.displayed = [showing](const std::optional<engine::AdInfo>&) {
        if (AdsAgent* a = showing()) {
            a->playTimeSinceAd = 0.0f;
            a->OnAdsEvent.invoke(AdsStatus::InterstitialShowed);
        }
    };
    n.closed = [showing](const std::optional<engine::AdInfo>&) {
        if (AdsAgent* a = showing()) {
            a->interstitialProvider = AdProvider::None;
            a->LoadInterstitial();
        }
    };
    n.displayFailed = [showing](const std::string& error) {
        engine::logWarning("[Primary] Interstitial display failed: {}", error);
        if (AdsAgent* a = showing()) {
            a->interstitialProvider = AdProvider::None;
            a->LoadInterstitial();
        }
    };
    n.loadFailed = [self](const std::string& error) {
        AdsAgent* a = self.get();
        if (!a) return;
        a->interstitialRevenue = 0.0;
        engine::logWarning("[Primary] Interstitial load failed: {}", error);
        a->invoke("LoadInterstitial", RetryDelay, [a] { a->LoadInterstitial(); });
    };
    n.impression = revenueNotice();
    interstitialAd->setNotices(std::move(n));
}

// Each notice is guarded by its own provider field. Unlike the primary's, these start no loads;
// they only track the show and its reward.
engine::SecondaryAdNetwork::Notices AdsAgent::secondaryNotices() {
    engine::Ref<AdsAgent> self = ref<AdsAgent>();
    auto interstitial = [self]() -> AdsAgent* {
        AdsAgent* a = self.get();
        return a && a->interstitialProvider == AdProvider::Secondary ? a : nullptr;
    };
    auto rewarded = [self]() -> AdsAgent* {
        AdsAgent* a = self.get();
        return a && a->rewardedProvider == AdProvider::Secondary ? a : nullptr;
    };
    engine::SecondaryAdNetwork::Notices n;
    n.interstitialShown = [interstitial] {
        if (AdsAgent* a = interstitial()) {
            a->playTimeSinceAd = 0.0f;
            a->OnAdsEvent.invoke(AdsStatus::InterstitialShowed);
        }
    };
    n.interstitialClosed = [interstitial] {
        if (AdsAgent* a = interstitial()) a->interstitialProvider = AdProvider::None;
    };
    n.interstitialShowFailed = [interstitial] {
        engine::logWarning("[Secondary] Interstitial display failed.");
        if (AdsAgent* a = interstitial()) a->interstitialProvider = AdProvider::None;
    };
    n.rewardedShown = [rewarded] {
        if (AdsAgent* a = rewarded()) a->playTimeSinceAd = 0.0f;
    };
    n.rewardedFinished = [rewarded] {
        if (AdsAgent* a = rewarded()) a->GrantReward();
    };
    n.rewardedClosed = [rewarded](bool finished) {
        AdsAgent* a = rewarded();
        if (!a) return;
        // Either sign of completion is enough. The show is finished before the grant, so a
        // listener told of the reward here finds the provider free; if the reward was already
        // given, GrantReward does nothing.
        if (a->rewardGranted || finished) {
            a->FinishRewardedShow();
            a->GrantReward();
        } else {
            a->CloseRewardedWithoutReward();
        }
    };
    n.rewardedShowFailed = [rewarded] {
        if (AdsAgent* a = rewarded()) {
            engine::logWarning("[Secondary] Rewarded display failed.");
            a->CloseRewardedWithoutReward();
        }
    };
    n.revenue = revenueNotice();
    return n;
}

// ---- showing ----

bool AdsAgent::adShowing() const {
    return interstitialProvider != AdProvider::None || rewardedProvider != AdProvider::None;
}

bool AdsAgent::IsRewardedVideoAvailable() const {
    if (!setUp_ || adShowing()) return false;
    // One ready network is enough: if the secondary loses the price comparison, the ready primary
    // is shown instead.
    if (rewardedAd && rewardedAd->isReady()) return true;
    return secondaryConfigured && secondaryNetwork && secondaryNetwork->isLoaded(AdType::Rewarded) &&
           secondaryNetwork->canShow(AdType::Rewarded, SecondaryPlacement);
}

void AdsAgent::ShowRewardedVideo() {
    // Callers wait for an outcome, so an agent that was never set up answers as closed instead of
    // staying silent.
    if (!setUp_) {
        OnAdsEvent.invoke(AdsStatus::RewardVideoClosed);
        return;
    }
    if (adShowing()) return;
    rewardAuctionId.clear();
    rewardGranted = false;
    if (rewardedAd && rewardedAd->isReady()) {
        if (TryShowSecondary(AdType::Rewarded, rewardedRevenue)) return;
        // The loaded ad is being used up, so its price goes with it. The provider is set before
        // show, since the guards would drop a notice that came during the call.
        rewardedRevenue = 0.0;
        rewardedProvider = AdProvider::Primary;
        rewardedAd->show();
        return;
    }
    // No primary ad is ready, so revenue 0 skips the price comparison and the secondary only has
    // to be able to show.
    if (TryShowSecondary(AdType::Rewarded, 0.0)) return;
    OnAdsEvent.invoke(AdsStatus::RewardVideoClosed);
}

bool AdsAgent::TryShowSecondary(AdType type, double primaryRevenue) {
    if (!secondaryConfigured || !secondaryNetwork) return false;
    if (!secondaryNetwork->isLoaded(type) || !secondaryNetwork->canShow(type, SecondaryPlacement))
        return false;
    // A primary ad of unknown revenue never holds the secondary back.
    if (HasPrice(primaryRevenue) &&
        !BeatsPrimaryByRequiredMargin(secondaryNetwork->predictedEcpm(type), primaryRevenue))
        return false;
    AdProvider& provider = type == AdType::Rewarded ? rewardedProvider : interstitialProvider;
    // Claimed before show for the same reason as the primary; if the network refuses, the claim is
    // withdrawn so that the caller can turn to the primary.
    provider = AdProvider::Secondary;
    if (secondaryNetwork->show(type, SecondaryPlacement)) return true;
    provider = AdProvider::None;
    return false;
}

// ---- reward bookkeeping ----

void AdsAgent::GrantReward() {
    if (rewardGranted) return;
    // Set before the listeners run, so a second report arriving during the event cannot pay again.
    rewardGranted = true;
    OnAdsEvent.invoke(AdsStatus::RewardVideoFinished);
}

void AdsAgent::FinishRewardedShow() {
    // Remembers the auction so that its late repeats are recognised during the next show. An empty
    // id leaves the earlier one in place.
    if (!rewardAuctionId.empty()) lastRewardAuctionId = rewardAuctionId;
    waitForRewardAfterClose = engine::RoutineHandle();
    rewardedProvider = AdProvider::None;
}

void AdsAgent::CloseRewardedWithoutReward() {
    // The provider is released before the event, so a listener may ask for another video straight
    // away.
    FinishRewardedShow();
    OnAdsEvent.invoke(AdsStatus::RewardVideoClosed);
}

// Started by a primary close without a reward. A reward within RewardCallbackDelay, 2 seconds,
// stops it; after that the show ends as closed, and a later reward is dropped by the provider
// guard.
engine::Routine AdsAgent::WaitForRewardAfterClose() {
    // Some networks tell of the reward only after the close: a moment of real time for it.
    co_await engine::waitRealtime(RewardCallbackDelay);
    CloseRewardedWithoutReward();
}

// ---- revenue and play time ----

void AdsAgent::RecordRevenue(double revenue) {
    DataManager* metrics = G::O ? G::O->Metrics.get() : nullptr;
    if (!metrics) return;
    double income = 0.0;
    // A failed read, such as of a variable not there yet, counts as an income of 0, so the sum
    // starts from this revenue.
    try {
        income = metrics->GetVariable("ads_income", true).number;
    } catch (const DataManagerException&) {
        income = 0.0;
    }
    metrics->SetVariable("ads_income", income + revenue, true);
    GameEvents::accountSyncRequested.invoke();
}

void AdsAgent::update() {
    if (!setUp_) return;
    // Drained before the checks below, so queued revenue is recorded even while the play-time
    // counter stands still.
    mainThreadContext->drain();
    // The counter stops once it reaches InterstitialInterval, passing it by less than one frame:
    // 299.99 plus 0.02 gives 300.01 and stays there until a shown ad resets it.
    if (applicationPaused || adShowing() || playTimeSinceAd >= InterstitialInterval) return;
    if (isPlaying && isPlaying()) playTimeSinceAd += world().time().deltaTime;
}

void AdsAgent::onPause(bool paused) {
    applicationPaused = paused;
}
