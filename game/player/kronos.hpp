#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/core/vorn_behavior.hpp"

#include <cstdint>
#include <functional>
#include <string>

// The game calendar: one game month per 60 s of play, per factory. At each month end it closes the
// month's profit, advances the date, closes the year after December and runs the month of a challenge
// map. Reached as G::O->Kronos.
class Kronos : public VornBehavior {
public:
    static constexpr float kMonthSeconds = 60.0f;
    static constexpr int kFirstYear = 2022;

    int currentYear = kFirstYear;
    int currentMonth = 1;
    float timeCounter = 0.0f;
    std::int64_t secLeft = 0;
    // While set (a challenge-result newspaper is open) time does not run.
    bool stopGame = false;

    // Reloads the date of the current factory.
    void UpdateData();
    // Forgets the seconds of the running month (a factory switch loses them with its profit).
    void clearRunningMonth();

    void UpdateDate();
    void WriteDate();
    void ProcessWin(int challengeId, int months);
    // Year end: the YearProfit event of the year just closed, then the prizes, unless the current
    // factory still has unclaimed ones.
    void DetectPrizes();
    void showResultsNewspaper();
    void checkNewspaperEvent();
    void createNotifications(bool bonusOnly);
    static void SafeSetActive(engine::GameObject* object, bool state, const std::string& objectName);

    // The month end, as the clock runs it when timeCounter reaches 60 s.
    void endMonth();

    // The upper-case name of a month (1 to 12) in the device's culture.
    static std::string monthName(int month);

protected:
    void onCreated() override;
    void onDestroyed() override;
    void start() override;
    void update() override;

private:
    int stateSection_ = 0;
    engine::Subscription factoryChanged_;
    void delayedStart();
    void closeYear();
    void runChallengeMonth(int challengeId);
    std::int64_t freeCoinsSecondsLeft();
    std::int64_t managerSecondsLeft() const;
    // Runs one step of a month end; a failing step is logged and the others still run, so the date
    // always moves on.
    static void step(const char* what, const std::function<void()>& fn);
};

// The localized name of a design Trademarks row; empty for an id of 0 or below or a missing text.
std::string brandName(int brandId);
// The sprite of a design Trademarks row's logo, "Trademarks/" and its pic; empty for a missing row.
std::string brandLogo(int brandId);
