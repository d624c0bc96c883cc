/*
 * Holds the row classes of the design, player and localization databases to exact table names,
 * column order and column kinds, then checks that everything built on their descriptors agrees.
 * The helpers flatten descriptors into strings, so a mismatch shows up as readable text. Several
 * tests loop over the namespace lists, which means a class added to a list is covered by them too.
 * The last two tests use database files produced beforehand: they compare the schema over a plain
 * SQLite connection, then read rows through a read-only DataManager.
 */
#include "db_test_support.hpp"

#include "game/core/db_schema.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/metrics_types.hpp"

#include <cstdlib>
#include <sstream>

namespace {

std::vector<std::string> names(const std::vector<const db::RowDescriptor*>& types) {
    std::vector<std::string> out;
    for (const auto* t : types)
        out.push_back(t->name);
    return out;
}

// "id name:T count" style: every column with ":T" for text and ":R" for real.
std::string layout(const db::RowDescriptor& d) {
    std::string out;
    for (const auto& c : d.columns) {
        if (!out.empty()) out += " ";
        out += c.name;
        // Kinds other than text and real get no suffix, so an integer id followed by a text pic
        // becomes "id pic:T".
        if (c.kind == db::ColumnKind::String) out += ":T";
        if (c.kind == db::ColumnKind::Real) out += ":R";
    }
    return out;
}

// Shared layout of the tables whose names start with "Workshop_": a value and a price for each of
// three slots.
const char* kUpgrade = "id slot1_value slot1_price slot2_value slot2_price slot3_value slot3_price";
const char* kQuest =
    "id place type stage car motor suspention target_number prize_type prize_number sort_id no_next";

// The vectors are compared whole, so a class that is added, removed, renamed or moved fails here
// until the expected list follows.
TEST(RowTypes, NamespacesListTheirClassesInDeclarationOrder) {
    EXPECT_EQ(names(DictTypes::allTypes()), (std::vector<std::string>{"Workshops",
                                                                      "Workshop_body_press",
                                                                      "Workshop_welding",
                                                                      "Workshop_assembly",
                                                                      "Workshop_bodyandmotor",
                                                                      "Workshop_final_assembly",
                                                                      "Workshop_motor_press",
                                                                      "Workshop_painting",
                                                                      "Workshop_suspension_press",
                                                                      "Workshop_suspensionandmotor",
                                                                      "Workshop_wheels",
                                                                      "Workshop_seatmanufacturing",
                                                                      "Workshop_seatInstalling",
                                                                      "Workshop_scanner",
                                                                      "Workshop_dashboard",
                                                                      "Workshop_dashboardinstalling",
                                                                      "car_body",
                                                                      "Car_Parts",
                                                                      "Car_price_factor",
                                                                      "Car_colors",
                                                                      "Car_suspension",
                                                                      "Car_Motor",
                                                                      "Quest",
                                                                      "Trademarks",
                                                                      "Trademarks_stat",
                                                                      "Cabin_upgrade_price",
                                                                      "Cabin_open_price",
                                                                      "Newspaper",
                                                                      "MapZones",
                                                                      "Quest_New",
                                                                      "Cabin_plastic_upgrade_price",
                                                                      "Cabin_thread_upgrade_price",
                                                                      "Quest_Maps"}));
    EXPECT_EQ(names(MetricsTypes::allTypes()),
              (std::vector<std::string>{"workshops", "buildings", "completed_quests", "statistics",
                                        "stat_prizes", "entrance_gates", "opened_zones", "factories",
                                        "challenges", "challenges_best"}));
    EXPECT_EQ(names(L10nTypes::allTypes()),
              (std::vector<std::string>{"Generic", "About", "Car_Parts", "Newspaper_header", "Newspaper_main",
                                        "Trademarks", "car_body", "Car_colors", "Car_Motor", "Car_suspension",
                                        "Workshops", "RateGameAnswers"}));
    // An unknown namespace gives a null pointer rather than an empty list, so callers have to
    // check before dereferencing.
    EXPECT_EQ(db::typesInNamespace("Nope"), nullptr);
}

TEST(RowTypes, ColumnsAreTheFieldsInOrderWithExactNames) {
    // Looked up with at(), which throws for a class without an entry, so a new table cannot slip
    // through unchecked. The reverse, an entry whose class is gone, is not noticed by these loops;
    // the test of the name lists catches that.
    const std::map<std::string, std::string> expected{
        {"Workshops", "id pic:T name:T build_price quest_id slot1:T slot2:T slot3:T pic1:T pic2:T pic3:T "
                      "overload_num incoming_1:T incoming_2:T incoming_3:T new_quest_id"},
        {"car_body", "id pic:T name:T required_level"},
        {"Car_Parts", "id Stage Car Price Pic:T"},
        {"Car_price_factor", "id body suspention motor coefficient"},
        {"Car_colors", "id color_name:T"},
        {"Car_suspension", "id required_level pic:T name:T"},
        {"Car_Motor", "id required_level pic:T name:T"},
        {"Quest", kQuest},
        {"Quest_New", kQuest},
        {"Quest_Maps", "id type scene:T target_year target_money target_stage stage_number"},
        {"Trademarks", "id pic:T name:T"},
        {"Trademarks_stat",
         "id min_year max_year car1_min car1_max car2_min car2_max car3_min car3_max car4_min "
         "car4_max car5_min car5_max"},
        {"Cabin_upgrade_price", "id speed price"},
        {"Cabin_plastic_upgrade_price", "id speed price"},
        {"Cabin_thread_upgrade_price", "id speed price"},
        {"Cabin_open_price", "id price"},
        {"Newspaper", "id year type pic:T comment:T steel_price"},
        {"MapZones", "id type price cell_num"},
    };
    for (const auto* t : DictTypes::allTypes()) {
        SCOPED_TRACE(t->name);
        // The underscore matters: "Workshops" does not match this prefix and is looked up in the
        // map with its own layout.
        if (t->name.rfind("Workshop_", 0) == 0)
            EXPECT_EQ(layout(*t), kUpgrade);
        else
            EXPECT_EQ(layout(*t), expected.at(t->name));
    }

    const std::map<std::string, std::string> player{
        {"workshops", "id workshop_dict_id slot1_level slot2_level slot3_level factory"},
        {"buildings", "id workshop_dict_id product_dict_id produced status factory UID"},
        {"completed_quests", "id factory"},
        {"statistics", "id trademark_dict_id year player_number car1 car2 car3 car4 car5 profit factory"},
        {"stat_prizes", "id type count amount year factory"},
        {"entrance_gates", "id level factory gate_id"},
        {"opened_zones", "id factory zone_id"},
        {"factories", "id year best_year"},
        {"challenges",
         "id challenge_id month current_value coins keys is_started starts_new wins_new loses_new "
         "is_processed"},
        {"challenges_best", "id challenge_id months"},
    };
    for (const auto* t : MetricsTypes::allTypes()) {
        SCOPED_TRACE(t->name);
        EXPECT_EQ(layout(*t), player.at(t->name));
    }

    // The localization tables share this run of text columns, one per language, and its order is
    // part of the check.
    const std::string languages =
        "Afrikaans:T Arabic:T Basque:T Belarusian:T Bulgarian:T Catalan:T Chinese:T Czech:T Danish:T Dutch:T "
        "English:T Estonian:T Faroese:T Finnish:T French:T German:T Greek:T Hebrew:T Hungarian:T Icelandic:T "
        "Indonesian:T Italian:T Japanese:T Korean:T Latvian:T Lithuanian:T Norwegian:T Polish:T Portuguese:T "
        "Romanian:T Russian:T SerboCroatian:T Slovak:T Slovenian:T Spanish:T Swedish:T Thai:T Turkish:T "
        "Ukrainian:T Vietnamese:T ChineseSimplified:T ChineseTraditional:T Unknown:T";
    for (const auto* t : L10nTypes::allTypes()) {
        SCOPED_TRACE(t->name);
        // Generic is the one table with a text key beside its id; the others go straight from id
        // to the languages.
        EXPECT_EQ(layout(*t), t->name == "Generic" ? "id key:T " + languages : "id " + languages);
    }
}

TEST(RowTypes, StatisticsCarsIndexByCategoryAndSumLeavesCar5Out) {
    MetricsTypes::statistics s;
    s.car1 = 1, s.car2 = 2, s.car3 = 3, s.car4 = 4, s.car5 = 5;
    // Slot 0 stays zero so that a category number works as the index without an offset: cars()[3]
    // is car3.
    EXPECT_EQ(s.cars(), (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    // 1 + 2 + 3 + 4 = 10; with car5 included it would be 15.
    EXPECT_EQ(s.sum(), 10);
}

TEST(RowTypes, NewRowHasZeroIntsAndAbsentTexts) {
    // Covers every column of every listed class, so a field that lacks a default value is likely
    // to show up here under its table and column name.
    for (const auto* ns : {&DictTypes::allTypes(), &MetricsTypes::allTypes(), &L10nTypes::allTypes()}) {
        for (const auto* t : *ns) {
            auto row = t->create();
            for (const auto& c : t->columns) {
                SCOPED_TRACE(t->name + "." + c.name);
                const db::Value v = c.get(*row);
                // An absent text is the empty variant state, which is distinct from a text of
                // length zero. The other columns must hold a 64-bit integer zero, since variants
                // holding different alternatives never compare equal.
                if (c.kind == db::ColumnKind::String)
                    EXPECT_TRUE(std::holds_alternative<std::monostate>(v));
                else
                    EXPECT_EQ(v, db::Value{std::int64_t{0}});
            }
        }
    }
}

TEST(RowTypes, DescriptorRoundTripsValuesThroughItsAccessors) {
    MetricsTypes::statistics s;
    const auto& d = MetricsTypes::statistics::descriptor();
    // Five billion is above the 32-bit limit of 2,147,483,647, so this fails if profit is narrowed
    // anywhere on the way through the accessor.
    d.column("profit")->set(s, std::int64_t{5'000'000'000});
    d.column("car5")->set(s, 7.9); // a real in an int column truncates toward zero
    EXPECT_EQ(s.profit, 5'000'000'000);
    EXPECT_EQ(s.car5, 7);
    DictTypes::Workshops w;
    DictTypes::Workshops::descriptor().column("slot1")->set(w, std::string("speed"));
    EXPECT_EQ(w.slot1, "speed");
    // Setting a default-constructed Value clears the optional, so a text column can go back to
    // absent after it has held something.
    DictTypes::Workshops::descriptor().column("slot1")->set(w, db::Value{});
    EXPECT_FALSE(w.slot1.has_value());
}

TEST(RowTypes, CreatedTablesMatchTheirDescriptors) {
    for (const auto* ns : {&DictTypes::allTypes(), &MetricsTypes::allTypes(), &L10nTypes::allTypes()}) {
        // Each namespace needs a database of its own because table names repeat between them:
        // car_body and Trademarks exist in both the design and localization lists. SQLite also
        // ignores case in table names, so Workshops and workshops would collide.
        SQLite::Database database(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const auto* t : *ns) {
            database.exec(db::createTableSql(*t));
            // Reads the schema back from the table just created. An empty list means the generated
            // SQL and the descriptor agree, and otherwise the differences appear in the failure
            // output.
            EXPECT_EQ(db::schemaDifferences(database, *t), std::vector<std::string>{}) << t->name;
        }
    }
}

TEST(RowTypes, IdentifiersAreQuoted) {
    // A quote inside a name is doubled and the whole name is wrapped in quotes, so a"b becomes
    // "a""b" and cannot end the identifier early.
    EXPECT_EQ(db::quoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_TRUE(db::isInternalTable("sqlite_sequence"));
    // The sqlite_ prefix is recognised in any letter case, matching how SQLite treats names.
    EXPECT_TRUE(db::isInternalTable("SQLITE_stat1"));
    EXPECT_FALSE(db::isInternalTable("Variables"));
}

std::filesystem::path builtData() {
    // The environment variable takes precedence over the path fixed at compile time, so the same
    // test binary can be pointed at another data folder.
    const char* env = std::getenv("CF_DATA_DIR");
    return env ? std::filesystem::path(env) : std::filesystem::path(CF_DATA_OUT);
}

TEST(BuiltDatabases, DesignDatabaseMatchesTheRowClassesAndOpensReadOnly) {
    const auto file = builtData() / "design.bytes";
    // A fatal check, so a missing file is reported by its path instead of surfacing as an SQLite
    // error from the open below.
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    {
        // The inner scope closes this connection before DataManager opens the same file.
        SQLite::Database database(file.string(), SQLite::OPEN_READONLY);
        for (const auto* t : DictTypes::allTypes())
            EXPECT_EQ(db::schemaDifferences(database, *t), std::vector<std::string>{}) << t->name;
    }
    // The namespace name selects the row classes, so it has to be the one whose types are
    // requested from the manager below.
    DataManagerSettings s;
    s.dataTypesNamespace = "DictTypes";
    s.isReadOnly = true;
    s.filePath = file;
    DataManager dictionary(s);
    // Every station id has its design row.
    for (int id = 1; id <= 15; ++id)
        EXPECT_NE(dictionary.GetRowData<DictTypes::Workshops>(id)->name, std::nullopt) << id;
    EXPECT_EQ(checkQuestMapsFactoryRange(dictionary), 0);
    // Car_colors is a regular class of this namespace, so the refusal comes from the read-only
    // setting and not from an unknown row type.
    EXPECT_THROW_MESSAGE(dictionary.AddRowData(std::make_shared<DictTypes::Car_colors>()),
                         "Database is readable only");
}

TEST(BuiltDatabases, LocalizationDatabaseHasGenericKeysInEnglishAndRussian) {
    const auto file = builtData() / "l10n.bytes";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    {
        SQLite::Database database(file.string(), SQLite::OPEN_READONLY);
        for (const auto* t : L10nTypes::allTypes())
            EXPECT_EQ(db::schemaDifferences(database, *t), std::vector<std::string>{}) << t->name;
    }
    DataManagerSettings s;
    s.dataTypesNamespace = "L10nTypes";
    s.isReadOnly = true;
    s.filePath = file;
    DataManager l10n(s);
    // The lookup goes by the text key, not the id. A null result stops the test at the next line,
    // before the row is dereferenced.
    auto money = l10n.Find<L10nTypes::Generic>([](const L10nTypes::Generic& g) { return g.key == "money"; });
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->English, "Money");
    EXPECT_EQ(money->Russian, "Деньги");
    EXPECT_EQ(money->German, std::nullopt); // a language without a column in the source stays empty
    // Every generic row must have an English text. The optional is tested before it is
    // dereferenced, so an absent text fails the expectation and reports the row id.
    for (const auto& row : l10n.GetTableData<L10nTypes::Generic>())
        EXPECT_TRUE(row->English && !row->English->empty()) << row->id;
}

} // namespace
