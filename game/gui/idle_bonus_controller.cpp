/*
 * Rolls the welcome-back money, shows it with its parts figure, and pays it into the player data.
 * Init fixes the amount before the popup shows; the plain button and a finished video both end in
 * rewardListener, which pays and then hides the window.
 */
#include "game/gui/idle_bonus_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/random.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <exception>

void IdleBonusController::Init(int minLeft) {
    PlayerData* pd = G::playerData();
    const int brand = pd ? pd->player_brand : 0;
    setLabel(descText.get(), window_style::replaced(window_style::text("welcome_back_text"), "@@1",
                                                    "<color=#FFEF67>" + brandName(brand) + "</color>"));
    if (engine::UiImage* logo = logoImage.get()) {
        bool exists = false;
        auto row = brand > 0 ? dictionaryDb().GetRowData<DictTypes::Trademarks>(brand, exists) : nullptr;
        logo->sprite = exists && row && row->pic ? "Trademarks/" + *row->pic : std::string();
        logo->gameObject().setActive(!logo->sprite.empty());
    }
    const auto range = bonus_rules::welcomeBackRange(minLeft, pd ? pd->workshopsData.size() : 0);
    // The upper bound of rangeInt is exclusive, so the added 1 lets range.max itself come up. The
    // parts are a whole tenth: 57 money shows 5 parts.
    moneyAmount = engine::Random::rangeInt(range.min, range.max + 1);
    partsAmount = moneyAmount / 10;
    setLabel(moneyValue.get(), std::to_string(moneyAmount));
    setLabel(partsValue.get(), std::to_string(partsAmount));
    if (engine::GameObject* b = doubleButton.get()) b->setActive(RewardedVideoRequest::available());
    Show();
}

void IdleBonusController::rewardListener() {
    if (isClosing()) return;
    if (PlayerData* pd = G::playerData()) pd->changeMoney(moneyAmount, false);
    Hide();
}

void IdleBonusController::GetRewardAds() {
    engine::Ref<IdleBonusController> self = this;
    // The callback holds a Ref, since the popup may be gone by the time the video ends.
    video_.request([self](bool finished) {
        if (IdleBonusController* p = self.get()) p->OnAdsCallback(finished);
    });
}

void IdleBonusController::OnAdsCallback(bool finished) {
    // Tested before the doubling, so a popup that has already paid during the video neither
    // changes its amount nor pays again.
    if (!finished || isClosing()) return;
    moneyAmount *= 2;
    rewardListener();
}
