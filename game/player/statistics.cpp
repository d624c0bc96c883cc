/*
 * Keeps a table of yearly market rows for the player's brand and its rivals, and turns last year's
 * rows into a quest event, prizes and a newspaper. The MarketStatistics functions write the rows,
 * topping a factory up to two years past the current one; the PlayerData methods call them with
 * the live databases, factory and year. The Kronos methods read the same table back for the
 * current factory, one and two years behind their own currentYear. Prize rows added here also act
 * as state: while one remains for a factory, the next award is skipped.
 */
#include "game/player/statistics.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/random.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"
#include "game/player/quest_events.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace MarketStatistics {

namespace {

// Positions 2 to 5 of the shuffled rival list are used, so six rivals are needed.
constexpr int kRivalPositions = 6;
// These serve both as player_number and as index into the shuffled rivals, so kRivalPositions must
// stay at least kLastPlayerNumber + 1 if the range grows.
constexpr int kFirstPlayerNumber = 2;
constexpr int kLastPlayerNumber = 5;
constexpr int kShuffleSwaps = 50;

} // namespace

int yearCategory(int year) {
    const int d = year - 2022;
    struct Band {
        int upTo;
        int category;
    };
    // The first band whose upTo reaches d wins, so the entries must stay in ascending order. 2027
    // gives d = 5 and category 0, 2028 gives d = 6 and category 1; years before 2022 have a
    // negative d and also land in category 0.
    static constexpr Band kBands[] = {{5, 0},   {10, 1},  {15, 2},   {20, 3},    {25, 4},
                                      {30, 5},  {40, 6},  {50, 7},   {60, 8},    {70, 9},
                                      {80, 10}, {90, 11}, {100, 12}, {1000, 13}, {10000, 14}};
    for (const Band& b : kBands)
        if (d <= b.upTo) return b.category;
    return 0;
}

int fill(DataManager& metrics, DataManager& dictionary, int factory, int currentYear, int playerBrand) {
    // A factory without rows starts from 2021, so its first year is 2022; with currentYear 2022 it
    // gets 2022, 2023 and 2024.
    int last = 2021;
    for (const auto& row : metrics.GetTableData<MetricsTypes::statistics>())
        if (row->factory == factory) last = std::max(last, row->year);
    // Years still to add. With currentYear 2025 and a last row of 2026 this is 1, and only 2027 is
    // written; with a last row of 2027 it is 0 and the table stays as it is.
    const int delta = currentYear - last + 2;
    engine::logInfo("lastYearDelta: {}", delta);
    if (delta <= 0) return 0;

    const int brand = playerBrand < 2 ? 1 : playerBrand;
    std::vector<int> rivals;
    for (const auto& tm : dictionary.GetTableData<DictTypes::Trademarks>())
        if (tm->id != brand) rivals.push_back(tm->id);
    // Rows are picked by their position in this list, not by an id, so the table's order matters.
    const auto ranges = dictionary.GetTableData<DictTypes::Trademarks_stat>();

    // Check the design data before writing anything, so a short table never leaves half a year.
    if (static_cast<int>(rivals.size()) < kRivalPositions) {
        engine::logError(
            "FillStatistics: {} Trademarks rows besides brand {}, at least {} needed; no rows added",
            rivals.size(), brand, kRivalPositions);
        return 0;
    }
    for (int y = last + 1; y <= currentYear + 2; ++y) {
        if (yearCategory(y) >= static_cast<int>(ranges.size())) {
            engine::logError("FillStatistics: no Trademarks_stat row at position {} (year {}); no rows added",
                             yearCategory(y), y);
            return 0;
        }
    }

    const int count = static_cast<int>(rivals.size());
    // One shuffle per call, ahead of the year loop: each rival keeps its player number through all
    // the years added together.
    for (int i = 0; i < kShuffleSwaps; ++i) {
        const int a = engine::Random::rangeInt(0, count);
        const int b = engine::Random::rangeInt(0, count);
        std::swap(rivals[a], rivals[b]);
    }

    for (int y = last + 1; y <= currentYear + 2; ++y) {
        const int category = yearCategory(y);
        engine::logInfo("levelCat: {}", category);
        engine::logInfo("yearDelta: {}", y - 2022);

        // Only the keys are set for the player; the car and profit fields keep the values a new
        // row starts with.
        auto player = std::make_shared<MetricsTypes::statistics>();
        player->player_number = 1;
        player->trademark_dict_id = brand;
        player->year = y;
        player->factory = factory;
        metrics.AddRowData(player);

        const DictTypes::Trademarks_stat& r = *ranges[category];
        for (int p = kFirstPlayerNumber; p <= kLastPlayerNumber; ++p) {
            auto rival = std::make_shared<MetricsTypes::statistics>();
            rival->player_number = p;
            rival->trademark_dict_id = rivals[p];
            rival->year = y;
            rival->factory = factory;
            rival->car1 = engine::Random::rangeInt(r.car1_min, r.car1_max);
            rival->car2 = engine::Random::rangeInt(r.car2_min, r.car2_max);
            rival->car3 = engine::Random::rangeInt(r.car3_min, r.car3_max);
            rival->car4 = engine::Random::rangeInt(r.car4_min, r.car4_max);
            metrics.AddRowData(rival);
        }
    }
    return currentYear + 2 - last;
}

int regenerate(DataManager& metrics, DataManager& dictionary, int factory, int currentYear, int playerBrand) {
    for (const auto& row : metrics.GetTableData<MetricsTypes::statistics>())
        if (row->factory == factory) metrics.DeleteRowData(row);
    // With the factory's rows gone, fill starts again from 2022, so past years come back too, with
    // new rival figures and none of the player's old ones.
    return fill(metrics, dictionary, factory, currentYear, playerBrand);
}

} // namespace MarketStatistics

namespace {

// The year the calendar shows; the stored date when the calendar is not there.
int calendarYear() {
    if (G::O)
        if (Kronos* k = G::O->Kronos.get()) return k->currentYear;
    return variableInt(metricsDb().GetVariable("current_year").number);
}

int currentFactoryNumber() {
    return G::O ? G::O->getFactoryNumber() : 0;
}

} // namespace

void PlayerData::FillStatistics() {
    MarketStatistics::fill(metricsDb(), dictionaryDb(), currentFactoryNumber(), calendarYear(), player_brand);
}

void PlayerData::RegenerateStatistics() {
    MarketStatistics::regenerate(metricsDb(), dictionaryDb(), currentFactoryNumber(), calendarYear(),
                                 player_brand);
}

void Kronos::DetectPrizes() {
    DataManager& metrics = metricsDb();
    const int factory = currentFactoryNumber();
    // The rows of the year just ended: when currentYear is 2025, those of 2024.
    std::vector<std::shared_ptr<MetricsTypes::statistics>> year;
    for (const auto& row : metrics.GetTableData<MetricsTypes::statistics>())
        if (row->year + 1 == currentYear && row->factory == factory) year.push_back(row);

    PlayerData* pd = G::playerData();
    for (const auto& row : year)
        if (row->player_number == 1 && pd) {
            const std::int64_t profit = row->profit;
            // The event goes out before the unclaimed-prize check, so quests hear of the profit
            // even when prizes are held back. Catching here lets the prize steps below run after a
            // failed handler.
            try {
                pd->questEvent(-1, 0, 0, 0, profit, 0, QuestEventType::YearProfit);
            } catch (const std::exception& e) {
                engine::logError("YearProfit event failed: {}", e.what());
            }
        }

    // Prizes of this factory that the player has not collected yet hold the new ones back.
    for (const auto& prize : metrics.GetTableData<MetricsTypes::stat_prizes>())
        if (prize->factory == factory) {
            engine::logInfo("Unclaimed prizes of factory {}: no prizes for {}", factory, currentYear - 1);
            return;
        }

    std::shared_ptr<MetricsTypes::statistics> player;
    for (const auto& row : year)
        if (row->player_number == 1) player = row;
    // Without a player row all four counts are zero, which makes total and led zero and so gives
    // no prize.
    const std::array<int, 4> mine =
        player ? std::array<int, 4>{player->car1, player->car2, player->car3, player->car4}
               : std::array<int, 4>{};
    // Widened before adding, so four large int counts cannot overflow the sum.
    const long long total = static_cast<long long>(mine[0]) + mine[1] + mine[2] + mine[3];

    // Each place starts at 1 and drops by one for every rival strictly ahead. With 40 cars against
    // 50, 40, 30 and 60 the player comes third.
    std::array<int, 4> place{1, 1, 1, 1};
    int marketPlace = 1;
    for (const auto& row : year) {
        if (row->player_number == 1) continue;
        engine::logInfo("CHECK PLAYER NUMBER: {}", row->player_number);
        const std::array<int, 4> theirs{row->car1, row->car2, row->car3, row->car4};
        // Ties keep the player first.
        for (int k = 0; k < 4; ++k)
            if (theirs[k] > mine[k]) ++place[k];
        const long long sum = static_cast<long long>(theirs[0]) + theirs[1] + theirs[2] + theirs[3];
        if (sum > total) ++marketPlace;
    }
    // The count above zero is required because a car nobody sold would otherwise tie at zero and
    // count as led.
    int led = 0;
    for (int k = 0; k < 4; ++k)
        if (place[k] == 1 && mine[k] > 0) ++led;

    auto addPrize = [&](int type, std::int64_t amount) {
        auto prize = std::make_shared<MetricsTypes::stat_prizes>();
        prize->type = type;
        prize->amount = amount;
        prize->year = currentYear - 1;
        prize->factory = factory;
        metrics.AddRowData(prize);
        GameEvents::hudMarkChanged.invoke(&gameObject(), HudMark::Prize, true);
    };
    // Type 2 rewards the highest total over all four cars, type 1 carries the number of cars led.
    // Both can be added in one year, as the unclaimed check has already run.
    if (marketPlace == 1 && total > 0) addPrize(2, 1);
    if (led > 0) addPrize(1, led);
}

void Kronos::showResultsNewspaper() {
    const int factory = currentFactoryNumber();
    std::int64_t thisYear = 0;
    std::int64_t prevYear = 0;
    int brand = 0;
    for (const auto& row : metricsDb().GetTableData<MetricsTypes::statistics>()) {
        if (row->player_number != 1 || row->factory != factory) continue;
        if (row->year == currentYear - 1) thisYear = row->profit;
        if (row->year == currentYear - 2) prevYear = row->profit;
        // Any player row of the factory sets the brand, whatever its year; with no such row it
        // stays 0 and the newspaper is not requested.
        brand = row->trademark_dict_id;
    }
    // Only a real rise gives 2: 500 after 300 does, while 300 after 300 gives 3. A year without a
    // row counts as a profit of 0.
    const int id = thisYear > prevYear ? 2 : 3;
    engine::logInfo("thisYearProfit: {}", thisYear);
    engine::logInfo("prevYearProfit: {}", prevYear);
    engine::logInfo("npType: {}", id);
    if (brand <= 0) return;
    GameEvents::newspaperRequested.invoke(
        &gameObject(), NewspaperRequest{2, id, brandName(brand), std::to_string(thisYear), 0});
    // The leaderboard "Top_year_income" exists on iOS only.
}
