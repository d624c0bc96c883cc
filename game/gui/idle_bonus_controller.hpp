#pragma once

#include "engine/core/ref.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/popup_controller.hpp"

namespace engine {
class UiImage;
}

// The welcome-back popup: money for the time away, doubled for a rewarded video. The parts it
// shows are a tenth of the money and only shown.
class IdleBonusController : public PopupController {
public:
    engine::Ref<engine::GameObject> moneyValue;
    engine::Ref<engine::GameObject> partsValue;
    engine::Ref<engine::GameObject> descText;
    engine::Ref<engine::UiImage> logoImage;
    // The double-by-video button, shown only while a video can be shown.
    engine::Ref<engine::GameObject> doubleButton;
    int partsAmount = 0;
    int moneyAmount = 0;

    virtual void Init(int minLeft);
    // Takes the money and closes.
    void rewardListener();
    void GetRewardAds();
    void OnAdsCallback(bool finished);

private:
    RewardedVideoRequest video_;
};
