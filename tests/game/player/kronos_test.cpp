/*
 * Drives the calendar in two ways: by ticks of a scaled clock, or by calling one of its steps
 * directly, such as endMonth, DetectPrizes or WriteDate. Results are read from the rows and
 * variables of the player database and from the notices recorder, which takes the place of the HUD
 * and popups. Most tests add design rows first, build the global object, tick once so that the
 * components start, and only then replace the generated rows with their own. Values written with
 * setVar reach the running calendar only after UpdateData.
 */
#include "kronos_fixture.hpp"
#include "tests/game/services/fake_ad_networks.hpp"
#include "tests/game/services/recording_notifications.hpp"

#include "engine/platform/paths.hpp"
#include "engine/platform/platform_kind.hpp"
#include "game/core/localization_manager.hpp"
#include "game/services/ads_agent.hpp"
#include "game/services/global_notifications.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kronos_test;

namespace {

class KronosTest : public KronosFixture {
protected:
    // The row starts out as a run begun once. With isProcessed left at 0 it is open, which is the
    // state WriteDate looks for when it counts a month.
    std::shared_ptr<MetricsTypes::challenges> addChallenge(int challengeId, int month, int isProcessed = 0) {
        auto c = std::make_shared<MetricsTypes::challenges>();
        c->challenge_id = challengeId;
        c->month = month;
        c->starts_new = 1;
        c->is_processed = isProcessed;
        metrics().AddRowData(c);
        return c;
    }
    std::vector<std::shared_ptr<MetricsTypes::challenges>> challenges() {
        return metrics().GetTableData<MetricsTypes::challenges>();
    }
    std::vector<std::shared_ptr<MetricsTypes::challenges_best>> best() {
        return metrics().GetTableData<MetricsTypes::challenges_best>();
    }
    std::vector<std::shared_ptr<MetricsTypes::stat_prizes>> prizes() {
        return metrics().GetTableData<MetricsTypes::stat_prizes>();
    }
    // The list is taken by value, so the loop walks its own copy while rows are being removed from
    // the table.
    void clearTable(auto rows) {
        for (auto& r : rows)
            metrics().DeleteRowData(r);
    }
    // The last state the calendar gave a HUD mark, if it gave one.
    std::optional<bool> mark(HudMark which) const {
        // An empty result means that the calendar said nothing about the mark, which is different
        // from turning it off.
        std::optional<bool> last;
        for (const auto& [m, on] : notices->marks)
            if (m == which) last = on;
        return last;
    }
};

// ---- the clock ----

TEST_F(KronosTest, MonthEndsAtSixtySecondsAndALongFrameClosesOnlyOne) {
    addMarket();
    makeGlobal();
    // A tick is a sixtieth of a second, so a scale of 1800 makes it 30 seconds and two ticks fill
    // a month.
    world->time().timeScale = 1800.0f; // 30 s per tick
    ticks(1);
    EXPECT_EQ(kronos->currentMonth, 1);
    ticks(1);
    EXPECT_EQ(kronos->currentMonth, 2);
    EXPECT_EQ(var("current_month"), 2);
    EXPECT_FLOAT_EQ(kronos->timeCounter, 0.0f);

    // One tick now overshoots the month by 15 seconds. Only one month closes and the counter
    // starts from 0, not from 15.
    world->time().timeScale = 4500.0f; // 75 s per tick
    ticks(1);
    EXPECT_EQ(kronos->currentMonth, 3);
    EXPECT_FLOAT_EQ(kronos->timeCounter, 0.0f) << "time beyond the month is dropped";

    // Three ticks at this scale would close three months if the stop flag did not hold the clock.
    kronos->stopGame = true;
    ticks(3);
    EXPECT_EQ(kronos->currentMonth, 3);
    EXPECT_FLOAT_EQ(kronos->timeCounter, 0.0f);
}

TEST_F(KronosTest, DecemberRollsIntoJanuaryAndThirteenIsNeverStored) {
    addMarket();
    makeGlobal();
    ticks(1);
    setVar("current_month", 12);
    // setVar changes only the database; this call loads month 12 into the running calendar so that
    // the next month end is a year end.
    kronos->UpdateData();
    kronos->endMonth();
    EXPECT_EQ(kronos->currentMonth, 1);
    EXPECT_EQ(kronos->currentYear, 2023);
    EXPECT_EQ(var("current_month"), 1);
    EXPECT_EQ(var("current_year"), 2023);
    // The year end fills the statistics two years ahead.
    int last = 0;
    for (auto& r : statRows(0))
        last = std::max(last, r->year);
    // The new year is 2023, so its market must reach to 2025.
    EXPECT_EQ(last, 2025);
}

TEST_F(KronosTest, TheDateGoesOutWithItsMonthNameInUpperCase) {
    addMarket();
    makeGlobal();
    setVar("current_month", 2);
    kronos->UpdateData();
    kronos->UpdateDate();
    ASSERT_FALSE(notices->dates.empty());
    EXPECT_EQ(notices->dates.back(), std::make_pair(2, 2022));
    EXPECT_EQ(Kronos::monthName(2), "FEBRUARY");
    // A month outside the year gives an empty name instead of reading past the list.
    EXPECT_EQ(Kronos::monthName(13), "");
}

TEST_F(KronosTest, SwitchingFactoryLosesTheRunningMonthAndLoadsItsDate) {
    addMarket();
    makeGlobal();
    ticks(1);
    // The date of factory 2 is written under its full names because factory 0 is still the current
    // one.
    setVar("current_year_2", 2031, true);
    setVar("current_month_2", 5, true);
    // Both values belong to the unfinished month and must be gone after the switch, or factory 2
    // would start with the time and income of factory 0.
    kronos->timeCounter = 42.0f;
    player->monthProfit = 900;
    global->SetFactoryNumber(2);
    EXPECT_FLOAT_EQ(kronos->timeCounter, 0.0f);
    EXPECT_EQ(player->monthProfit, 0);
    EXPECT_EQ(kronos->currentYear, 2031);
    EXPECT_EQ(kronos->currentMonth, 5);
}

TEST_F(KronosTest, MonthEndShowsTheFreeCoinAndManagerMarks) {
    addMarket();
    makeGlobal();
    ticks(1);
    const std::int64_t wait = 60 * global->Settings->freeManagerWaitMinutes;
    struct Case {
        std::string freeEnergyTime;
        std::int64_t tempManagerTill;
        bool coins, manager;
    };
    // The free coins are due an hour after they were last taken, so 3601 seconds is just past it
    // and 100 seconds is not. The manager is due once his wait has run out: one second past it
    // shows the mark, ten seconds short does not.
    const Case cases[] = {
        {std::to_string(kNow - 3601), kNow - wait - 1, true, true},
        {std::to_string(kNow - 100), kNow - wait + 10, false, false},
        {"soon", kNow, true, false}, // not a number: read as 0 and repaired
    };
    for (const Case& c : cases) {
        notices->marks.clear();
        setVar("free_energy_time", c.freeEnergyTime);
        player->tempManagerTill = c.tempManagerTill;
        kronos->endMonth();
        // The two marks are reported differently: the coins only when they are due, with no notice
        // otherwise, and the manager at each month end as on or off.
        EXPECT_EQ(mark(HudMark::FreeCoins), c.coins ? std::optional<bool>(true) : std::nullopt)
            << c.freeEnergyTime;
        EXPECT_EQ(mark(HudMark::Manager), c.manager) << c.freeEnergyTime;
    }
    EXPECT_EQ(metrics().GetVariable("free_energy_time").text, std::optional<std::string>("0"));
}

// ---- month profit and the income record ----

TEST_F(KronosTest, MonthProfitGoesToThisFactorysPlayerRowOfTheYear) {
    addMarket();
    makeGlobal();
    ticks(1);
    // The generated market is removed so that the four rows below are the only candidates. Each of
    // the last three differs from the player's row in one point: player number, factory or year.
    clearTable(metrics().GetTableData<MetricsTypes::statistics>());
    auto mine = addStat(2022, 1, {}, 100, 0);
    auto rival = addStat(2022, 2, {}, 0, 0);
    auto other = addStat(2022, 1, {}, 0, 2);
    auto nextYear = addStat(2023, 1, {}, 0, 0);
    player->monthProfit = 500;
    kronos->endMonth();
    // The month's profit is moved, not copied: it goes to monthProfitStat, is added to the 100
    // already in the row to make 600, and the running sum starts again at 0.
    EXPECT_EQ(player->monthProfitStat, 500);
    EXPECT_EQ(player->monthProfit, 0);
    EXPECT_EQ(mine->profit, 600);
    EXPECT_EQ(rival->profit, 0);
    EXPECT_EQ(other->profit, 0);
    EXPECT_EQ(nextYear->profit, 0);
}

TEST_F(KronosTest, IncomeRecordIsRoundedDownToHundreds) {
    addMarket();
    makeGlobal();
    ticks(1);
    player->player_brand = 3;
    struct Case {
        std::int64_t profit, highscore, expected;
        bool newspaper;
    };
    // The profit is divided by 100, cut to a whole number and multiplied back: 12345 becomes 12300
    // and 99 becomes 0. For the last case, single precision near 30 million has steps of 2, and
    // the quotient still comes out as 30000002, which gives 3000000200.
    const Case cases[] = {
        {12345, 0, 12300, true},
        {99, 0, 0, false}, // 0 is never a record
        {15000, 20000, 20000, false},
        {20099, 20000, 20000, false},            // 20000 equals the record
        {3'000'000'250, 0, 3'000'000'200, true}, // 64-bit profit, single-precision division
    };
    for (const Case& c : cases) {
        notices->papers.clear();
        setVar("income_highscore", c.highscore);
        // Set back to 0 in each case to show that the month end sets it to 1 whether or not there
        // is a new record.
        setVar("score_uploaded", 0);
        player->monthProfit = c.profit;
        kronos->endMonth();
        EXPECT_EQ(var("income_highscore"), static_cast<double>(c.expected)) << c.profit;
        EXPECT_EQ(var("score_uploaded"), 1) << c.profit;
        ASSERT_EQ(notices->count(6), c.newspaper ? 1 : 0) << c.profit;
        if (c.newspaper) {
            EXPECT_EQ(notices->papers.back().value, std::to_string(c.expected));
        }
    }

    // Without a brand the record is kept but no newspaper is shown.
    notices->papers.clear();
    player->player_brand = 0;
    setVar("income_highscore", 0);
    player->monthProfit = 800;
    kronos->endMonth();
    EXPECT_EQ(var("income_highscore"), 800);
    EXPECT_EQ(notices->count(6), 0);
}

// ---- the year end ----

class KronosFactoriesRowTest : public KronosTest,
                               public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(KronosFactoriesRowTest, YearEndUpdatesTheRowOfTheCurrentFactory) {
    // The row id is not always the factory number: factory 0 uses row 1, while factories 2 and 5
    // use the rows of their own number.
    const auto [factory, rowId] = GetParam();
    addMarket();
    makeGlobal(factory);
    ticks(1);
    for (int id : {1, 2, 5}) {
        // Building the global object may already have made some of these rows, so each is looked
        // up first and added only when it is absent.
        bool exists = false;
        auto row = metrics().GetRowData<MetricsTypes::factories>(id, exists);
        if (!exists) {
            row = std::make_shared<MetricsTypes::factories>();
            row->id = id;
            metrics().AddRowData(row);
        }
        row->year = 2022;
        // Row 2 has a best year beyond 2023 that must not be lowered. The other rows start below
        // it, so the year end has to raise theirs to 2023.
        row->best_year = id == 2 ? 2040 : 2020;
        metrics().UpdateRowData(row);
    }
    setVar("current_month", 12);
    kronos->UpdateData();
    kronos->endMonth();
    for (int id : {1, 2, 5}) {
        auto row = metrics().GetRowData<MetricsTypes::factories>(id);
        EXPECT_EQ(row->year, id == rowId ? 2023 : 2022) << id;
        if (id == rowId) {
            EXPECT_EQ(row->best_year, std::max(id == 2 ? 2040 : 2020, 2023));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Factories, KronosFactoriesRowTest,
                         ::testing::Values(std::pair{0, 1}, std::pair{2, 2}, std::pair{5, 5}));

TEST_F(KronosTest, PrizesForLeadsWithTiesKeepingThePlayerFirst) {
    addMarket();
    makeGlobal();
    ticks(1);
    struct Case {
        const char* name;
        std::array<int, 4> mine;
        std::array<std::array<int, 4>, 4> rivals;
        bool market;
        int led;
    };
    // In the first case 120 loses to a rival's 150, both in type 1 and in the total. In the second
    // the player ties at 120 and leads type 2 with 40, and the tie of 160 in total still wins the
    // market. In the last, 5 ties in type 4, but a total of 5 is far below 104.
    const Case cases[] = {
        {"one rival sells more of type 1",
         {120, 0, 0, 0},
         {{{100, 0, 0, 0}, {150, 0, 0, 0}, {90, 0, 0, 0}, {120, 0, 0, 0}}},
         false,
         0},
        {"ties keep the lead",
         {120, 40, 0, 0},
         {{{120, 40, 0, 0}, {100, 10, 0, 0}, {50, 5, 0, 0}, {0, 0, 0, 0}}},
         true,
         2},
        {"nothing sold leads nothing",
         {0, 0, 0, 0},
         {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
         false,
         0},
        {"only type 4", {0, 0, 0, 5}, {{{100, 0, 0, 4}, {0, 0, 0, 5}, {0, 0, 0, 0}, {0, 0, 0, 1}}}, false, 1},
    };
    // Prizes are given for the year that has just ended, so 2022 is judged while the calendar
    // stands at 2023.
    kronos->currentYear = 2023;
    for (const Case& c : cases) {
        clearTable(metrics().GetTableData<MetricsTypes::statistics>());
        clearTable(prizes());
        addStat(2022, 1, c.mine);
        for (int p = 0; p < 4; ++p)
            addStat(2022, p + 2, c.rivals[p]);
        addStat(2022, 2, {999, 999, 999, 999}, 0, 2); // another factory's market is not this one's
        addStat(2023, 2, {999, 999, 999, 999});       // nor is another year
        kronos->DetectPrizes();
        int market = 0, led = 0;
        for (auto& p : prizes()) {
            EXPECT_EQ(p->year, 2022) << c.name;
            EXPECT_EQ(p->factory, 0) << c.name;
            // Type 2 is the prize for the whole market and type 1 the one for leading car types.
            // The amounts are added up, so the check holds however the leads are spread over rows.
            if (p->type == 2) market += static_cast<int>(p->amount);
            if (p->type == 1) led += static_cast<int>(p->amount);
        }
        EXPECT_EQ(market, c.market ? 1 : 0) << c.name;
        EXPECT_EQ(led, c.led) << c.name;
    }
    EXPECT_EQ(mark(HudMark::Prize), true);
}

TEST_F(KronosTest, OnlyThisFactorysUnclaimedPrizesHoldBackNewOnesAndYearProfitIsAlwaysSent) {
    addMarket();
    makeGlobal();
    ticks(1);
    kronos->currentYear = 2023;
    clearTable(metrics().GetTableData<MetricsTypes::statistics>());
    addStat(2022, 1, {10, 0, 0, 0}, 4321);
    for (int p = 2; p <= 5; ++p)
        addStat(2022, p, {1, 0, 0, 0});
    auto addPrize = [&](int factory) {
        auto prize = std::make_shared<MetricsTypes::stat_prizes>();
        prize->type = 1, prize->amount = 1, prize->year = 2020, prize->factory = factory;
        metrics().AddRowData(prize);
    };

    addPrize(2);
    kronos->DetectPrizes();
    // The three rows are the old prize of factory 2 and two new ones, for the whole market and for
    // type 1, where the player has 10 against 1.
    EXPECT_EQ(prizes().size(), 3u) << "another factory's prize does not block this one's";

    clearTable(prizes());
    // A prize of this factory is still waiting, so the second call must add none, yet it still has
    // to report the year's profit of 4321.
    addPrize(0);
    engine::LogCapture log;
    kronos->DetectPrizes();
    EXPECT_EQ(prizes().size(), 1u);
    EXPECT_TRUE(log.contains("questEvent typeValue = 7"));
    EXPECT_TRUE(log.contains("questEvent numberValue = 4321"));
}

TEST_F(KronosTest, ResultsNewspaperComparesWithThePreviousYear) {
    addMarket();
    makeGlobal();
    ticks(1);
    // With the calendar at 2024, the newspaper compares 2023 with 2022.
    kronos->currentYear = 2024;
    struct Case {
        std::int64_t thisYear, prevYear;
        int brand;
        int expectedId; // 0: no newspaper
    };
    // Id 2 needs a real rise: 50001 against 50000 gets it, while equal profits get id 3, as a fall
    // does. Without a brand there is no newspaper even when the profit has grown.
    const Case cases[] = {{50000, 50000, 3, 3}, {50001, 50000, 3, 2}, {10, 20, 3, 3}, {50001, 0, 0, 0}};
    for (const Case& c : cases) {
        clearTable(metrics().GetTableData<MetricsTypes::statistics>());
        notices->papers.clear();
        addStat(2022, 1, {}, c.prevYear, 0, c.brand);
        addStat(2023, 1, {}, c.thisYear, 0, c.brand);
        addStat(2023, 1, {}, 777777, 2, 4); // another factory's year
        kronos->showResultsNewspaper();
        if (c.expectedId == 0) {
            EXPECT_TRUE(notices->papers.empty());
            continue;
        }
        ASSERT_EQ(notices->papers.size(), 1u);
        EXPECT_EQ(notices->papers[0].type, 2);
        EXPECT_EQ(notices->papers[0].id, c.expectedId);
        EXPECT_EQ(notices->papers[0].value, std::to_string(c.thisYear));
    }
}

TEST_F(KronosTest, JulySteelPriceFollowsTheYearsNewspaper) {
    addMarket();
    // The design rows count years from the start of the game, so 2023 takes the row of year 1 and
    // a price of 12, not the 20 of year 2.
    for (auto [year, price] : {std::pair{1, 12}, std::pair{2, 20}}) {
        auto n = std::make_shared<DictTypes::Newspaper>();
        n->year = year, n->type = 3, n->steel_price = price;
        dict().AddRowData(n);
    }
    makeGlobal();
    ticks(1);
    kronos->currentYear = 2023;
    clearTable(metrics().GetTableData<MetricsTypes::statistics>());
    addStat(2023, 1, {}, 0, 0, 0); // no brand this year: nothing
    kronos->checkNewspaperEvent();
    EXPECT_TRUE(notices->papers.empty());

    addStat(2023, 1, {}, 0, 0, 5);
    kronos->checkNewspaperEvent();
    EXPECT_EQ(player->steelPrice, 12);
    EXPECT_EQ(var("steel_price"), 12);
    ASSERT_EQ(notices->count(3), 1);
}

// ---- challenge months ----

TEST_F(KronosTest, HoldOutMapIsWonAtItsLimitAndASecondWinGivesNoSecondKey) {
    // Type 5 with a target of 2 years is won by lasting 24 months. Map 1 belongs to factory 3,
    // which is why that factory is selected below.
    addMap(1, 5, 2);
    addMarket();
    makeGlobal(3);
    ticks(1);
    setVar("current_challenge", 1, true);
    // One month short of the limit, so a single WriteDate both counts month 24 and decides the
    // result.
    auto row = addChallenge(1, 23);
    kronos->WriteDate();
    EXPECT_EQ(row->month, 24);
    EXPECT_EQ(row->is_processed, 1);
    EXPECT_EQ(row->wins_new, 1);
    EXPECT_EQ(row->loses_new, 0);
    ASSERT_EQ(best().size(), 1u);
    EXPECT_EQ(best()[0]->months, 24);
    EXPECT_EQ(var("last_unlocked_challenge", true), 2);
    EXPECT_EQ(var("keys", true), 1);
    EXPECT_EQ(notices->count(19), 1);

    // Month 30 is past the limit and still counts as a win. The first row is already processed, so
    // only this one moves.
    auto again = addChallenge(1, 29);
    kronos->WriteDate();
    EXPECT_EQ(again->is_processed, 1);
    ASSERT_EQ(best().size(), 1u);
    EXPECT_EQ(best()[0]->months, 30) << "the latest win replaces the earlier one";
    EXPECT_EQ(var("keys", true), 1);
    EXPECT_EQ(row->month, 24) << "a processed row no longer counts";
}

TEST_F(KronosTest, EarnMapIsLostAtItsLimit) {
    // This map asks for 5000 within 24 months. Reaching the limit without it is a loss, where the
    // map of type 5 would be won at the same month.
    addMap(2, 1, 2, 5000);
    addMarket();
    makeGlobal(4);
    ticks(1);
    setVar("current_challenge", 2, true);
    auto row = addChallenge(2, 23);
    kronos->WriteDate();
    EXPECT_EQ(row->is_processed, 1);
    EXPECT_EQ(row->loses_new, 1);
    EXPECT_EQ(row->wins_new, 0);
    EXPECT_TRUE(best().empty());
    EXPECT_EQ(notices->count(18), 1);
    EXPECT_EQ(notices->count(19), 0);
}

TEST_F(KronosTest, BestMonthGoalReachedInTheLastMonthIsAWinOnly) {
    addMap(3, 3, 1, 1000);
    addMarket();
    makeGlobal(5);
    ticks(1);
    setVar("current_challenge", 3, true);
    // The twelfth month brings both the goal of 1000 and the limit of the map. The goal has to be
    // judged first, and the limit must then not add a loss to the same row.
    auto row = addChallenge(3, 11);
    player->monthProfitStat = 1000;
    kronos->WriteDate();
    EXPECT_EQ(row->current_value, 1000);
    EXPECT_EQ(row->is_processed, 1);
    EXPECT_EQ(row->wins_new, 1);
    EXPECT_EQ(row->loses_new, 0);
    EXPECT_EQ(notices->count(18), 0);
    EXPECT_EQ(notices->count(19), 1);

    // Below the goal before the limit: the best month is kept and the map runs on.
    auto next = addChallenge(3, 3);
    // The value kept is the best month, not the latest or the sum: 700 followed by 400 stays at
    // 700, while the month count goes from 3 to 5.
    player->monthProfitStat = 700;
    kronos->WriteDate();
    player->monthProfitStat = 400;
    kronos->WriteDate();
    EXPECT_EQ(next->current_value, 700);
    EXPECT_EQ(next->month, 5);
    EXPECT_EQ(next->is_processed, 0);
}

TEST_F(KronosTest, ChallengeMonthRunsOnlyInsideItsMapOnItsFirstOpenRow) {
    addMap(1, 5, 2);
    addMarket();
    makeGlobal(0);
    ticks(1);
    // The challenge is marked as running while factory 0 is current. The variable alone must not
    // be enough to count a month.
    setVar("current_challenge", 1, true);
    kronos->WriteDate();
    EXPECT_TRUE(challenges().empty()) << "the first factory does not run the map's month";

    global->SetFactoryNumber(3);
    clearTable(challenges()); // the map's first progress event may already have started one
    kronos->WriteDate();
    ASSERT_EQ(challenges().size(), 1u) << "a map without a row gets one";
    EXPECT_EQ(challenges()[0]->month, 1);
    EXPECT_EQ(challenges()[0]->starts_new, 1);
    EXPECT_EQ(challenges()[0]->is_processed, 0);

    clearTable(challenges());
    // A finished row still counts as a row of the map: it must not be moved on, and its presence
    // keeps a new one from being started.
    auto done = addChallenge(1, 5, 1);
    kronos->WriteDate();
    EXPECT_EQ(challenges().size(), 1u) << "only processed rows: nothing is added";
    EXPECT_EQ(done->month, 5);

    // The open row comes after the processed one, so the search has to skip the first and not
    // simply take the front of the table.
    auto open = addChallenge(1, 2);
    kronos->WriteDate();
    EXPECT_EQ(open->month, 3);
    EXPECT_EQ(done->month, 5);
}

TEST_F(KronosTest, ChallengeResultIsKeptWithoutAPopupManager) {
    addMap(1, 5, 1);
    addMarket();
    makeGlobal(3);
    ticks(1);
    // With the recorder gone nobody receives the result popup. The row and the best result must be
    // saved all the same.
    notices.reset();
    setVar("current_challenge", 1, true);
    auto row = addChallenge(1, 11);
    kronos->WriteDate();
    EXPECT_EQ(row->is_processed, 1);
    EXPECT_EQ(best().size(), 1u);
}

// ---- a headless run through a year end ----

// Income of 100 each game second, like a floor that sells steadily.
class FixedIncome : public engine::Component {
protected:
    void update() override {
        elapsed += world().time().deltaTime;
        // A frame longer than a second pays for each full second in it. Subtracting 1 instead of
        // setting 0 keeps the remainder for the next frame.
        while (elapsed >= 1.0f) {
            elapsed -= 1.0f;
            G::O->PlayerData->changeMoney(100, true);
        }
    }
    float elapsed = 0.0f;
};

TEST_F(KronosTest, ThirteenGameMinutesInAFactoryPassAYearEnd) {
    addMarket();
    makeGlobal();
    // The income component is made by the scene's builder, so the money starts only once Factory2
    // has been loaded.
    world->scenes().registerScene(
        "Factory2", [&](engine::Scene&) { world->createObject("Income").addComponent<FixedIncome>(); });
    world->scenes().loadScene("Factory2");

    world->time().timeScale = 60.0f; // one game second per tick
    // That is 780 ticks of one second, or 13 months of 60 seconds: from January 2022 the calendar
    // arrives in February 2023.
    ticks(13 * 60);

    EXPECT_EQ(kronos->currentYear, 2023);
    EXPECT_EQ(kronos->currentMonth, 2);
    EXPECT_EQ(var("current_year"), 2023);
    EXPECT_EQ(var("current_month"), 2);
    ASSERT_FALSE(notices->dates.empty());
    EXPECT_EQ(notices->dates.back(), std::make_pair(2, 2023));
    // A full month holds 60 sales of 100.
    EXPECT_EQ(player->monthProfitStat, 6000);

    // The results newspaper of 2022: every month's income but the first second's sale, which came
    // after the first month had closed.
    ASSERT_EQ(notices->count(2), 1);
    for (const auto& p : notices->papers)
        if (p.type == 2) {
            EXPECT_EQ(p.id, 2);
            // The first month has 59 sales, or 5900, and the other eleven have 6000 each, so the
            // year's profit is 71900.
            EXPECT_EQ(p.value, std::to_string(5900 + 11 * 6000));
        }

    EXPECT_EQ(metrics().GetRowData<MetricsTypes::factories>(1)->year, 2023);
    bool yearAhead = false;
    for (auto& r : statRows(0))
        yearAhead = yearAhead || r->year == 2025;
    EXPECT_TRUE(yearAhead);
    EXPECT_EQ(notices->scrap, 13);
    EXPECT_EQ(notices->coinPiles, 0) << "no rewarded video on this build, and the pile pays only through one";
}

TEST_F(KronosTest, AYearEndDropsACoinPileOnlyWhileAVideoCanBeShown) {
    addMarket();
    makeGlobal();
    world->scenes().registerScene("Factory2", [](engine::Scene&) {});
    world->scenes().loadScene("Factory2");
    engine::setPlatformKindOverride("android");
    auto& ads = globalObject->addComponent<AdsAgent>();
    global->AdsAgent = ads;
    auto network = std::make_unique<FakePrimaryNetwork>();
    // The agent takes ownership of the network, so the plain pointer is kept to steer it and is
    // good only while the agent holds the network.
    FakePrimaryNetwork* primary = network.get();
    ads.primaryNetwork = std::move(network);
    // Lets the components start before the network reports that it is ready.
    world->tick();
    primary->initNotices.succeeded();

    for (bool ready : {false, true}) {
        primary->rewarded->ready = ready;
        // Setting the month directly makes each pass a year end, so the two passes differ only in
        // whether a video is ready.
        kronos->currentMonth = 12;
        kronos->endMonth();
        // The count is not cleared between the passes: it must still be 0 after the first and
        // reach 1 in the second.
        EXPECT_EQ(notices->coinPiles, ready ? 1 : 0);
    }
    engine::setPlatformKindOverride("");
}

TEST_F(KronosTest, TheStartSetsAgainTheBonusAndManagerRemindersThatLieAhead) {
    // Expected times are compared as local time text, so the time zone is fixed to keep them the
    // same on each machine.
    engine::Clock::setFixedUtcOffsetMinutes(0);
    engine::Paths::setApplicationDataPathOverride(CF_DATA_OUT);
    // The global object does not exist yet, so the wait is read from a default Settings object.
    const std::int64_t wait = 60 * Settings().freeManagerWaitMinutes;
    struct Case {
        const char* what;
        std::string freeEnergyTime;
        std::int64_t tempManagerTill;
        std::vector<std::int64_t> bonusIn, managerIn; // seconds from now
    };
    // Coins taken 600 seconds ago are due in 3000. A manager who works for 300 more seconds is
    // ready after that plus his wait, and one who stopped 600 seconds ago is ready 600 seconds
    // sooner than a full wait. Coins due exactly now get no reminder.
    const Case cases[] = {
        {"coins taken, manager at work", std::to_string(kNow - 600), kNow + 300, {3000}, {300 + wait}},
        {"manager resting", std::to_string(kNow - 3600), kNow - 600, {}, {wait - 600}},
        {"nothing pending", "0", 0, {}, {}},
    };
    auto at = [](const std::vector<std::int64_t>& in) {
        std::vector<std::string> out;
        for (std::int64_t s : in)
            out.push_back(engine::formatLocalTime(engine::Clock::toLocal(kNow + s)));
        return out;
    };
    addMarket();
    makeGlobal();
    auto& l10n = globalObject->addComponent<LocalizationManager>();
    l10n.supportedLanguages = {Language::English};
    l10n.openDatabase();
    global->L10n = l10n;
    auto& notifications = globalObject->addComponent<GlobalNotifications>();
    auto service = std::make_unique<RecordingNotifications>();
    RecordingNotifications* sent = service.get();
    notifications.service = std::move(service);
    global->globalNotifications = notifications;

    bool first = true;
    for (const Case& c : cases) {
        setVar("free_energy_time", c.freeEnergyTime);
        setVar("temp_manager", std::to_string(c.tempManagerTill));
        // Loads the manager's time, which was stored as text, into the player object before the
        // reminders are worked out.
        player->UpdateVariables();
        if (first) {
            // The start cancels everything; the calendar's delayed start, a second later, sets them again.
            ticks(70);
            EXPECT_EQ(sent->timesOf("inactive_30m").size(), 1u);
        } else {
            // The start happens only once, so later cases call the step themselves, and the list
            // is emptied first to keep reminders of the previous case out of the comparison.
            sent->sent.clear();
            kronos->createNotifications(false);
        }
        first = false;
        EXPECT_EQ(sent->timesOf("free_bonus_ready"), at(c.bonusIn)) << c.what;
        EXPECT_EQ(sent->timesOf("manager_ready"), at(c.managerIn)) << c.what;
    }
    // Both overrides live outside the world and would otherwise carry over to later tests.
    engine::Paths::setApplicationDataPathOverride("");
    engine::Clock::useSystemTimeZone();
}

} // namespace
