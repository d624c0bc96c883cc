/*
 * Checks the market statistics window in two layers. The first calls the window's static rules on
 * plain rows: scaling the rivals, ordering the table, ranking the player and formatting a value
 * with its place. The second opens the real window through the popup manager: a test starts the
 * interface with an emptied market table, sets the clock, adds rows, and only then opens the
 * window and reads its widgets. Changes made to the tables while the window is open reach it
 * through the statistics event or a direct UpdateData call.
 */
#include "company_fixture.hpp"

#include "game/core/metrics_types.hpp"

#include <gtest/gtest.h>

using namespace gui_test;

namespace {

using Row = StatsWindow::MarketRow;

// Player number 1 stands for the player's own row in these tests; the other numbers are rivals.
Row row(int brand, int player, std::array<int, 4> cars, int id = 0) {
    return Row{brand, player, cars, id};
}

std::vector<int> brandsOf(const std::vector<Row>& rows) {
    std::vector<int> out;
    for (const Row& r : rows)
        out.push_back(r.brand);
    return out;
}

} // namespace

TEST(StatsRulesTest, RivalsAreMeasuredOnThePartOfTheYearPlayed) {
    struct Case {
        int month, value, shown;
    };
    // The expected value is value * month / 12, rounded to the nearest whole number with halves
    // going to the even one: 6 in March gives 1.5 and shows 2, while 10 gives 2.5 and also shows
    // 2. 2 gives 0.5 and shows 0, and 7 in January gives 0.58 and shows 1. In December the factor
    // is 1.
    const Case cases[] = {{6, 1000, 500}, {3, 2, 0}, {3, 6, 2}, {3, 10, 2},
                          {12, 77, 77},   {1, 5, 0}, {1, 7, 1}};
    for (const Case& c : cases) {
        // Both rows start from the same value, so a difference afterwards comes from the scaling
        // alone. The rival carries it in two columns to show that each one is scaled.
        std::vector<Row> rows{row(1, 1, {c.value, 0, 0, 0}), row(2, 2, {c.value, c.value, 0, 0})};
        StatsWindow::scaleRivalsToMonth(rows, c.month);
        EXPECT_EQ(rows[1].cars[0], c.shown) << "month " << c.month << ", " << c.value;
        EXPECT_EQ(rows[1].cars[1], c.shown);
        EXPECT_EQ(rows[0].cars[0], c.value) << "the player's own row is never scaled";
    }
}

TEST(StatsRulesTest, TheTableIsSortedByTotal) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<int> order;
    };
    // The order depends on the sum of the four values: in the first case brand 3 has 2 + 1 = 3 and
    // lands between 5 and 1. Ties keep the input order only above zero; rows with a total of 0
    // come out in reverse, so a plain stable sort would fail the last two filled cases.
    const Case cases[] = {
        {"greatest first",
         {row(1, 1, {1, 0, 0, 0}), row(2, 2, {5, 0, 0, 0}), row(3, 3, {2, 1, 0, 0})},
         {2, 3, 1}},
        {"equal totals: the earlier",
         {row(1, 1, {3, 0, 0, 0}), row(2, 2, {0, 3, 0, 0}), row(3, 3, {0, 0, 0, 3})},
         {1, 2, 3}},
        {"totals of 0: the later",
         {row(1, 1, {0, 0, 0, 0}), row(2, 2, {0, 0, 0, 0}), row(3, 3, {0, 0, 0, 0})},
         {3, 2, 1}},
        {"zeros last",
         {row(1, 1, {0, 0, 0, 0}), row(2, 2, {4, 0, 0, 0}), row(3, 3, {0, 0, 0, 0}), row(4, 4, {4, 0, 0, 0})},
         {2, 4, 3, 1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brandsOf(StatsWindow::ordered(c.rows)), c.order) << c.what;
}

TEST(StatsRulesTest, PlacesCountTheRivalsWithMore) {
    // The first four places are for the single values and the fifth is for the total. The player's
    // total is 155 against 145, 165, 105 and 135, so one rival is ahead and the place is 2. In the
    // fourth column all have 5, and a tie above zero costs nothing, which gives place 1.
    const std::vector<Row> rows{row(1, 1, {120, 0, 30, 5}), row(2, 2, {100, 0, 40, 5}),
                                row(3, 3, {150, 0, 10, 5}), row(4, 4, {90, 0, 10, 5}),
                                row(5, 5, {120, 0, 10, 5})};
    // 120 against 100, 150, 90, 120: only 150 is ahead. 0 comes after every rival, even rivals at 0.
    EXPECT_EQ(StatsWindow::placesOf(rows), (StatsWindow::Places{2, 5, 2, 1, 2}));
    EXPECT_EQ(StatsWindow::placesOf({}), (StatsWindow::Places{1, 1, 1, 1, 1}));
    EXPECT_EQ(StatsWindow::valueWithPlace(120, 2),
              "120<color=#78CDBF><size=80><sup>[2]</sup></size></color>");
}

class StatsWindowTest : public CompanyFixture {
protected:
    // The interface over a market table that holds only the rows a test adds.
    void startUi() {
        CompanyFixture::startUi();
        for (const auto& r : metrics().GetTableData<MetricsTypes::statistics>())
            metrics().DeleteRowData(r);
    }
    // The windows opened here show factory 0, so a row with another factory number serves as data
    // that must be left out.
    void addRow(int factory, int year, int playerNumber, int brand, std::array<int, 4> cars) {
        auto r = std::make_shared<MetricsTypes::statistics>();
        r->factory = factory;
        r->year = year;
        r->player_number = playerNumber;
        r->trademark_dict_id = brand;
        r->car1 = cars[0];
        r->car2 = cars[1];
        r->car3 = cars[2];
        r->car4 = cars[3];
        metrics().AddRowData(r);
    }
    // The amount is a number of prizes, not money: the window shows it as a count and works out
    // the sum separately.
    void addPrize(int factory, int year, int type, int amount) {
        auto p = std::make_shared<MetricsTypes::stat_prizes>();
        p->factory = factory;
        p->year = year;
        p->type = type;
        p->amount = amount;
        metrics().AddRowData(p);
    }
    StatsWindow* open() {
        popups->ShowStatisticsWindow();
        auto* c = popups->layoutCenter.get();
        // The newest popup is the last child of the layout. The result is null when nothing opened
        // or when that popup has no StatsWindow, so callers assert before using it.
        if (!c || c->childCount() == 0) return nullptr;
        return c->child(c->childCount() - 1)->getComponent<StatsWindow>();
    }
    // The shown texts of a row: the four values and the total.
    static std::vector<std::string> valuesOf(const StatPlayerItem& item) {
        std::vector<std::string> out;
        // The value texts are indexed from 1, matching car1 to car4.
        for (int k = 1; k <= 4; ++k)
            out.push_back(item.TextValues[static_cast<std::size_t>(k)]->text);
        out.push_back(item.TextValueTotal->text);
        return out;
    }
};

TEST_F(StatsWindowTest, TheRunningYearsFiveBrandsWithThePlayersPlaces) {
    startUi();
    kronos->currentYear = 2023;
    // June halves the rivals before they are sorted: brand 5 becomes 500 + 10 = 510, brand 6
    // becomes 100 + 20 + 10 + 1 = 131 and brand 7 becomes 50 + 5 = 55. The player's unscaled 131
    // ties with brand 6 and stays ahead because that row was added earlier.
    kronos->currentMonth = 6;
    addRow(0, 2023, 1, 3, {120, 0, 10, 1});
    addRow(0, 2023, 2, 5, {1000, 20, 0, 0});
    addRow(0, 2023, 3, 6, {200, 40, 20, 2});
    addRow(0, 2023, 4, 7, {100, 10, 0, 0});
    addRow(0, 2023, 5, 8, {0, 0, 0, 0});
    addRow(2, 2023, 1, 1, {9999, 0, 0, 0}); // another factory's market
    StatsWindow* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->StatRows.size(), 5u);

    const std::vector<int> brands{5, 3, 6, 7, 8};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(w->StatRows[i]->logoImage->sprite, "Trademarks/Brand_" + std::to_string(brands[i])) << i;
    EXPECT_EQ(valuesOf(*w->StatRows[0]), (std::vector<std::string>{"500", "10", "0", "0", "510"}));
    // Places are counted against the scaled rivals: 120 is behind 500 only, and the 10 and the 1
    // are merely equalled by brand 6, so both are first. The total is shown without a place.
    EXPECT_EQ(valuesOf(*w->StatRows[1]),
              (std::vector<std::string>{StatsWindow::valueWithPlace(120, 2),
                                        StatsWindow::valueWithPlace(0, 5), StatsWindow::valueWithPlace(10, 1),
                                        StatsWindow::valueWithPlace(1, 1), "131"}));
    EXPECT_EQ(valuesOf(*w->StatRows[2]), (std::vector<std::string>{"100", "20", "10", "1", "131"}));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(w->StatRows[i]->youLabel->activeSelf(), i == 1) << i;
        EXPECT_EQ(w->StatRows[i]->itemBack->color,
                  i == 1 ? w->StatRows[i]->backSpriteCurrent : w->StatRows[i]->backSpriteDef);
    }
    EXPECT_EQ(shownText(w->bodyTypes[0]), "HATCHBACK");
    EXPECT_EQ(shownText(w->bodyTypes[3]), "COUPÉ");
    EXPECT_FALSE(w->leaderboardButton->activeSelf()) << "no leaderboards on this platform";
    EXPECT_FALSE(w->prizeBlock->activeSelf()) << "no market in 2022";

    // The rival overtakes the player: the rows change places and the colours follow.
    const engine::Rgba marked = w->StatRows[1]->TextValueTotal->color;
    for (const auto& r : metrics().GetTableData<MetricsTypes::statistics>())
        if (r->trademark_dict_id == 7) {
            // 400 is halved to 200, and with the scaled 5 the total is 205, enough to pass the
            // player's 131 but not the leader's 510.
            r->car1 = 400;
            metrics().UpdateRowData(r);
        }
    GameEvents::statisticsChanged.invoke();
    EXPECT_EQ(w->StatRows[2]->logoImage->sprite, "Trademarks/Brand_3");
    EXPECT_EQ(w->StatRows[1]->logoImage->sprite, "Trademarks/Brand_7");
    EXPECT_FALSE(w->StatRows[1]->youLabel->activeSelf());
    EXPECT_NE(w->StatRows[1]->TextValueTotal->color, marked);
    EXPECT_EQ(w->StatRows[2]->TextValueTotal->color, marked);
}

TEST_F(StatsWindowTest, AShortTableShowsTheRowsItHas) {
    startUi();
    // In the twelfth month rivals keep their full values, so 24, 12 and 4 can be read straight
    // from the rows below.
    kronos->currentMonth = 12;
    addRow(0, 2022, 1, 3, {4, 0, 0, 0});
    addRow(0, 2022, 2, 5, {12, 0, 0, 0});
    addRow(0, 2022, 3, 6, {24, 0, 0, 0});
    StatsWindow* w = open();
    ASSERT_NE(w, nullptr);
    std::vector<bool> active;
    for (const auto& item : w->StatRows)
        active.push_back(item->gameObject().activeSelf());
    EXPECT_EQ(active, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(w->StatRows[2]->TextValues[1]->text, StatsWindow::valueWithPlace(4, 3));

    for (const auto& r : metrics().GetTableData<MetricsTypes::statistics>())
        metrics().DeleteRowData(r);
    // An empty table must hide even the rows that were filled a moment ago.
    w->UpdateData();
    for (const auto& item : w->StatRows)
        EXPECT_FALSE(item->gameObject().activeSelf());
}

TEST_F(StatsWindowTest, ThePrizeBlockTellsTheLastYearAndPaysOnce) {
    startUi();
    kronos->currentYear = 2024;
    kronos->currentMonth = 2;
    addRow(0, 2023, 1, 3, {300, 50, 0, 0});
    addRow(0, 2023, 2, 5, {100, 60, 0, 0});
    addRow(0, 2023, 3, 6, {250, 10, 0, 0});
    addRow(0, 2024, 1, 3, {1, 0, 0, 0});
    // The bonuses come from these prize rows, one of each type: 100000 + 500000 = 600000.
    addPrize(0, 2023, 2, 1);
    addPrize(0, 2023, 1, 1);
    StatsWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->prizeBlock->activeSelf());
    EXPECT_EQ(w->prizeYear, 2023);
    EXPECT_EQ(w->prizeTotalAmount, 600000);
    EXPECT_EQ(shownText(w->prizeBlockTitle), "Bonuses for 2023");
    EXPECT_EQ(shownText(w->prizeItem1Value), "1");
    EXPECT_EQ(shownText(w->prizeItem2Value), "1");
    EXPECT_EQ(shownText(w->prizeItem1Amount), "100000");
    EXPECT_EQ(shownText(w->prizeItem2Amount), "500000");
    EXPECT_EQ(shownText(w->prizeButtonAmount), "600000");
    EXPECT_TRUE(w->prizeButton->activeSelf());

    // Another factory's unpaid prize names the year but adds nothing.
    addPrize(2, 2022, 2, 1);
    w->UpdateData();
    EXPECT_EQ(w->prizeYear, 2022);
    EXPECT_EQ(w->prizeTotalAmount, 600000);
    EXPECT_EQ(shownText(w->prizeBlockTitle), "Bonuses for 2022");

    // The bullet is switched on by hand so that collecting the prizes has something to turn off.
    gui->exclBullet->setActive(true);
    const std::int64_t money = player->money;
    const std::int64_t profit = player->monthProfit;
    ticks(1);
    tapAndWait(*w->prizeButton);
    // The second tap comes straight after the first, and the later direct call goes around the
    // button altogether. The money may still rise only once, so the handler itself has to refuse a
    // repeat.
    tap(*w->prizeButton);
    run(1.5);
    w->onGetPrizesButtonClick();
    EXPECT_EQ(player->money, money + 600000) << "paid once";
    EXPECT_EQ(player->monthProfit, profit) << "prize money is no income";
    EXPECT_FALSE(gui->exclBullet->activeSelf());
    EXPECT_FALSE(w->prizeButton->activeSelf());
    // Paying removes the prize rows of this factory and leaves the other factory's row in the
    // table.
    ASSERT_EQ(metrics().GetTableData<MetricsTypes::stat_prizes>().size(), 1u);
    EXPECT_EQ(metrics().GetTableData<MetricsTypes::stat_prizes>()[0]->factory, 2);
}

TEST_F(StatsWindowTest, TheWindowHoldsTheFloorAndTheCameraWhileOpen) {
    startUi();
    StatsWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    EXPECT_FLOAT_EQ(camera->followFactor, 0.0f);
    EXPECT_FLOAT_EQ(w->scrollContainer->cellSize.x, 1440.0f);
    EXPECT_FLOAT_EQ(w->scrollContainer->cellSize.y, 2200.0f);
    ticks(1);
    tapAndWait(*w->gameObject().findDescendant("CloseButton"));
    // The lock and the camera are checked before the extra second granted to the closing window,
    // so a release that waited for that second would fail.
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_FLOAT_EQ(camera->followFactor, 7.0f);
    run(1.0);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
}

TEST_F(StatsWindowTest, TheEncyclopediaButtonOpensTheEncyclopediaInPlaceOfThePage) {
    startUi();
    StatsWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shownText(w->encyclopediaButtonLabel), "Encyclopedia");
    ticks(1);
    tapAndWait(*w->gameObject().findDescendant("EncyclopediaButton"));
    // The encyclopedia is built inside the statistics window, which stays open with its own view
    // hidden; no separate placeholder popup may appear.
    EXPECT_TRUE(windowsOf<PopupPlaceholder>().empty());
    EXPECT_NE(w->gameObject().findDescendant("Encyclopedia"), nullptr);
    EXPECT_FALSE(w->statisticsView->activeSelf());
}
