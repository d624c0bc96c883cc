// The shipped game content: the built design and localization databases and the pictures under
// data/sprites. Checks the ids the game looks up, the references between tables, the pictures and
// localized rows they name, and the rules the quest line and the prices rely on.
#include "game/core/data_manager.hpp"
#include "game/core/declared_variables.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/l10n_types.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace content_test {
namespace {

namespace fs = std::filesystem;
using namespace DictTypes;

// The folder is chosen at run time: CF_DATA_DIR wins when it is set, otherwise the path compiled
// in as CF_DATA_OUT is used. A variable set to an empty text still counts as set, and the
// databases are then looked for in the working directory.
fs::path builtData() {
    const char* env = std::getenv("CF_DATA_DIR");
    return env ? fs::path(env) : fs::path(CF_DATA_OUT);
}

// Gives null for a file that does not exist instead of handing the path to DataManager, so SetUp
// can report the folder it searched. `ns` has to name the namespace of the row types later read
// through this manager: DictTypes for the design, L10nTypes for the texts.
std::unique_ptr<DataManager> openBuilt(const char* file, const char* ns) {
    DataManagerSettings s;
    s.dataTypesNamespace = ns;
    s.isReadOnly = true;
    s.enableDataCaching = true;
    s.filePath = builtData() / file;
    if (!fs::exists(s.filePath)) return nullptr;
    return std::make_unique<DataManager>(s);
}

// A null column and an empty one both come out as "", so one empty() check covers the two. Two
// columns that are both null also compare as equal, which is why the callers check for emptiness
// separately.
std::string text(const std::optional<std::string>& t) {
    return t.value_or("");
}

// The station kinds whose third slot is the product research; the others have two process times.
bool productStation(int dictID) {
    // The answer decides which column holds durability: slot 2 for these four stations, slot 3 for
    // the others. The slot names in Workshops and the values in the level tables are both checked
    // through it, so the two must agree on this list.
    return dictID == 1 || dictID == 4 || dictID == 5 || dictID == 6;
}

// Which station makes each production stage, and what it takes. Stage 10 depends on the body:
// body 1 goes to the final assembly as it leaves the body-and-motor station, body 2 after its
// seats, bodies 3 and 4 after their dashboard.
struct Step {
    int station;
    std::vector<int> inputs;
};
// Keyed by the stage produced, each entry giving the station and then the stages it consumes.
// Stages 0, 101 and 103 have no entry because they are raw parts, and 10 has none because
// finalInput chooses its input. The table must stay free of cycles: stationsFor walks it
// recursively without remembering where it has been.
const std::map<int, Step> kMakes = {
    {1, {1, {0}}},         {2, {2, {1}}},         {3, {3, {2}}},        {4, {4, {3}}},
    {5, {6, {0}}},         {6, {8, {5}}},         {7, {5, {0}}},        {8, {7, {6, 7}}},
    {9, {9, {4, 8}}},      {102, {11, {0, 101}}}, {90, {12, {9, 102}}}, {104, {14, {0, 101, 103}}},
    {91, {15, {90, 104}}}, {11, {13, {10}}},
};
// Body 1 gives 9, body 2 gives 90, and 3 or more gives 91. Each of these stages contains the one
// before it (91 takes 90, which takes 9), so a higher body kind needs every station of a lower one
// and some more.
int finalInput(int body) {
    return body >= 3 ? 91 : body == 2 ? 90 : 9;
}

// Every station kind needed to make stage `stage` for body `body`.
void stationsFor(int stage, int body, std::set<int>& out) {
    // Stage 10 is handled before the lookup, since its input depends on the body. Starting from
    // stage 11, body 1 collects stations 1 to 10 and 13, body 2 adds 11 and 12, and bodies 3 and 4
    // add 14 and 15. The set absorbs stations reached by more than one branch.
    if (stage == 10) {
        out.insert(10);
        stationsFor(finalInput(body), body, out);
        return;
    }
    // Finding no entry is the end of the recursion. It also means that a stage the table does not
    // know adds no station and raises no failure here.
    auto it = kMakes.find(stage);
    if (it == kMakes.end()) return; // raw parts come from the gates
    out.insert(it->second.station);
    for (int in : it->second.inputs)
        stationsFor(in, body, out);
}

// Holds the two databases for the whole suite. The test framework builds a new fixture object for
// each test, so whatever is to outlive one test has to be static.
class Content : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the files are opened a single time. Nothing
    // is asserted here; a null pointer is left for SetUp to report in each test.
    static void SetUpTestSuite() {
        design = openBuilt("design.bytes", "DictTypes");
        l10n = openBuilt("l10n.bytes", "L10nTypes");
    }
    // Releases both managers when the suite ends, rather than leaving them to the destruction of
    // static objects at program exit.
    static void TearDownTestSuite() {
        design.reset();
        l10n.reset();
    }
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body. The tests and the
        // helpers below rely on this and use `design` and `l10n` without checking them.
        ASSERT_NE(design, nullptr) << "no built design database in " << builtData();
        ASSERT_NE(l10n, nullptr) << "no built localization database in " << builtData();
    }

    template <class T> static std::vector<std::shared_ptr<T>> rows() { return design->GetTableData<T>(); }
    // Turns the separate found flag into a null pointer, so a caller needs one check. Callers that
    // read the row assert on the pointer first, because a plain EXPECT would carry on into the
    // dereference.
    template <class T> static std::shared_ptr<T> row(int id) {
        bool found = false;
        auto r = design->GetRowData<T>(id, found);
        return found ? r : nullptr;
    }
    // Compares each row's id with its position, which catches gaps, duplicates and wrong order at
    // once: ids 1, 2, 4 fail at index 2, where 3 is expected. The ASSERT on an empty table leaves
    // this helper only, and the calling test goes on.
    template <class T> static void expectIdsFromOne(const char* table) {
        auto all = rows<T>();
        ASSERT_FALSE(all.empty()) << table;
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->id, static_cast<int>(i) + 1) << table << " row " << i;
    }
    // The main quest with that id, when its sort id is the id (the locks compare the two).
    static std::shared_ptr<Quest_New> mainQuest(int id) {
        // Gives null in three cases: no such row, a quest of another place, or a sort id that
        // differs from the id. The last matters because unlock ids are compared with positions in
        // the chain as if they were the same number.
        auto q = row<Quest_New>(id);
        return q && q->place == 1 && q->sort_id == id ? q : nullptr;
    }
    // The last row of that stage and car, as the stations look prices up.
    static std::shared_ptr<Car_Parts> part(int stage, int car) {
        // The loop does not stop at the first match, so with several rows for one stage and car
        // the later one wins. Null means there is no such row.
        std::shared_ptr<Car_Parts> last;
        for (auto& p : rows<Car_Parts>())
            if (p->Stage == stage && p->Car == car) last = p;
        return last;
    }

    static inline std::unique_ptr<DataManager> design;
    static inline std::unique_ptr<DataManager> l10n;
};

TEST_F(Content, StationRowsNameTheirTemplatesSlotsAndUnlockQuests) {
    expectIdsFromOne<Workshops>("Workshops");
    auto all = rows<Workshops>();
    // Fifteen matches the station numbers used in kMakes and the fifteen level tables checked
    // below. A new station kind needs an entry in those places as well.
    ASSERT_EQ(all.size(), 15u);
    for (auto& w : all) {
        SCOPED_TRACE(::testing::Message() << "station " << w->id);
        EXPECT_FALSE(text(w->pic).empty());
        EXPECT_EQ(text(w->pic), text(w->name)); // new and moved stations use the same template
        EXPECT_GT(w->build_price, 0);
        const bool product = productStation(w->id);
        EXPECT_EQ(text(w->slot1), "speed");
        EXPECT_EQ(text(w->slot2), product ? "durability" : "speed");
        EXPECT_EQ(text(w->slot3), product ? "research" : "durability");
        if (w->id == 4 || w->id == 5 || w->id == 7 || w->id == 11) {
            EXPECT_GE(w->overload_num, 5);
            EXPECT_LE(w->overload_num, 10);
        }
        // The first input is held to a stricter rule than the other two: "0" is refused here but
        // accepted for incoming_2 and incoming_3, which only have to be filled in.
        const std::string in1 = text(w->incoming_1);
        EXPECT_TRUE(!in1.empty() && in1 != "0") << "a station takes at least one part";
        for (const auto& in : {w->incoming_2, w->incoming_3})
            EXPECT_FALSE(text(in).empty()) << "\"0\" marks no part";
        // Station 1 has no unlocking quest, so it must leave the loop before the quest lookup,
        // which would fail for id 0.
        if (w->id == 1) {
            EXPECT_EQ(w->new_quest_id, 0) << "the body press is free from the start";
            continue;
        }
        auto q = mainQuest(w->new_quest_id);
        ASSERT_NE(q, nullptr) << "unlock quest " << w->new_quest_id << " is no main quest with id = sort id";
        // The unlocking quest shows one of the stations it unlocks as its prize.
        EXPECT_EQ(q->prize_type, 2);
        // The prize need not be this very station. If stations A and B are both unlocked by quest
        // 2 and the quest shows A, the row of B passes too, because A carries the same
        // new_quest_id.
        auto shown = row<Workshops>(q->prize_number);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->new_quest_id, w->new_quest_id);
    }
}

// The level tables have separate row types with the same member names, so a template can check
// them all. `dictID` tells which slot layout applies. The ASSERT on the size ends this call only,
// and the remaining tables are still checked.
template <class T> void checkLevelTable(DataManager& design, int dictID) {
    auto all = design.GetTableData<T>();
    SCOPED_TRACE(::testing::Message() << "level table of station " << dictID);
    ASSERT_GE(all.size(), 10u);
    // A slot rises to 10 x the station level, so each block of ten levels must be there.
    EXPECT_EQ(all.size() % 10, 0u);
    // For a product station slot 2 is durability and slot 3 is research, so slot 2 is left out of
    // the process time checks and the value in slot 3 is not checked at all. The prices of all
    // three slots are checked for both layouts.
    const bool product = productStation(dictID);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const T& r = *all[i];
        SCOPED_TRACE(::testing::Message() << "level " << r.id);
        EXPECT_EQ(r.id, static_cast<int>(i) + 1);
        const int durability = product ? r.slot2_value : r.slot3_value;
        EXPECT_GT(r.slot1_value, 0);
        if (!product) {
            EXPECT_GT(r.slot2_value, 0);
        }
        EXPECT_GT(durability, 0);
        EXPECT_GT(r.slot1_price, 0);
        EXPECT_GT(r.slot2_price, 0);
        EXPECT_GT(r.slot3_price, 0);
        // The first level has no predecessor to be compared with. From the second on, each row is
        // compared with the one directly before it, which is enough to order the whole table.
        // Equal neighbours pass in every one of these comparisons.
        if (i == 0) continue;
        const T& p = *all[i - 1];
        // An upgrade never makes a station slower or frailer, and never costs less than the last.
        EXPECT_LE(r.slot1_value, p.slot1_value);
        if (!product) {
            EXPECT_LE(r.slot2_value, p.slot2_value);
        }
        EXPECT_GE(durability, product ? p.slot2_value : p.slot3_value);
        EXPECT_GE(r.slot1_price, p.slot1_price);
        EXPECT_GE(r.slot2_price, p.slot2_price);
        EXPECT_GE(r.slot3_price, p.slot3_price);
    }
}

TEST_F(Content, EveryStationLevelIsPositiveFasterAndDearerThanTheLast) {
    // The number beside each type is the station id and selects the slot layout. Giving a table
    // the wrong id could make the check read durability from a process time column, so each pair
    // has to match.
    DataManager& d = *design;
    checkLevelTable<Workshop_body_press>(d, 1);
    checkLevelTable<Workshop_welding>(d, 2);
    checkLevelTable<Workshop_assembly>(d, 3);
    checkLevelTable<Workshop_painting>(d, 4);
    checkLevelTable<Workshop_motor_press>(d, 5);
    checkLevelTable<Workshop_suspension_press>(d, 6);
    checkLevelTable<Workshop_suspensionandmotor>(d, 7);
    checkLevelTable<Workshop_wheels>(d, 8);
    checkLevelTable<Workshop_bodyandmotor>(d, 9);
    checkLevelTable<Workshop_final_assembly>(d, 10);
    checkLevelTable<Workshop_seatmanufacturing>(d, 11);
    checkLevelTable<Workshop_seatInstalling>(d, 12);
    checkLevelTable<Workshop_scanner>(d, 13);
    checkLevelTable<Workshop_dashboard>(d, 14);
    checkLevelTable<Workshop_dashboardinstalling>(d, 15);
}

TEST_F(Content, GateTablesShareTheirLevelsWithFallingDelaysAndGrowingPrices) {
    auto metal = rows<Cabin_upgrade_price>();
    auto plastic = rows<Cabin_plastic_upgrade_price>();
    auto threads = rows<Cabin_thread_upgrade_price>();
    // The sizes are asserted before the loop because it indexes all three tables with the position
    // in `metal`. A shorter plastic or thread table would otherwise be read past its end.
    ASSERT_GE(metal.size(), 10u);
    ASSERT_EQ(plastic.size(), metal.size());
    ASSERT_EQ(threads.size(), metal.size());
    for (std::size_t i = 0; i < metal.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "gate level " << i + 1);
        EXPECT_EQ(metal[i]->id, static_cast<int>(i) + 1);
        EXPECT_EQ(plastic[i]->id, metal[i]->id);
        EXPECT_EQ(threads[i]->id, metal[i]->id);
        for (const auto& [speed, price] :
             {std::pair{metal[i]->speed, metal[i]->price}, std::pair{plastic[i]->speed, plastic[i]->price},
              std::pair{threads[i]->speed, threads[i]->price}}) {
            EXPECT_GT(speed, 0);
            EXPECT_GT(price, 0);
        }
        if (i == 0) continue;
        // `speed` is a delay here, so a better gate has a smaller number, and it must drop at
        // every level: two equal delays in a row fail. Prices are looser, as a metal level may
        // cost the same as the one before.
        EXPECT_LT(metal[i]->speed, metal[i - 1]->speed);
        EXPECT_LT(plastic[i]->speed, plastic[i - 1]->speed);
        EXPECT_LT(threads[i]->speed, threads[i - 1]->speed);
        EXPECT_GE(metal[i]->price, metal[i - 1]->price);
    }
    // Opening the second and third gate (threads, plastic) needs rows 1 and 2.
    expectIdsFromOne<Cabin_open_price>("Cabin_open_price");
    // Unlike the upgrade prices, opening prices must rise strictly from one row to the next.
    auto open = rows<Cabin_open_price>();
    ASSERT_GE(open.size(), 2u);
    for (std::size_t i = 0; i < open.size(); ++i) {
        EXPECT_GT(open[i]->price, 0);
        if (i > 0) {
            EXPECT_GT(open[i]->price, open[i - 1]->price);
        }
    }
}

// A product table: ids from 1, row 1 free, every other row unlocked by the main quest that shows it.
template <class T> void checkProducts(DataManager& design, const char* table, int prizeType) {
    // `prizeType` is the quest prize kind that belongs to this table: 3 for bodies, 4 for motors
    // and 5 for suspensions, the same numbers the quest test resolves.
    auto all = design.GetTableData<T>();
    ASSERT_FALSE(all.empty()) << table;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const T& p = *all[i];
        SCOPED_TRACE(::testing::Message() << table << " " << p.id);
        EXPECT_EQ(p.id, static_cast<int>(i) + 1);
        EXPECT_FALSE(p.pic.value_or("").empty());
        if (p.id == 1) {
            EXPECT_EQ(p.required_level, 0) << "new stations make product 1";
            continue;
        }
        // Follows the link from product to quest and back: the quest in required_level must name
        // this product as its prize. As a quest holds one prize number, two products of a table
        // cannot share an unlocking quest. The ASSERT guards the reads of `q` and ends the check
        // of this table when the quest is not found.
        bool found = false;
        auto q = design.GetRowData<Quest_New>(p.required_level, found);
        ASSERT_TRUE(found) << "unlock quest " << p.required_level;
        EXPECT_EQ(q->place, 1);
        EXPECT_EQ(q->sort_id, q->id);
        EXPECT_EQ(q->prize_type, prizeType);
        EXPECT_EQ(q->prize_number, p.id);
    }
}

TEST_F(Content, ProductsStartFreeAndUnlockThroughTheMainQuestThatShowsThem) {
    checkProducts<car_body>(*design, "car_body", 3);
    checkProducts<Car_Motor>(*design, "Car_Motor", 4);
    checkProducts<Car_suspension>(*design, "Car_suspension", 5);
    EXPECT_EQ(rows<car_body>().size(), 4u) << "the market counts four body types";
    expectIdsFromOne<Car_colors>("Car_colors");
    for (auto& c : rows<Car_colors>())
        EXPECT_FALSE(text(c->color_name).empty()) << c->id;
}

TEST_F(Content, CarPartsPriceEveryStageOfEveryKindOnTheGridTheTextsUse) {
    // Row 37 is fetched by its fixed id, and the price check of finished cars takes the seat price
    // from it in the same way. The row must therefore stay at this id with stage 102.
    auto seat = row<Car_Parts>(37);
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->Stage, 102);
    int seatRows = 0, consoleRows = 0;
    for (auto& p : rows<Car_Parts>()) {
        seatRows += p->Stage == 102;
        consoleRows += p->Stage == 104;
        EXPECT_FALSE(text(p->Pic).empty()) << p->id;
    }
    EXPECT_EQ(seatRows, 1) << "seat installation adds every stage-102 row";
    EXPECT_GE(consoleRows, 1);

    for (auto& b : rows<car_body>()) {
        SCOPED_TRACE(::testing::Message() << "body " << b->id);
        // `last` starts at 0, so stage 1 must have a positive price, and each later stage must
        // cost strictly more than the one before. The ASSERT also stops the test before a missing
        // row is read.
        int last = 0;
        for (int stage = 1; stage <= 4; ++stage) {
            auto p = part(stage, b->id);
            ASSERT_NE(p, nullptr) << "stage " << stage;
            EXPECT_GT(p->Price, last) << "each body station adds value, stage " << stage;
            last = p->Price;
        }
        ASSERT_NE(part(10, b->id), nullptr);
        EXPECT_GT(part(10, b->id)->Price, 0);
        // The quest texts name a car by rows body + 28 (stage 9) and body + 32 (stage 10).
        auto word9 = row<Car_Parts>(b->id + 28);
        // The offsets make two adjoining blocks: bodies 1 to 4 use rows 29 to 32 for stage 9 and
        // rows 33 to 36 for stage 10, right before the seat in row 37. A fifth body would look for
        // its stage 9 in row 33, which belongs to body 1, so the ids cannot grow without changing
        // the offsets.
        auto word10 = row<Car_Parts>(b->id + 32);
        ASSERT_NE(word9, nullptr);
        ASSERT_NE(word10, nullptr);
        EXPECT_EQ(word9->Stage, 9);
        EXPECT_EQ(word9->Car, b->id);
        EXPECT_EQ(word10->Stage, 10);
        EXPECT_EQ(word10->Car, b->id);
    }
    for (auto& s : rows<Car_suspension>()) {
        SCOPED_TRACE(::testing::Message() << "suspension " << s->id);
        auto frame = part(5, s->id);
        auto wheels = part(6, s->id);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(wheels, nullptr);
        ASSERT_NE(part(8, s->id), nullptr);
        EXPECT_GT(frame->Price, 0);
        EXPECT_GT(wheels->Price, frame->Price);
        // The stage-6 picture is also the chassis part shown on the car.
        EXPECT_EQ(text(wheels->Pic), text(s->pic));
        // Suspension 1 is named by row 17, suspension 2 by row 18, and so on. This is a lookup by
        // row id, while part(6, ...) above searches by stage and car, so both ways have to lead to
        // a stage 6 row of the same suspension.
        auto word = row<Car_Parts>(s->id + 16); // the quests' chassis name
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->Stage, 6);
        EXPECT_EQ(word->Car, s->id);
    }
    for (auto& m : rows<Car_Motor>()) {
        auto engine = part(7, m->id);
        ASSERT_NE(engine, nullptr) << "motor " << m->id;
        EXPECT_GT(engine->Price, 0);
        EXPECT_EQ(text(engine->Pic), text(m->pic)) << "the engine part shown on the car";
    }
    // The set keeps distinct triples, so a repeated row cannot hide a missing combination. With
    // every body, suspension and motor combined, the count has to be the product of the three
    // table sizes. A coefficient is a percentage, and at 100 or more it cannot lower a price.
    std::set<std::tuple<int, int, int>> combos;
    for (auto& f : rows<Car_price_factor>()) {
        EXPECT_GE(f->coefficient, 100) << f->id;
        combos.insert({f->body, f->suspention, f->motor});
    }
    EXPECT_EQ(combos.size(),
              rows<car_body>().size() * rows<Car_suspension>().size() * rows<Car_Motor>().size());
}

// Follows each body kind through its stations as the stations price it: every station on the way
// exists and is unlocked by the main chain, and the finished car earns more than its parts.
TEST_F(Content, EveryBodyKindRunsFromRawPartsToATestedCarWorthMoreThanItsParts) {
    // Takes the highest price found in the newspapers of type 3, so the final comparison uses the
    // worst case. The start value of 1 keeps the cost of raw parts above zero even if there were
    // no such newspaper.
    int dearestSteel = 1;
    for (auto& n : rows<Newspaper>())
        if (n->type == 3) dearestSteel = std::max(dearestSteel, n->steel_price);
    for (auto& b : rows<car_body>()) {
        // Stage 11 is the end of the line, so walking back from it gives the full set of stations
        // for this body. Station 13 makes that stage and must be in the set for every body.
        std::set<int> stations;
        stationsFor(11, b->id, stations);
        SCOPED_TRACE(::testing::Message() << "body " << b->id);
        EXPECT_EQ(stations.count(13), 1u);
        for (int s : stations) {
            auto w = row<Workshops>(s);
            ASSERT_NE(w, nullptr) << "station " << s;
            EXPECT_LE(w->new_quest_id, 105) << "station " << s << " is never unlocked";
            // The stations a body needs are open by the time the body itself is.
            EXPECT_LE(w->new_quest_id, b->required_level == 0 ? 105 : b->required_level) << "station " << s;
        }
        // Counts the raw parts behind one car. Three go into stages 1, 5 and 7; each of the two
        // seats takes 2 (stages 0 and 101), and a dashboard takes 3 (0, 101 and 103). Body 1 needs
        // 3, body 2 needs 3 + 4 = 7, and bodies 3 and 4 need 3 + 4 + 3 = 10.
        const int rawParts = 3 + (b->id >= 2 ? 2 * 2 : 0) + (b->id >= 3 ? 3 : 0);
        auto seat = row<Car_Parts>(37);
        auto console = part(104, 0);
        auto painted = part(4, b->id);
        ASSERT_TRUE(seat && console && painted);
        for (auto& s : rows<Car_suspension>())
            for (auto& m : rows<Car_Motor>()) {
                auto wheels = part(6, s->id);
                auto engine = part(7, m->id);
                ASSERT_TRUE(wheels && engine) << "suspension " << s->id << " motor " << m->id;
                const int body = painted->Price;
                // Wheels and engine come from part(), which gives one row each, while every stage
                // 8 row of the suspension is added. A second stage 8 row would therefore raise the
                // chassis price instead of replacing the first.
                int chassis = wheels->Price + engine->Price;
                for (auto& p : rows<Car_Parts>())
                    if (p->Stage == 8 && p->Car == s->id) chassis += p->Price;
                // The first matching row decides, unlike part(), where the last one does. Without
                // a match the factor stays at 100 percent.
                int coefficient = 100;
                for (auto& f : rows<Car_price_factor>())
                    if (f->body == b->id && f->suspention == s->id && f->motor == m->id) {
                        coefficient = f->coefficient;
                        break;
                    }
                // The result is cut down to a whole number, not rounded: 333 at 110 percent is
                // 366.3 and becomes 366. Seats, console and the stage 10 rows are added
                // afterwards, so the coefficient does not multiply them.
                int car = static_cast<int>(static_cast<float>(body + chassis) * coefficient / 100.0f);
                if (b->id >= 2) car += 2 * seat->Price;
                if (b->id >= 3) car += console->Price;
                for (auto& p : rows<Car_Parts>())
                    if (p->Stage == 10 && p->Car == b->id) car += p->Price;
                // Both comparisons are strict. The first requires the car to earn more than its
                // painted body and chassis sold apart; the second requires it to earn more than
                // its raw parts at the dearest steel price, for body 2 that is 7 times that price.
                EXPECT_GT(car, body + chassis) << "suspension " << s->id << " motor " << m->id;
                EXPECT_GT(car, rawParts * dearestSteel);
            }
    }
}

TEST_F(Content, QuestPlacesRunWithoutGapsAndEveryMainQuestCanBeDoneWhenItComes) {
    std::map<int, std::vector<int>> sortIds;
    for (auto& q : rows<Quest_New>())
        sortIds[q->place].push_back(q->sort_id);
    ASSERT_EQ(sortIds.size(), 3u) << "places 1, 2 and 3 only";
    for (auto& [place, ids] : sortIds) {
        // Rows may be stored in any order, so the sort ids are sorted before being compared with
        // 1, 2, 3 and so on. A duplicate fails as well as a gap: 1, 2, 2, 3 breaks at index 2.
        std::sort(ids.begin(), ids.end());
        for (std::size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], static_cast<int>(i) + 1) << "place " << place;
    }
    // The number 105 is also written out as the end of the main chain in the station limits above
    // and in the call of `check` below. A longer or shorter chain means changing all of them.
    EXPECT_EQ(sortIds[1].size(), 105u);
    // Rows the quest window and tutorials name by id.
    for (int id : {1, 13, 15, 35, 83, 100, 115})
        EXPECT_NE(row<Quest_New>(id), nullptr) << id;

    const int zones = static_cast<int>(rows<MapZones>().size());
    const int maps = static_cast<int>(rows<Quest_Maps>().size());
    // These are upper limits for quest targets. Each ten upgrade rows add a gate level to the
    // first, so 30 rows give 4, and the gate that is open from the start is added to the ones that
    // can be bought, so 2 price rows give 3 gates.
    const int gateLevels = static_cast<int>(rows<Cabin_upgrade_price>().size()) / 10 + 1;
    const int gates = static_cast<int>(rows<Cabin_open_price>().size()) + 1;
    // Reads the row without a null check, so the station must exist. Types 3 and 4 assert this
    // before calling, and the other callers pass station numbers from kMakes or the fixed station
    // 4.
    auto unlockedBy = [&](int station) { return row<Workshops>(station)->new_quest_id; };
    // `before` is the last main quest that is surely done when this one starts, so something is
    // open if its unlocking quest is not above it. Main quest 13 is checked with 12. The first one
    // is checked with 0, which leaves only what has no unlocking quest, such as station 1 and
    // product 1. A failed ASSERT leaves the lambda, and the next quest is still checked.
    auto check = [&](const Quest_New& q, int before) {
        SCOPED_TRACE(::testing::Message() << "Quest_New " << q.id << " (place " << q.place << ")");
        EXPECT_GE(q.type, 1);
        EXPECT_LE(q.type, 13);
        EXPECT_GT(q.target_number, 0);
        switch (q.type) {
        case 1:
        case 5:
        case 6:
        case 7:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
            EXPECT_EQ(q.stage, 0) << "its event carries no key";
            break;
        case 3:
        // For types 3 and 4 `stage` holds a station id, for type 9 a colour id, and for type 2 a
        // production stage. The same column is therefore looked up in a different table in each
        // case.
        case 4:
            ASSERT_NE(row<Workshops>(q.stage), nullptr);
            EXPECT_LE(unlockedBy(q.stage), before) << "station " << q.stage << " is still locked";
            break;
        case 9:
            EXPECT_NE(row<Car_colors>(q.stage), nullptr);
            EXPECT_LE(unlockedBy(4), before);
            break;
        case 2: {
            // A car, motor or suspension of 0 means that no particular one is asked for. The route
            // is then worked out for body 1, which needs the fewest stations, so the quest counts
            // as possible as soon as the simplest car can reach that stage.
            std::set<int> stations;
            stationsFor(q.stage, q.car > 0 ? q.car : 1, stations);
            for (int s : stations)
                EXPECT_LE(unlockedBy(s), before) << "station " << s << " is still locked";
            if (q.car > 0) {
                EXPECT_LE(row<car_body>(q.car)->required_level, before);
            }
            if (q.motor > 0) {
                EXPECT_LE(row<Car_Motor>(q.motor)->required_level, before);
            }
            if (q.suspention > 0) {
                EXPECT_LE(row<Car_suspension>(q.suspention)->required_level, before);
            }
            break;
        }
        }
        // A target above the number of things that exist could not be reached, whatever the player
        // does. Each of these types counts something with a fixed supply, so its target is held to
        // that limit.
        if (q.type == 11) {
            EXPECT_LE(q.target_number, zones);
        }
        if (q.type == 12) {
            EXPECT_LE(q.target_number, gates);
        }
        if (q.type == 5) {
            EXPECT_LE(q.target_number, gateLevels);
        }
        if (q.type == 13) {
            EXPECT_LE(q.target_number, maps);
        }
        // The prize type tells which table prize_number points into, and type 1 is a plain amount
        // that has to be positive. A new prize type fails in the default branch until it gets a
        // case here.
        switch (q.prize_type) {
        case 1:
            EXPECT_GT(q.prize_number, 0);
            break;
        case 2:
            EXPECT_NE(row<Workshops>(q.prize_number), nullptr);
            break;
        case 3:
            EXPECT_NE(row<car_body>(q.prize_number), nullptr);
            break;
        case 4:
            EXPECT_NE(row<Car_Motor>(q.prize_number), nullptr);
            break;
        case 5:
            EXPECT_NE(row<Car_suspension>(q.prize_number), nullptr);
            break;
        default:
            ADD_FAILURE() << "prize type " << q.prize_type;
        }
    };
    for (auto& q : rows<Quest_New>())
        // A main quest comes after every earlier one is done; the extra quests may wait for the
        // whole chain.
        check(*q, q->place == 1 ? q->sort_id - 1 : 105);

    // Every station kind is built at least once along the main chain.
    std::set<int> built;
    // Building the same station in several quests counts once, as the set holds station ids.
    // Reaching 15 therefore means that no kind is left out.
    for (auto& q : rows<Quest_New>())
        if (q->place == 1 && q->type == 4) built.insert(q->stage);
    EXPECT_EQ(built.size(), 15u);
}

TEST_F(Content, LegacyQuestChainRunsWithoutGapsAndEnds) {
    // The lists keep the order in which the table returns its rows and are not sorted, so here the
    // rows themselves must be stored in chain order. This is stricter than the check of Quest_New.
    std::map<int, std::vector<std::shared_ptr<Quest>>> places;
    for (auto& q : rows<Quest>())
        places[q->place].push_back(q);
    ASSERT_EQ(places.size(), 3u);
    for (auto& [place, list] : places)
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->sort_id, static_cast<int>(i) + 1) << "place " << place;
            // no_next must be 1 on the last quest of a place and 0 on all before it. A flag set
            // too early or left out at the end both fail.
            EXPECT_EQ(list[i]->no_next, i + 1 == list.size() ? 1 : 0) << "place " << place;
            EXPECT_GT(list[i]->target_number, 0);
            EXPECT_TRUE(list[i]->type == 1 || list[i]->type == 2)
                << "Quest " << list[i]->id << ": the legacy chain counts income and parts only";
        }
    EXPECT_NE(row<Quest>(2), nullptr);
    EXPECT_NE(row<Quest>(21), nullptr);
}

TEST_F(Content, MarketNewspapersMapsAndZonesFollowTheirIdRules) {
    expectIdsFromOne<Trademarks>("Trademarks");
    EXPECT_GE(rows<Trademarks>().size(), 7u) << "the player and the shuffled rivals";

    auto stats = rows<Trademarks_stat>();
    ASSERT_EQ(stats.size(), 15u);
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const Trademarks_stat& s = *stats[i];
        SCOPED_TRACE(::testing::Message() << "Trademarks_stat " << s.id);
        EXPECT_EQ(s.id, static_cast<int>(i) + 1);
        EXPECT_LE(s.min_year, s.max_year);
        const int pairs[5][2] = {{s.car1_min, s.car1_max},
                                 {s.car2_min, s.car2_max},
                                 {s.car3_min, s.car3_max},
                                 {s.car4_min, s.car4_max},
                                 {s.car5_min, s.car5_max}};
        for (auto& p : pairs)
            EXPECT_LE(p[0], p[1]);
        if (i == 0) continue;
        const Trademarks_stat& b = *stats[i - 1];
        // The year ranges must join exactly, with no gap and no overlap: a row that ends in year 5
        // has to be followed by one that starts in year 6.
        EXPECT_EQ(s.min_year, b.max_year + 1);
        EXPECT_GE(s.car1_max, b.car1_max);
        EXPECT_GE(s.car4_max, b.car4_max);
    }

    std::map<int, int> ofType;
    std::set<int> steelYears;
    for (auto& n : rows<Newspaper>()) {
        ++ofType[n->type];
        // Lists the accepted newspaper types. A row of a new type fails until the type is added
        // here.
        EXPECT_TRUE(std::set<int>({1, 2, 3, 4, 5, 6, 18, 19}).count(n->type)) << n->id;
        if (n->type == 2 || n->type == 3 || n->type == 5 || n->type == 6) {
            EXPECT_FALSE(text(n->pic).empty()) << n->id;
        }
        if (n->type == 3) {
            EXPECT_GT(n->steel_price, 0) << n->id;
            // insert reports false when the year is already in the set, which exposes a second
            // price for it. The set is used again below to look for gaps.
            EXPECT_TRUE(steelYears.insert(n->year).second) << "two steel prices for one year";
        }
    }
    const std::pair<int, int> fixed[] = {{1, 1}, {2, 2}, {3, 2}, {18, 18}, {19, 19}};
    for (auto [id, type] : fixed) {
        auto n = row<Newspaper>(id);
        ASSERT_NE(n, nullptr) << id;
        EXPECT_EQ(n->type, type) << id;
    }
    // Types shown by id 0 apply every row of the type: one each.
    for (int type : {1, 4, 5, 6, 18, 19})
        EXPECT_EQ(ofType[type], 1) << "type " << type;
    // Must be fatal, since the next two checks dereference the first and last element of the set.
    // As the years are distinct and start at 0, a highest year of size - 1 proves there is no gap:
    // 0, 1, 2 passes, while 0, 1, 3 has three entries and fails with 3 against 2.
    ASSERT_FALSE(steelYears.empty());
    EXPECT_EQ(*steelYears.begin(), 0);
    EXPECT_EQ(*steelYears.rbegin(), static_cast<int>(steelYears.size()) - 1) << "a steel price every year";

    auto maps = rows<Quest_Maps>();
    EXPECT_LE(maps.size(), 8u) << "per-factory variables stop at factory 10";
    expectIdsFromOne<Quest_Maps>("Quest_Maps");
    for (auto& m : maps) {
        SCOPED_TRACE(::testing::Message() << "Quest_Maps " << m->id);
        EXPECT_GE(m->type, 1);
        EXPECT_LE(m->type, 5);
        EXPECT_GT(m->target_year, 0);
        EXPECT_FALSE(text(m->scene).empty());
        if (m->type == 1 || m->type == 3) {
            EXPECT_GT(m->target_money, 0);
        }
        if (m->type == 2 || m->type == 4) {
            EXPECT_GT(m->stage_number, 0);
            // Becomes true once any part row has the target stage, so a stage that no Car_Parts
            // row describes cannot be set as a target.
            bool named = false;
            for (auto& p : rows<Car_Parts>())
                named = named || p->Stage == m->target_stage;
            EXPECT_TRUE(named) << "stage " << m->target_stage << " has no Car_Parts row";
        }
    }

    expectIdsFromOne<MapZones>("MapZones");
    // Follows zones of type 1 alone. A zone of type 3 needs a positive price but neither has to
    // exceed the previous zone nor raises the bar for the next one.
    int lastPrice = 0;
    for (auto& z : rows<MapZones>()) {
        EXPECT_TRUE(z->type == 1 || z->type == 3) << z->id;
        EXPECT_GT(z->cell_num, 0);
        EXPECT_GT(z->price, 0);
        if (z->type == 1) {
            EXPECT_GT(z->price, lastPrice) << "each zone costs more than the last";
            lastPrice = z->price;
        }
    }
}

TEST_F(Content, EveryPictureTheRowsNameIsASpriteFile) {
    std::set<std::string> paths;
    // Skips null, empty and "0", the mark for no part. `folder` is joined as plain text, not as a
    // path, so it needs its own trailing slash, or none when it is the start of a file name, as
    // with "WorkShops/Upgrade/Color" for the colours. Pictures named by several rows are kept
    // once.
    auto add = [&](const std::string& folder, const std::optional<std::string>& leaf) {
        if (leaf && !leaf->empty() && *leaf != "0") paths.insert(folder + *leaf);
    };
    for (auto& w : rows<Workshops>()) {
        for (const char* folder : {"WorkShops/Upgrade/", "WorkShops/Damage/", "WorkShops/Construction/"})
            add(folder, w->pic);
        for (const auto& p : {w->pic1, w->pic2, w->pic3, w->incoming_1, w->incoming_2, w->incoming_3})
            add("WorkShops/Upgrade/", p);
    }
    for (auto& b : rows<car_body>())
        add("Car_Body/", b->pic);
    for (auto& m : rows<Car_Motor>())
        add("Car_Body/", m->pic);
    for (auto& s : rows<Car_suspension>())
        add("Car_Body/", s->pic);
    for (auto& c : rows<Car_colors>()) {
        add("Car_Body/", c->color_name);
        add("WorkShops/Upgrade/Color", c->color_name);
    }
    for (auto& p : rows<Car_Parts>())
        add("WorkShops/Upgrade/", p->Pic);
    for (auto& t : rows<Trademarks>())
        add("Trademarks/", t->pic);
    for (auto& n : rows<Newspaper>())
        add("Newspaper/", n->pic);
    for (auto& m : rows<Quest_Maps>())
        add("Quests/", m->scene);

    // Guards against passing on nothing: with few or no names collected, the search for missing
    // files would succeed without having checked much.
    ASSERT_GT(paths.size(), 100u);
    // The pictures are looked up in the source tree, while the rows come from the built database,
    // so CF_DATA_DIR does not affect this part. Missing names are gathered first and reported
    // together.
    const fs::path root = fs::path(CF_SOURCE_DIR) / "data" / "sprites";
    std::string missing;
    for (const auto& p : paths)
        if (!fs::is_regular_file(root / (p + ".svg"))) missing += "\n  " + p;
    EXPECT_TRUE(missing.empty()) << "pictures without a file under data/sprites:" << missing;
}

// Rows the game localizes by id need their row, in every language the game offers.
template <class T>
std::string unlocalized(DataManager& l10n, const std::vector<int>& ids, const char* table) {
    std::string missing;
    for (int id : ids) {
        // The order of the conditions matters: the row is read only after `found` is true, and
        // each text only after it is known not to be null. A missing row and a row lacking one
        // language are reported alike.
        bool found = false;
        auto r = l10n.GetRowData<T>(id, found);
        if (!found || !r->English || r->English->empty() || !r->Russian || r->Russian->empty())
            missing += std::string("\n  ") + table + " " + std::to_string(id);
    }
    return missing;
}

// The ids come from the design table, so the check asks whether each design row has its text. Text
// rows without a design row go unnoticed.
template <class T> std::vector<int> idsOf(DataManager& design) {
    std::vector<int> ids;
    for (auto& r : design.GetTableData<T>())
        ids.push_back(r->id);
    return ids;
}

TEST_F(Content, EveryRowTheGameLocalizesByIdHasEnglishAndRussian) {
    DataManager& d = *design;
    DataManager& l = *l10n;
    std::string missing;
    missing += unlocalized<L10nTypes::Workshops>(l, idsOf<Workshops>(d), "Workshops");
    missing += unlocalized<L10nTypes::car_body>(l, idsOf<car_body>(d), "car_body");
    missing += unlocalized<L10nTypes::Car_Motor>(l, idsOf<Car_Motor>(d), "Car_Motor");
    missing += unlocalized<L10nTypes::Car_suspension>(l, idsOf<Car_suspension>(d), "Car_suspension");
    missing += unlocalized<L10nTypes::Car_colors>(l, idsOf<Car_colors>(d), "Car_colors");
    missing += unlocalized<L10nTypes::Car_Parts>(l, idsOf<Car_Parts>(d), "Car_Parts");
    missing += unlocalized<L10nTypes::Trademarks>(l, idsOf<Trademarks>(d), "Trademarks");
    // Newspapers are checked twice with the same ids, because the headline and the body text are
    // in separate tables.
    missing += unlocalized<L10nTypes::Newspaper_header>(l, idsOf<Newspaper>(d), "Newspaper_header");
    missing += unlocalized<L10nTypes::Newspaper_main>(l, idsOf<Newspaper>(d), "Newspaper_main");
    EXPECT_TRUE(missing.empty()) << "rows without English and Russian text:" << missing;
}

// The defaults a new factory starts from.
TEST(DeclaredVariables, DefaultsLetANewFactoryStart) {
    // If a name were declared twice, the later entry would replace the earlier one. The money loop
    // in the next test also keeps the last value it meets.
    std::map<std::string, DataVariableInitializer> byName;
    for (const auto& v : declaredVariables())
        byName[v.name] = v;
    struct Case {
        const char* name;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"current_year", 2022, ""},   {"current_month", 1, ""},           {"level", 1, ""},
        {"sound_mode", 3, ""},        {"last_unlocked_challenge", 1, ""}, {"temp_manager", 0, "0"},
        {"free_energy_time", 0, "0"}, {"factory_save_data", 0, ""},       {"current_challenge", 0, ""},
    };
    for (const Case& c : cases) {
        // Has to come before the lookups with [], which would add an empty entry for an unknown
        // name and compare against that. The text is compared as well as the number, so "0" and an
        // empty text count as different defaults.
        ASSERT_TRUE(byName.count(c.name)) << c.name;
        EXPECT_EQ(byName[c.name].number, c.number) << c.name;
        EXPECT_EQ(byName[c.name].text, c.text) << c.name;
    }
    ASSERT_TRUE(byName.count("steel_price"));
    EXPECT_GT(byName["steel_price"].number, 0) << "raw parts cost something before the first steel newspaper";
    ASSERT_TRUE(byName.count("money"));
    EXPECT_GT(byName["money"].number, 0);
}

// The start money buys the body press and the three stations the second quest unlocks, with
// conveyors to join them.
TEST_F(Content, StartMoneyBuysTheFirstStations) {
    double money = 0;
    for (const auto& v : declaredVariables())
        if (v.name == "money") money = v.number;
    auto second = rows<Workshops>();
    const double beltPrice = 15; // a straight conveyor
    // Twenty conveyors at 15 make 300, and the build prices are added to that. The condition takes
    // stations with an unlocking quest of 2 or less, which includes the body press because its
    // quest id is 0.
    double needed = 20.0 * beltPrice;
    for (auto& w : second)
        if (w->new_quest_id <= 2) needed += w->build_price;
    EXPECT_GE(money, needed);
}

} // namespace
} // namespace content_test
