/*
 * Checks the yearly market table, in which each year of a factory holds one row for the player's
 * brand and four for rivals, with sales figures drawn from ranges in the design data. fill adds
 * the years still absent from 2022 up to two years past the given one, and regenerate rebuilds a
 * factory's rows for a new brand. The tests call both directly, and the last one goes through
 * PlayerData, which supplies factory, year and brand itself. The brands and ranges must be added
 * before a fill.
 */
#include "kronos_fixture.hpp"

#include "game/player/statistics.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kronos_test;

namespace {

class StatisticsTest : public KronosFixture {
protected:
    // The map is sorted by year, so begin and rbegin give the first and last year of the factory's
    // market.
    std::map<int, std::vector<std::shared_ptr<MetricsTypes::statistics>>> byYear(int factory) {
        std::map<int, std::vector<std::shared_ptr<MetricsTypes::statistics>>> out;
        for (auto& r : statRows(factory))
            out[r->year].push_back(r);
        return out;
    }
};

// Distance counts from 2022. Up to 30 years out a band ends at each multiple of five: 2032 is 10
// years out and in category 1, 2033 is 11 and in category 2. Later bands are wider, as 2053 and
// 2062 share category 6. Years before 2022 or more than 10000 after it fall back to category 0.
TEST(StatisticsYearCategory, BandsFollowTheYearDistance) {
    const std::pair<int, int> cases[] = {{2022, 0},  {2027, 0},  {2028, 1},  {2032, 1},  {2033, 2},
                                         {2042, 3},  {2052, 5},  {2053, 6},  {2062, 6},  {2063, 7},
                                         {2122, 12}, {2123, 13}, {3022, 13}, {3023, 14}, {12022, 14},
                                         {12023, 0}, {2000, 0}};
    for (auto [year, category] : cases)
        EXPECT_EQ(MarketStatistics::yearCategory(year), category) << year;
}

TEST_F(StatisticsTest, EmptyTableGetsThreeYearsOfPlayerAndFourDistinctRivals) {
    addMarket();
    makeGlobal();
    player->player_brand = 3;
    // The result counts years, not rows: 3 here stands for 15 rows.
    EXPECT_EQ(MarketStatistics::fill(metrics(), design(), 0, 2022, 3), 3);

    auto years = byYear(0);
    ASSERT_EQ(years.size(), 3u);
    std::vector<int> rivalsOfFirstYear;
    for (auto& [year, rows] : years) {
        EXPECT_TRUE(year >= 2022 && year <= 2024);
        ASSERT_EQ(rows.size(), 5u);
        std::set<int> brands;
        std::vector<int> rivals;
        for (auto& r : rows) {
            brands.insert(r->trademark_dict_id);
            if (r->player_number == 1) {
                EXPECT_EQ(r->trademark_dict_id, 3);
                EXPECT_EQ(r->car1 + r->car2 + r->car3 + r->car4, 0);
                continue;
            }
            EXPECT_NE(r->trademark_dict_id, 3) << "a rival is never the player's brand";
            rivals.push_back(r->trademark_dict_id);
            // Category 0 ranges: [10, 20), [30, 40), [50, 60), and 70 for equal bounds.
            EXPECT_TRUE(r->car1 >= 10 && r->car1 < 20);
            EXPECT_TRUE(r->car2 >= 30 && r->car2 < 40);
            EXPECT_TRUE(r->car3 >= 50 && r->car3 < 60);
            EXPECT_EQ(r->car4, 70);
            EXPECT_EQ(r->profit, 0);
        }
        EXPECT_EQ(brands.size(), 5u);
        if (rivalsOfFirstYear.empty())
            rivalsOfFirstYear = rivals;
        else
            EXPECT_EQ(rivals, rivalsOfFirstYear) << "one shuffle serves every year of a call";
    }

    // The same year again adds nothing; the next year adds only the year two ahead.
    EXPECT_EQ(MarketStatistics::fill(metrics(), design(), 0, 2022, 3), 0);
    EXPECT_EQ(statRows(0).size(), 15u);
    // For 2023 the table must reach 2025; 2023 and 2024 are already there, so one year is added.
    EXPECT_EQ(MarketStatistics::fill(metrics(), design(), 0, 2023, 3), 1);
    EXPECT_EQ(byYear(0).rbegin()->first, 2025);
}

// A brand of 0, as before a company is founded, is stored as brand 1, and brand 1 must then be
// kept out of the rivals too.
TEST_F(StatisticsTest, BrandBelowTwoCountsAsTheFirstBrand) {
    addMarket();
    makeGlobal();
    MarketStatistics::fill(metrics(), design(), 0, 2022, 0);
    for (auto& r : statRows(0)) {
        if (r->player_number == 1)
            EXPECT_EQ(r->trademark_dict_id, 1);
        else
            EXPECT_NE(r->trademark_dict_id, 1);
    }
}

TEST_F(StatisticsTest, RowsBelongToTheirFactory) {
    addMarket();
    makeGlobal();
    // Starting on an empty table in 2026 also writes the years before it, so the market has no
    // gap: 2022 to 2026 and two more.
    MarketStatistics::fill(metrics(), design(), 0, 2026, 2);
    ASSERT_EQ(byYear(0).size(), 7u); // 2022 to 2028

    // The second factory starts its own market although the first one is years ahead.
    EXPECT_EQ(MarketStatistics::fill(metrics(), design(), 2, 2022, 4), 3);
    EXPECT_EQ(byYear(2).size(), 3u);

    // Founding a company in the second factory regenerates only its rows.
    const auto firstFactoryBefore = statRows(0).size();
    // The count of 15 afterwards shows that the old rows are replaced; rows merely added would
    // make 30.
    MarketStatistics::regenerate(metrics(), design(), 2, 2022, 5);
    EXPECT_EQ(statRows(0).size(), firstFactoryBefore);
    for (auto& r : statRows(2))
        if (r->player_number == 1) {
            EXPECT_EQ(r->trademark_dict_id, 5);
        }
    EXPECT_EQ(statRows(2).size(), 15u);
}

TEST_F(StatisticsTest, RegenerateInALaterYearRefillsFromTheFirstYear) {
    addMarket();
    makeGlobal();
    MarketStatistics::fill(metrics(), design(), 0, 2022, 2);
    // Regenerating in 2030 gives 2022 to 2032, eleven years, although the table held only three
    // before.
    MarketStatistics::regenerate(metrics(), design(), 0, 2030, 6);
    auto years = byYear(0);
    ASSERT_EQ(years.size(), 11u);
    EXPECT_EQ(years.begin()->first, 2022);
    EXPECT_EQ(years.rbegin()->first, 2032);
    for (auto& [year, rows] : years) {
        ASSERT_EQ(rows.size(), 5u) << year;
        for (auto& r : rows)
            if (r->player_number == 1) {
                EXPECT_EQ(r->trademark_dict_id, 6);
            }
    }
    // 2028 to 2032 use the second range row.
    for (auto& r : years[2030])
        if (r->player_number != 1) {
            // 2030 is 8 years out, which is category 1, so the figures come from [110, 120)
            // instead of the first row's [10, 20).
            EXPECT_TRUE(r->car1 >= 110 && r->car1 < 120);
        }
}

// The brands are checked before anything is stored, so a shortage leaves the table empty instead
// of half filled, and the result is 0.
TEST_F(StatisticsTest, ShortDesignDataWritesNothingAndSaysWhy) {
    addMarket(6); // five rivals besides brand 1: one short
    makeGlobal();
    engine::LogCapture log;
    EXPECT_EQ(MarketStatistics::fill(metrics(), design(), 0, 2022, 1), 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Trademarks"));
    EXPECT_TRUE(statRows(0).empty());
}

TEST_F(StatisticsTest, PlayerDataFillsTheCurrentFactoryForTheCalendarYear) {
    addMarket();
    makeGlobal(2);
    ticks(1); // the first frame fills the statistics of the current factory
    EXPECT_EQ(byYear(2).size(), 3u);
    EXPECT_TRUE(statRows(0).empty());

    player->player_brand = 4;
    // The year is set by hand and no tick follows, so RegenerateStatistics has to read the
    // calendar, the brand and the current factory when it is called. From 2025 it fills up to
    // 2027.
    kronos->currentYear = 2025;
    player->RegenerateStatistics();
    auto years = byYear(2);
    EXPECT_EQ(years.begin()->first, 2022);
    EXPECT_EQ(years.rbegin()->first, 2027);
}

} // namespace
