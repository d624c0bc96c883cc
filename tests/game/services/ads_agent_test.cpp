// The ad service: the desktop's at-once answer, and the mobile state machine against scripted
// networks.
#include "fake_ad_networks.hpp"
#include "services_fixture.hpp"

#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/services/ads_agent.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Status = AdsAgent::AdsStatus;
using Statuses = std::vector<Status>;

engine::AdInfo info(const std::string& auction, std::optional<double> revenue = std::nullopt) {
    return engine::AdInfo{auction, revenue};
}

class AdsAgentTest : public ServicesFixture {
protected:
    // The agent on `platform` with both networks, through its first frame.
    void makeAgent(const std::string& platform = "android",
                   std::vector<DataVariableInitializer> declared = {}) {
        engine::setPlatformKindOverride(platform);
        if (declared.empty())
            makeRegistry();
        else
            global = &makeGlobal(std::move(declared));
        ads = &globalObject->addComponent<AdsAgent>();
        global->AdsAgent = ads;
        ads->androidAppKey = "android-key";
        ads->iosAppKey = "ios-key";
        ads->androidRewardedAdUnitId = "android-rewarded";
        ads->androidInterstitialAdUnitId = "android-interstitial";
        ads->iosRewardedAdUnitId = "ios-rewarded";
        ads->androidSecondaryAppKey = "  second-key ";
        auto p = std::make_unique<FakePrimaryNetwork>();
        primary = p.get();
        ads->primaryNetwork = std::move(p);
        auto s = std::make_unique<FakeSecondaryNetwork>();
        secondary = s.get();
        ads->secondaryNetwork = std::move(s);
        outcomes = ads->OnAdsEvent.subscribe([this](Status status) { events.push_back(status); });
        syncs = GameEvents::accountSyncRequested.subscribe([this] { ++syncCount; });
        world->tick();
    }

    // The primary network set up, with a rewarded video ready at that revenue.
    FakePrimaryAd& readyPrimary(std::optional<double> revenue = std::nullopt) {
        if (!primary->rewarded) primary->initNotices.succeeded();
        FakePrimaryAd& ad = *primary->rewarded;
        ad.ready = true;
        ad.notices.loaded(info("", revenue));
        return ad;
    }

    double adsIncome() { return global->Metrics->GetVariable("ads_income", true).number; }

    AdsAgent* ads = nullptr;
    FakePrimaryNetwork* primary = nullptr;
    FakeSecondaryNetwork* secondary = nullptr;
    Statuses events;
    int syncCount = 0;
    engine::Subscription outcomes;
    engine::Subscription syncs;
};

TEST_F(AdsAgentTest, OnTheDesktopARequestEndsAtOnceAsClosed) {
    makeAgent("other");
    EXPECT_TRUE(primary->initialized.empty());
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());

    // The rewarded-video pattern: the caller drops its subscription inside the outcome, and one
    // destroyed while subscribed is never called.
    Statuses caller;
    engine::Subscription mine;
    mine = ads->OnAdsEvent.subscribe([&](Status s) {
        caller.push_back(s);
        mine.reset();
    });
    int gone = 0;
    {
        auto shortLived = ads->OnAdsEvent.subscribe([&](Status) { ++gone; });
    }
    ads->ShowRewardedVideo();
    EXPECT_EQ(caller, Statuses{Status::RewardVideoClosed});
    EXPECT_EQ(events, Statuses{Status::RewardVideoClosed});
    EXPECT_EQ(gone, 0);
    ads->ShowRewardedVideo();
    EXPECT_EQ(caller.size(), 1u);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(ads->OnAdsEvent.size(), 1u);
}

TEST_F(AdsAgentTest, SetUpUsesThePlatformsKeysAndRetriesEveryThirtySeconds) {
    makeAgent("ios");
    EXPECT_EQ(primary->initialized, std::vector<std::string>{"ios-key"});
    EXPECT_TRUE(secondary->appKey.empty()) << "no secondary key on iOS";

    engine::LogCapture log;
    primary->initNotices.failed("no network");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[Primary] Initialization failed: no network"));
    run(29.9);
    EXPECT_EQ(primary->initialized.size(), 1u);
    run(0.2);
    EXPECT_EQ(primary->initialized.size(), 2u);

    primary->initNotices.succeeded();
    EXPECT_EQ(primary->rewardedUnit, "ios-rewarded");
    EXPECT_EQ(primary->rewarded->loads, 1);
    EXPECT_EQ(primary->interstitial->loads, 1);
    EXPECT_FALSE(primary->initNotices.succeeded) << "the set-up notices are dropped once ready";
}

TEST_F(AdsAgentTest, TheSecondaryNetworkShowsOnlyWhenItBeatsThePrimaryByTheMargin) {
    makeAgent();
    EXPECT_EQ(secondary->appKey, "second-key");
    struct Case {
        std::optional<double> primaryRevenue;
        double secondaryEcpm;
        bool secondaryShows;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.002, 2.1, false},       // 1.89 is not above 2
        {0.002, 2.3, true},        // 2.07 is
        {std::nullopt, 0.5, true}, // an unknown primary price never holds it back
        {0.0018, 2.0, false},      // 1.8 against 1.8, equal as decimals
        {0.002, 0.0, false},       {0.002, inf, false},
    };
    for (const Case& c : cases) {
        FakePrimaryAd& ad = readyPrimary(c.primaryRevenue);
        secondary->loaded = true;
        secondary->ecpm = c.secondaryEcpm;
        const int primaryShows = ad.shows, secondaryShows = secondary->shows;
        ads->ShowRewardedVideo();
        EXPECT_EQ(secondary->shows - secondaryShows, c.secondaryShows ? 1 : 0) << c.secondaryEcpm;
        EXPECT_EQ(ad.shows - primaryShows, c.secondaryShows ? 0 : 1) << c.secondaryEcpm;
        // Back to idle for the next case.
        if (c.secondaryShows)
            secondary->notices.rewardedShowFailed();
        else
            ad.notices.displayFailed("next case");
    }
    EXPECT_EQ(secondary->lastPlacement, "default");

    // A secondary show call that fails falls back to the primary network.
    FakePrimaryAd& ad = readyPrimary();
    secondary->showSucceeds = false;
    ads->ShowRewardedVideo();
    EXPECT_EQ(ads->rewardedProvider, AdsAgent::AdProvider::Primary);
    EXPECT_EQ(ad.shows, 5);
}

TEST_F(AdsAgentTest, ARewardAfterTheCloseWithinTwoSecondsStillGrants) {
    makeAgent();
    FakePrimaryAd& ad = readyPrimary();
    world->time().timeScale = 4.0f; // the wait is real time, not game time
    ads->ShowRewardedVideo();
    ad.notices.displayed(info("A"));
    ad.notices.closed(info("A"));
    EXPECT_EQ(ad.loads, 2) << "reloaded after the close";
    run(1.5);
    EXPECT_TRUE(events.empty());
    ad.notices.rewarded(info("A"));
    run(3.0);
    EXPECT_EQ(events, Statuses{Status::RewardVideoFinished});
    EXPECT_EQ(ads->rewardedProvider, AdsAgent::AdProvider::None);
    EXPECT_TRUE(ads->IsRewardedVideoAvailable());
}

TEST_F(AdsAgentTest, ACloseWithoutARewardEndsClosedTwoSecondsLater) {
    makeAgent();
    FakePrimaryAd& ad = readyPrimary();
    ads->ShowRewardedVideo();
    ad.notices.displayed(info("A"));
    ad.notices.closed(info("A"));
    run(1.9);
    // A request during the wait shows nothing and says nothing itself.
    ads->ShowRewardedVideo();
    EXPECT_EQ(ad.shows, 1);
    EXPECT_TRUE(events.empty());
    run(0.2);
    EXPECT_EQ(events, Statuses{Status::RewardVideoClosed});
    ad.notices.rewarded(info("A"));
    EXPECT_EQ(events.size(), 1u) << "a reward after the wait is ignored";
}

TEST_F(AdsAgentTest, AnAuctionIsRewardedOnce) {
    makeAgent();
    FakePrimaryAd& ad = readyPrimary();
    ads->ShowRewardedVideo();
    ad.notices.displayed(info("A"));
    ad.notices.rewarded(info("A"));
    ad.notices.rewarded(info("A"));
    ad.notices.closed(info("A"));
    EXPECT_EQ(events, Statuses{Status::RewardVideoFinished});

    ads->ShowRewardedVideo();
    ad.notices.rewarded(info("A")); // the auction already rewarded
    ad.notices.displayed(info("B"));
    ad.notices.rewarded(info("C")); // another auction than the one showing
    EXPECT_EQ(events.size(), 1u);
    ad.notices.rewarded(info("B"));
    EXPECT_EQ(events, (Statuses{Status::RewardVideoFinished, Status::RewardVideoFinished}));
}

TEST_F(AdsAgentTest, TheSecondaryNetworksOutcomes) {
    makeAgent();
    secondary->loaded = true;
    struct Case {
        const char* what;
        void (*send)(FakeSecondaryNetwork&);
        Statuses expected;
    };
    const Case cases[] = {
        {"closed as finished",
         [](FakeSecondaryNetwork& n) { n.notices.rewardedClosed(true); },
         {Status::RewardVideoFinished}},
        {"finished then closed",
         [](FakeSecondaryNetwork& n) {
             n.notices.rewardedFinished();
             n.notices.rewardedClosed(false);
         },
         {Status::RewardVideoFinished}},
        {"closed early",
         [](FakeSecondaryNetwork& n) { n.notices.rewardedClosed(false); },
         {Status::RewardVideoClosed}},
        {"show failed",
         [](FakeSecondaryNetwork& n) { n.notices.rewardedShowFailed(); },
         {Status::RewardVideoClosed}},
    };
    for (const Case& c : cases) {
        events.clear();
        ads->ShowRewardedVideo();
        c.send(*secondary);
        EXPECT_EQ(events, c.expected) << c.what;
        EXPECT_EQ(ads->rewardedProvider, AdsAgent::AdProvider::None) << c.what;
    }
}

TEST_F(AdsAgentTest, PrimaryFailuresCloseAndRetry) {
    makeAgent();
    FakePrimaryAd& ad = readyPrimary(0.004);
    engine::LogCapture log;
    ads->ShowRewardedVideo();
    ad.notices.displayFailed("no fill");
    EXPECT_EQ(events, Statuses{Status::RewardVideoClosed});
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[Primary] Rewarded display failed: no fill"));
    EXPECT_EQ(ad.loads, 2);

    ad.notices.loadFailed("timeout");
    EXPECT_EQ(ads->rewardedRevenue, 0.0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[Primary] Rewarded load failed: timeout"));
    run(29.9);
    EXPECT_EQ(ad.loads, 2);
    run(0.2);
    EXPECT_EQ(ad.loads, 3);
}

TEST_F(AdsAgentTest, RevenueFromAnyThreadIsAddedOnTheMainThreadAndSynced) {
    std::vector<DataVariableInitializer> withoutIncome;
    for (const auto& v : declaredVariables())
        if (v.name != "ads_income") withoutIncome.push_back(v);
    makeAgent("android", withoutIncome);
    FakePrimaryAd& ad = readyPrimary();

    std::thread([&] { ad.notices.impression(0.01); }).join();
    EXPECT_THROW(adsIncome(), DataManagerException) << "not before the main thread runs it";
    world->tick();
    EXPECT_EQ(adsIncome(), 0.01);
    EXPECT_EQ(syncCount, 1);

    for (std::optional<double> dropped :
         {std::optional<double>(0.0), std::optional<double>(-1.0),
          std::optional<double>(std::numeric_limits<double>::infinity()), std::optional<double>()})
        secondary->notices.revenue(dropped);
    world->tick();
    EXPECT_EQ(syncCount, 1);

    secondary->notices.revenue(0.02);
    world->tick();
    EXPECT_EQ(adsIncome(), 0.01 + 0.02) << "summed in double precision";
    EXPECT_EQ(syncCount, 2);
}

TEST_F(AdsAgentTest, PlayTimeCountsOnlyWhilePlayingWithoutAnAd) {
    makeAgent();
    bool playing = false;
    ads->isPlaying = [&] { return playing; };
    run(1.0);
    EXPECT_EQ(ads->playTimeSinceAd, 0.0f);
    playing = true;
    run(1.0);
    EXPECT_NEAR(ads->playTimeSinceAd, 1.0f, 1e-3);
    world->setPaused(true);
    run(1.0);
    world->setPaused(false);
    EXPECT_NEAR(ads->playTimeSinceAd, 1.0f, 1e-3);

    FakePrimaryAd& ad = readyPrimary();
    ads->ShowRewardedVideo();
    ad.notices.displayed(info("A"));
    run(1.0);
    EXPECT_EQ(ads->playTimeSinceAd, 0.0f);
    ad.notices.rewarded(info("A"));
    ad.notices.closed(info("A"));
    ads->playTimeSinceAd = AdsAgent::InterstitialInterval - 0.001f;
    run(1.0);
    EXPECT_LT(ads->playTimeSinceAd, AdsAgent::InterstitialInterval + 0.02f);
}

TEST_F(AdsAgentTest, ADestroyedAgentLeavesNoNoticeBehind) {
    makeAgent();
    readyPrimary();
    fakeNoticesDropped = 0;
    world->destroy(*ads);
    world->tick();
    // Both ad objects, the set-up notices and the secondary network.
    EXPECT_EQ(fakeNoticesDropped, 4);
}

TEST(AdsAgentPrice, HasPriceAndTheMarginOnOddValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(AdsAgent::HasPrice(0.0001));
    for (double none : {0.0, -1.0, inf, nan})
        EXPECT_FALSE(AdsAgent::HasPrice(none)) << none;
    EXPECT_TRUE(AdsAgent::BeatsPrimaryByRequiredMargin(0.5, 0.0));
    EXPECT_FALSE(AdsAgent::BeatsPrimaryByRequiredMargin(1e9, inf));
    EXPECT_FALSE(AdsAgent::BeatsPrimaryByRequiredMargin(nan, 0.001));
    EXPECT_TRUE(AdsAgent::BeatsPrimaryByRequiredMargin(1e300, 1e-300));
    EXPECT_FALSE(AdsAgent::BeatsPrimaryByRequiredMargin(1e-300, 1e300));
}

} // namespace
