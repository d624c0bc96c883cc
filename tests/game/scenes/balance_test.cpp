// A scripted player on the real first factory with the shipped content: it starts from the start
// money, builds only what the main quests have unlocked and what it can pay for (at the build
// menu's prices), collects each finished quest as the quest card does, opens a zone and upgrades
// the metal gate with spare money, and plays three game years (to 2025). It checks the milestones
// a tycoon player should meet and logs the balance figures (time to the first sale, money at each
// year end, the main quest reached).
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/factory/belt_item.hpp"
#include "game/gui/construction_window.hpp"
#include "game/player/kronos.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace cftest;
using BT = BeltHandler;

// One step of the player's plan: demolish what stands on a tile (dictID 0), or buy a station
// (dictID above 0) or conveyor piece (dictID -1) and put it there.
using Step = Piece;
constexpr int kDemolish = 0;

// The plan in the order the quests open it. It ends as the scenario test's full line, with its
// engine and chassis block two columns further left, so that the whole line stands on the floor a
// new factory has open (columns 0..5): zones 2 and 3, which the scenario's columns 6 and 7 need,
// cost more than the body line earns in three years. The body goes down column 1 (painting covers
// columns 0..2), the motor press covers columns 2..4 of rows 9..11, the suspension line runs down
// column 5, body and chassis join at (2,4), and the car goes through final assembly and left along
// row 0 through the scanner to the exit. Splitters with one linked output serve as turns; each
// splitter goes down before a belt its front would meet the side of, else that belt becomes a
// T-cross.
struct Phase {
    int afterMainQuest; // the phase starts once this many main quests are done
    std::vector<Step> steps;
};
const std::vector<Phase> kPlan = {
    // The tutorial's first body press closes the default line.
    {0, {{1, BT::Simple, 0, 2, kDown}}},
    // The body line moves to column 1; until the car stations come, its bodies go down column 1 and
    // out along row 0. The default line goes.
    {2,
     {{kDemolish, BT::Simple, 0, 0, 0},  {kDemolish, BT::Simple, 0, 1, 0},  {kDemolish, BT::Simple, 0, 2, 0},
      {kDemolish, BT::Simple, 0, 3, 0},  {kDemolish, BT::Simple, 0, 4, 0},  {kDemolish, BT::Simple, 0, 5, 0},
      {kDemolish, BT::Simple, 0, 6, 0},  {kDemolish, BT::Simple, 0, 7, 0},  {kDemolish, BT::Simple, 0, 8, 0},
      {kDemolish, BT::Simple, 0, 9, 0},  {kDemolish, BT::Simple, 0, 10, 0}, {kDemolish, BT::Simple, 0, 11, 0},
      {kDemolish, BT::Simple, 0, 12, 0}, {-1, BT::Simple, 0, 0, kLeft},     {-1, BT::Cross, 1, 0, kDown},
      {-1, BT::Simple, 1, 1, kDown},     {-1, BT::Simple, 1, 2, kDown},     {-1, BT::Simple, 1, 3, kDown},
      {-1, BT::Simple, 1, 4, kDown},     {-1, BT::Simple, 1, 5, kDown},     {4, BT::Simple, 1, 7, kDown},
      {3, BT::Simple, 1, 9, kDown},      {2, BT::Simple, 1, 10, kDown},     {1, BT::Simple, 1, 11, kDown},
      {-1, BT::Cross, 1, 12, kRight},    {-1, BT::Cross, 0, 12, kDown}}},
    // Chassis and engine. They get no metal yet, so the body line keeps selling.
    {6,
     {{-1, BT::Cross, 3, 5, kLeft},
      {-1, BT::Cross, 4, 5, kDown},
      {7, BT::Simple, 4, 6, kDown},
      {-1, BT::Cross, 4, 7, kLeft},
      {-1, BT::Simple, 3, 7, kDown},
      {-1, BT::Simple, 3, 8, kDown},
      {5, BT::Simple, 3, 10, kDown},
      {-1, BT::Cross, 5, 7, kDown},
      {-1, BT::Simple, 5, 8, kDown},
      {-1, BT::Simple, 5, 9, kDown},
      {8, BT::Simple, 5, 10, kDown},
      {6, BT::Simple, 5, 11, kDown}}},
    // Body and chassis meet, the car goes through final assembly and out, and the metal goes along
    // row 12 to the engine and chassis lines too.
    {11,
     {{kDemolish, BT::Simple, 1, 4, 0},
      {kDemolish, BT::Simple, 1, 3, 0},
      {kDemolish, BT::Simple, 1, 2, 0},
      {kDemolish, BT::Simple, 1, 1, 0},
      {kDemolish, BT::Simple, 1, 0, 0},
      {-1, BT::Simple, 1, 0, kLeft},
      {-1, BT::Simple, 2, 0, kLeft},
      {-1, BT::Cross, 3, 0, kDown},
      {10, BT::Simple, 3, 2, kDown},
      {9, BT::Simple, 2, 4, kDown},
      {-1, BT::Cross, 5, 12, kRight},
      {-1, BT::Simple, 4, 12, kRight},
      {-1, BT::Cross, 3, 12, kRight},
      {-1, BT::Simple, 2, 12, kRight}}},
    // The scanner takes the belt's place before the exit.
    {16, {{kDemolish, BT::Simple, 2, 0, 0}, {13, BT::Simple, 2, 0, kLeft}}},
};

class BalanceTest : public GameStartFixture {
protected:
    BalanceTest() : GameStartFixture(tempDataDir("carfactory-balance")) {}

    DataManager& design() { return *G::O->Dictionary; }
    DataManager& metrics() { return *G::O->Metrics; }
    int var(const std::string& name) { return static_cast<int>(metrics().GetVariable(name).number); }

    // What the build menu charges for a step.
    int priceOf(const Step& s) {
        if (s.dictID == -1) return s.kind == BT::Simple ? 15 : 10;
        auto row = design().GetRowData<DictTypes::Workshops>(s.dictID);
        return ConstructionItem::MenuPrice(row->build_price, ConstructionItem::BuiltCount(s.dictID));
    }

    // What a whole phase costs at today's menu prices, with a margin for the stations that get
    // dearer as more are built.
    std::int64_t phaseCost(const Phase& p) {
        std::int64_t total = 0;
        for (const Step& s : p.steps) {
            if (s.dictID != kDemolish) total += priceOf(s);
        }
        return total + total / 10;
    }

    // One step, as the menu, the tap on a tile and the build button do it; false
    // when it cannot be paid yet.
    bool play(const Step& s) {
        if (s.dictID == kDemolish) {
            if (buildingAt(s.col, s.row)) demolish(s.col, s.row);
            return true;
        }
        const int price = priceOf(s);
        if (money() < price) return false;
        build(s, price);
        return true;
    }

    // The quest cards' collect button for every finished quest: the place moves on to its next
    // quest and a money prize is paid.
    int collectQuests() {
        static const char* const kId[] = {"", "active_main_quest_id", "active_extra_quest1",
                                          "active_extra_quest2"};
        static const char* const kProgress[] = {"", "active_main_quest_progress", "active_extra_progress1",
                                                "active_extra_progress2"};
        int collected = 0;
        for (int place = 1; place <= 3; ++place) {
            const int sort = var(kId[place]);
            std::shared_ptr<DictTypes::Quest_New> q;
            int last = 0;
            for (auto& r : design().GetTableData<DictTypes::Quest_New>()) {
                if (r->place != place) continue;
                last = std::max(last, r->sort_id);
                if (r->sort_id == sort) q = r;
            }
            if (!q) continue;
            const int target = q->type == 13 ? 1 : q->target_number;
            if (var(kProgress[place]) < target || var("new_quests_completed" + std::to_string(place)) >= sort)
                continue;
            metrics().SetVariable("new_quests_completed" + std::to_string(place), sort);
            metrics().SetVariable(kId[place], std::min(sort + 1, last));
            metrics().SetVariable(kProgress[place], 0);
            if (q->prize_type == 1) player().changeMoney(q->prize_number, false);
            player().UpdateVariables();
            player().refreshQuestEvents();
            ++collected;
        }
        return collected;
    }

    // The repair popup of a worn-out station: pay, the run count starts again, the station works.
    void repairBroken() {
        constexpr int kRepairPrice = 100;
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>()) {
            if (!b->isBroken || !b->isPlaced || b->gameObject().parent() || money() < kRepairPrice) continue;
            auto row = player().GetBuilding(b->UID);
            WorkshopHandler* w = b->AsWorkshop();
            // An overloaded station stops too, but only wear needs the repair.
            if (!row || !w || row->produced < w->durability) continue;
            player().changeMoney(-kRepairPrice, false);
            row->produced = 0;
            metrics().UpdateRowData(row);
            FactoryManager::UpdateWorkshopDurability(b->UID);
            player().questEvent(-1, 0, 0, 0, 1, 0, 8);
            ++repairs;
            ++repairsOf[b->dictID];
        }
    }
    int repairs = 0;
    std::map<int, int> repairsOf;

    // The zone popup's money button.
    bool openZone(int zoneID) {
        auto zone = design().GetRowData<DictTypes::MapZones>(zoneID);
        if (player().GetZoneOpen(zoneID) || money() < zone->price) return false;
        player().changeMoney(-zone->price, false);
        player().InsertZoneOpen(zoneID);
        floor().OpenZone(zoneID);
        player().UpdateZonesData();
        return true;
    }

    // The gate window's upgrade button on the metal gate.
    bool upgradeMetalGate(std::int64_t reserve) {
        auto gate = player().GetGate(1);
        if (!gate) return false;
        bool exists = false;
        auto level = design().GetRowData<DictTypes::Cabin_upgrade_price>(gate->level + 1, exists);
        if (!exists) return false;
        auto current = design().GetRowData<DictTypes::Cabin_upgrade_price>(gate->level);
        if (money() < current->price + reserve) return false;
        player().changeMoney(-current->price, false);
        gate->level += 1;
        metrics().UpdateRowData(gate);
        FactoryManager::UpdateEntranceGateLevel(1, gate->level);
        if (gate->level % 10 == 0) player().refreshQuestEvents();
        return true;
    }
};

TEST_F(BalanceTest, AScriptedPlayerSellsACarOpensAZoneAndReaches2024) {
    ASSERT_TRUE(startGame());
    // Founding the company: the first brand.
    metrics().SetVariable("player_brand", 1);
    player().UpdateVariables();
    player().RegenerateStatistics();

    const std::int64_t startMoney = money();
    // The cheapest finished car (body 1, suspension 1, engine 1) at the exit; every part before it
    // sells for less.
    auto last = [&](int stage, int car) {
        int price = 0;
        for (auto& r : design().GetTableData<DictTypes::Car_Parts>())
            if (r->Stage == stage && r->Car == car) price = r->Price;
        return price;
    };
    const int carPrice = last(4, 1) + last(6, 1) + last(7, 1) + last(8, 1) + last(10, 1);
    const auto carSale = player().updateProfit(carPrice);
    std::size_t phase = 0, step = 0;
    double firstSale = -1, zoneOpened = -1;
    std::map<int, std::int64_t> yearEndMoney;
    int year = G::O->Kronos->currentYear;
    BeltHandler* exitBuilding = nullptr;
    for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
        if (b->isExit) exitBuilding = b;
    ASSERT_NE(exitBuilding, nullptr);
    const glm::vec3 exitAt = exitBuilding->transform().position();

    // Three game years (a month is a minute), with some slack.
    const double limit = 40.0 * 60.0;
    double reached2024 = -1;
    while (clock < limit && G::O->Kronos->currentYear < 2025) {
        run(1.0);
        repairBroken();
        collectQuests();
        const int done = var("new_quests_completed1");
        while (phase < kPlan.size() && done >= kPlan[phase].afterMainQuest) {
            // A phase that takes the running line apart starts only when it can be paid to the end.
            if (step == 0 && money() < phaseCost(kPlan[phase])) break;
            if (!play(kPlan[phase].steps[step])) break;
            if (++step == kPlan[phase].steps.size()) {
                std::printf("balance: phase %zu built at %d s, money %lld\n", phase, static_cast<int>(clock),
                            static_cast<long long>(money()));
                ++phase;
                step = 0;
            }
        }
        // A car sold at the exit shows its price there.
        if (firstSale < 0)
            for (FlyingCoin* c : world->findObjectsOfType<FlyingCoin>()) {
                glm::vec3 at = c->transform().position();
                if (std::abs(at.x - exitAt.x) < 1.0f && std::abs(at.z - exitAt.z) < 1.0f &&
                    c->value >= carSale)
                    firstSale = clock;
            }
        if (phase == kPlan.size()) {
            if (zoneOpened < 0 && openZone(1)) zoneOpened = clock;
            if (zoneOpened >= 0) upgradeMetalGate(1000);
        }
        if (reached2024 < 0 && G::O->Kronos->currentYear >= 2024) reached2024 = clock;
        if (G::O->Kronos->currentYear != year) {
            std::printf("balance: end of %d at %d s: money %lld, main quests done %d, phase %zu step %zu\n",
                        year, static_cast<int>(clock), static_cast<long long>(money()), done, phase, step);
            yearEndMoney[year] = money();
            year = G::O->Kronos->currentYear;
        }
    }

    std::string report = "balance: start money " + std::to_string(startMoney) + ", first car sold at " +
                         std::to_string(static_cast<int>(firstSale)) + " s, zone 1 opened at " +
                         std::to_string(static_cast<int>(zoneOpened)) + " s";
    for (auto& [y, m] : yearEndMoney)
        report += ", end of " + std::to_string(y) + ": " + std::to_string(m);
    report += ", repairs " + std::to_string(repairs) + " (";
    for (auto& [id, n] : repairsOf)
        report += " " + std::to_string(id) + ":" + std::to_string(n);
    report += " ), main quest " + std::to_string(var("active_main_quest_id")) + ", metal gate level " +
              std::to_string(player().GetGate(1) ? player().GetGate(1)->level : 0);
    std::printf("%s\n", report.c_str());
    RecordProperty("balance", report);

    EXPECT_EQ(phase, kPlan.size()) << "the whole line was bought from income";
    EXPECT_GE(firstSale, 0) << "no car was sold";
    EXPECT_LT(firstSale, 10 * 60) << "the first car takes too long";
    EXPECT_GE(zoneOpened, 0) << "no zone was opened";
    EXPECT_GE(reached2024, 0) << "the calendar did not reach 2024";
    EXPECT_GE(var("new_quests_completed1"), 20) << "the main quests stall";
}

} // namespace
