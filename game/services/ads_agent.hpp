#pragma once

#include "engine/core/event.hpp"
#include "engine/core/routine.hpp"
#include "engine/platform/ad_networks.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "game/core/vorn_behavior.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The ad service: rewarded videos through two mediation networks, on iOS and Android only. On any
// other platform, this desktop build among them, nothing is set up and a rewarded request ends at
// once as closed. Reached as G::O->AdsAgent.
//
// A caller of a rewarded video subscribes to OnAdsEvent, keeps the subscription, calls
// ShowRewardedVideo, grants its reward only for RewardVideoFinished and resets the subscription on
// the first outcome of any kind. An offer that needs a video is made only while
// IsRewardedVideoAvailable().
class AdsAgent : public VornBehavior {
public:
    static constexpr float InterstitialInterval = 300.0f;
    static constexpr float RetryDelay = 30.0f;
    static constexpr float RewardCallbackDelay = 2.0f;
    static constexpr const char* SecondaryPlacement = "default";

    enum class AdProvider { None = 0, Primary = 1, Secondary = 2 };
    enum class AdsStatus { InterstitialShowed = 0, RewardVideoFinished = 1, RewardVideoClosed = 2 };
    using AdsEvent = engine::Event<AdsStatus>;

    std::string androidAppKey;
    std::string androidInterstitialAdUnitId;
    std::string androidRewardedAdUnitId;
    std::string iosAppKey;
    std::string iosInterstitialAdUnitId;
    std::string iosRewardedAdUnitId;
    // Blank: the secondary network is not used.
    std::string androidSecondaryAppKey;
    std::string iosSecondaryAppKey;
    AdsEvent OnAdsEvent;
    // Revenue notices may come from another thread; they reach the database through this queue.
    std::shared_ptr<engine::MainThreadQueue> mainThreadContext;
    std::unique_ptr<engine::PrimaryAd> interstitialAd;
    std::unique_ptr<engine::PrimaryAd> rewardedAd;
    double interstitialRevenue = 0.0;
    double rewardedRevenue = 0.0;
    bool secondaryConfigured = false;
    float playTimeSinceAd = 0.0f;
    bool applicationPaused = false;
    AdProvider interstitialProvider = AdProvider::None;
    AdProvider rewardedProvider = AdProvider::None;
    bool rewardGranted = false;
    std::string rewardAuctionId;
    std::string lastRewardAuctionId;
    engine::RoutineHandle waitForRewardAfterClose;

    // The platform's bindings of the two networks, set before the first frame; none on this build.
    std::unique_ptr<engine::PrimaryAdNetwork> primaryNetwork;
    std::unique_ptr<engine::SecondaryAdNetwork> secondaryNetwork;
    // Whether a factory is being played (its HUD up, the calendar running); the play-time counter
    // runs only then. The layer that knows the HUD answers; unset, the counter stands still.
    std::function<bool()> isPlaying;

    void ShowRewardedVideo();
    // Interstitials are never shown.
    void ShowInterstitial() {}
    // Whether a rewarded video can be shown now.
    bool IsRewardedVideoAvailable() const;
    static bool HasPrice(double price);
    // Whether the secondary's predicted price (per thousand) beats the primary's revenue (per
    // impression) by the required margin, compared as decimals.
    static bool BeatsPrimaryByRequiredMargin(double secondaryEcpm, double primaryRevenue);
    // Adds to "ads_income" and asks for an account sync; main thread only.
    void RecordRevenue(double revenue);

    // Run by name through delayed calls.
    void InitializePrimary();
    void LoadInterstitial();
    void LoadRewarded();

protected:
    void start() override;
    void update() override;
    void onPause(bool paused) override;
    void onDestroyed() override;

private:
    using AdType = engine::SecondaryAdNetwork::AdType;

    bool adShowing() const;
    void InitializeSecondary();
    void onPrimaryReady();
    void onPrimaryInitFailed(const std::string& error);
    void subscribeRewarded();
    void subscribeInterstitial();
    engine::SecondaryAdNetwork::Notices secondaryNotices();
    bool TryShowSecondary(AdType type, double primaryRevenue);
    void GrantReward();
    void FinishRewardedShow();
    void CloseRewardedWithoutReward();
    engine::Routine WaitForRewardAfterClose();
    // Hands a revenue notice, from whatever thread, to the main thread.
    std::function<void(std::optional<double>)> revenueNotice();

    bool setUp_ = false;
};
