#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The two ad mediation networks as the game sees them. The platform's SDK bindings implement them
// where there are any; this desktop build has none, and tests drive scripted ones.
namespace engine {

// What a network says about one loaded or shown ad.
struct AdInfo {
    std::string auctionId;
    std::optional<double> revenue; // per impression
};

// One ad object of the primary network: its interstitial or its rewarded ad. Every notice comes
// on the main thread except `impression`, which may come from another thread.
class PrimaryAd {
public:
    struct Notices {
        std::function<void(const std::optional<AdInfo>&)> loaded, infoChanged, displayed, closed, rewarded;
        std::function<void(const std::string&error)> displayFailed, loadFailed;
        std::function<void(std::optional<double> revenue)> impression;
    };
    virtual ~PrimaryAd() = default;
    // Empty notices unsubscribe.
    virtual void setNotices(Notices notices) = 0;
    virtual void load() = 0;
    virtual bool isReady() const = 0;
    virtual void show() = 0;
};

class PrimaryAdNetwork {
public:
    struct InitNotices {
        std::function<void()> succeeded;
        std::function<void(const std::string& error)> failed;
    };
    virtual ~PrimaryAdNetwork() = default;
    virtual void setInitNotices(InitNotices notices) = 0;
    virtual void initialize(const std::string& appKey) = 0;
    virtual std::unique_ptr<PrimaryAd> makeInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<PrimaryAd> makeRewarded(const std::string& unitId) = 0;
};

// The secondary network: one interstitial and one rewarded slot, shown at a named placement.
// Every notice comes on the main thread except `revenue`, which may come from another thread.
class SecondaryAdNetwork {
public:
    enum class AdType { Interstitial, Rewarded };
    struct Notices {
        std::function<void()> interstitialShown, interstitialClosed, interstitialShowFailed;
        std::function<void()> rewardedShown, rewardedFinished, rewardedShowFailed;
        std::function<void(bool finished)> rewardedClosed;
        std::function<void(std::optional<double> revenue)> revenue;
    };
    virtual ~SecondaryAdNetwork() = default;
    virtual void setNotices(Notices notices) = 0;
    // Sets up both ad types.
    virtual void initialize(const std::string& appKey) = 0;
    virtual bool isLoaded(AdType type) const = 0;
    virtual bool canShow(AdType type, const std::string& placement) const = 0;
    // Per thousand impressions.
    virtual double predictedEcpm(AdType type) const = 0;
    // False when the show call itself fails.
    virtual bool show(AdType type, const std::string& placement) = 0;
};

} // namespace engine
