/*
 * Prepares a repeatable world for the calendar and offers builders for the rows it reads. Design
 * rows go through dict(), which works before and after makeGlobal, while statistics need the
 * player database and so can be added only after it. The recorder is made in the hook that runs
 * before the first factory is selected, so notices from that selection are kept too.
 */
#pragma once

#include "global_fixture.hpp"

#include "engine/platform/system_locale.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kronos_test {

// The global fixture with the system locale fixed to English and a recorder of the calendar's
// notices that exists before the factory is selected.
class KronosFixture : public game_test::GlobalFixture {
protected:
    KronosFixture() : GlobalFixture(7) {}

    void SetUp() override {
        GlobalFixture::SetUp();
        engine::setSystemLocaleOverride(engine::SystemLocale{"en", "", "", "en"});
    }

    void TearDown() override {
        // The override is set outside the world and would otherwise reach tests that run later.
        engine::setSystemLocaleOverride(std::nullopt);
        GlobalFixture::TearDown();
    }

    // `brands` Trademarks rows (ids 1..n) and 15 Trademarks_stat rows whose ranges grow with the row.
    void addMarket(int brands = 8) {
        for (int i = 1; i <= brands; ++i) {
            auto tm = std::make_shared<DictTypes::Trademarks>();
            tm->id = i;
            tm->name = "Brand" + std::to_string(i);
            dict().AddRowData(tm);
        }
        // The ranges of different rows never overlap: row 0 gives type 1 from 10 to 20 and row 2
        // from 210 to 220, so a value shows which row it came from.
        for (int c = 0; c < 15; ++c) {
            auto r = std::make_shared<DictTypes::Trademarks_stat>();
            r->car1_min = 10 + 100 * c, r->car1_max = 20 + 100 * c;
            r->car2_min = 30 + 100 * c, r->car2_max = 40 + 100 * c;
            r->car3_min = 50 + 100 * c, r->car3_max = 60 + 100 * c;
            r->car4_min = 70 + 100 * c, r->car4_max = 70 + 100 * c; // equal bounds give the minimum
            dict().AddRowData(r);
        }
    }

    void addMap(int id, int type, int targetYear, std::int64_t targetMoney = 0) {
        auto m = std::make_shared<DictTypes::Quest_Maps>();
        m->id = id;
        m->type = type;
        // The number in the name is the map's factory number, so map 1 gets "Factory3".
        m->scene = "Factory" + std::to_string(id + 2);
        m->target_year = targetYear;
        m->target_money = targetMoney;
        dict().AddRowData(m);
    }

    void onGlobalBuilt() override { notices = std::make_unique<game_test::NoticeRecorder>(); }

    // A negative brand means the player number is used as the brand. A brand of 0 is stored as it
    // is and stands for no brand. Tests keep the returned pointer and see later updates of the row
    // through it.
    std::shared_ptr<MetricsTypes::statistics> addStat(int year, int playerNumber, std::array<int, 4> cars,
                                                      std::int64_t profit = 0, int factory = 0,
                                                      int brand = -1) {
        auto s = std::make_shared<MetricsTypes::statistics>();
        s->year = year;
        s->player_number = playerNumber;
        s->car1 = cars[0], s->car2 = cars[1], s->car3 = cars[2], s->car4 = cars[3];
        s->profit = profit;
        s->factory = factory;
        s->trademark_dict_id = brand >= 0 ? brand : playerNumber;
        metrics().AddRowData(s);
        return s;
    }

    std::vector<std::shared_ptr<MetricsTypes::statistics>> statRows(int factory) {
        std::vector<std::shared_ptr<MetricsTypes::statistics>> out;
        for (auto& r : metrics().GetTableData<MetricsTypes::statistics>())
            if (r->factory == factory) out.push_back(r);
        return out;
    }
};

} // namespace kronos_test
