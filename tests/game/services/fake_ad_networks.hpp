#pragma once

#include "engine/platform/ad_networks.hpp"

#include <string>
#include <vector>

// Scripted stand-ins for the two mediation networks: tests set what they have and send their
// notices by hand.

// How often a subscriber dropped its notices, over every fake.
inline int fakeNoticesDropped = 0;

class FakePrimaryAd : public engine::PrimaryAd {
public:
    Notices notices;
    bool ready = false;
    int loads = 0;
    int shows = 0;
    void setNotices(Notices n) override {
        fakeNoticesDropped += n.closed ? 0 : 1;
        notices = std::move(n);
    }
    void load() override { ++loads; }
    bool isReady() const override { return ready; }
    void show() override { ++shows; }
};

class FakePrimaryNetwork : public engine::PrimaryAdNetwork {
public:
    InitNotices initNotices;
    std::vector<std::string> initialized; // app keys, one per call
    FakePrimaryAd* interstitial = nullptr;
    FakePrimaryAd* rewarded = nullptr;
    std::string interstitialUnit, rewardedUnit;

    void setInitNotices(InitNotices n) override {
        fakeNoticesDropped += n.succeeded ? 0 : 1;
        initNotices = std::move(n);
    }
    void initialize(const std::string& appKey) override { initialized.push_back(appKey); }
    std::unique_ptr<engine::PrimaryAd> makeInterstitial(const std::string& unitId) override {
        interstitialUnit = unitId;
        auto ad = std::make_unique<FakePrimaryAd>();
        interstitial = ad.get();
        return ad;
    }
    std::unique_ptr<engine::PrimaryAd> makeRewarded(const std::string& unitId) override {
        rewardedUnit = unitId;
        auto ad = std::make_unique<FakePrimaryAd>();
        rewarded = ad.get();
        return ad;
    }
};

class FakeSecondaryNetwork : public engine::SecondaryAdNetwork {
public:
    Notices notices;
    std::string appKey;
    bool loaded = false;
    bool showable = true;
    bool showSucceeds = true;
    double ecpm = 0.0;
    int shows = 0;
    std::string lastPlacement;

    void setNotices(Notices n) override {
        fakeNoticesDropped += n.rewardedClosed ? 0 : 1;
        notices = std::move(n);
    }
    void initialize(const std::string& key) override { appKey = key; }
    bool isLoaded(AdType) const override { return loaded; }
    bool canShow(AdType, const std::string&) const override { return showable; }
    double predictedEcpm(AdType) const override { return ecpm; }
    bool show(AdType, const std::string& placement) override {
        ++shows;
        lastPlacement = placement;
        return showSucceeds;
    }
};
