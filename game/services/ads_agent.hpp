#pragma once

#include "game/core/notice.hpp"
#include "game/core/vorn_behavior.hpp"

// The ad service; not built yet. A rewarded request ends at once as closed, as on this build's
// platform, and no video can be shown.
class AdsAgent : public VornBehavior {
public:
    enum class AdsStatus { InterstitialShowed = 0, RewardVideoFinished = 1, RewardVideoClosed = 2 };
    using AdsEvent = Notice<AdsStatus>;

    AdsEvent OnAdsEvent;

    void ShowRewardedVideo() { OnAdsEvent.Invoke(AdsStatus::RewardVideoClosed); }
    bool IsRewardedVideoAvailable() const { return false; }
};
