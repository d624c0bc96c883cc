// The shipped localization database against what the game looks up: every key the code or the windows
// use, every key built from design rows, placeholders that survive translation, and the languages the
// game offers being exactly the complete ones.
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/system_locale.hpp"
#include "game/core/db_schema.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/scenes/game_scenes.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path builtData() {
    const char* env = std::getenv("CF_DATA_DIR");
    return env ? fs::path(env) : fs::path(CF_DATA_OUT);
}

// Every text cell of one localization table: row id -> language column -> text (absent when NULL).
using TableText = std::map<int, std::map<std::string, std::string>>;

// Each test also gets a data folder of its own, for the one that starts the game.
class L10nContent : public cftest::DataFolderTest {
protected:
    L10nContent() : DataFolderTest(tempDataDir("carfactory-l10n")) {}
    void TearDown() override {
        engine::setSystemLocaleOverride(std::nullopt);
        DataFolderTest::TearDown();
    }

    static void SetUpTestSuite() {
        const fs::path l10nFile = builtData() / "l10n.bytes";
        const fs::path designFile = builtData() / "design.bytes";
        ASSERT_TRUE(fs::exists(l10nFile)) << l10nFile;
        ASSERT_TRUE(fs::exists(designFile)) << designFile;
        SQLite::Database l10n(l10nFile.string(), SQLite::OPEN_READONLY);
        for (const auto* type : L10nTypes::allTypes()) {
            TableText& table = tables()[type->name];
            SQLite::Statement rows(l10n, "SELECT * FROM " + db::quoteIdentifier(type->name));
            while (rows.executeStep()) {
                auto& cells = table[rows.getColumn("id").getInt()];
                for (int c = 0; c < rows.getColumnCount(); ++c)
                    if (!rows.getColumn(c).isNull())
                        cells[rows.getColumnName(c)] = rows.getColumn(c).getString();
            }
        }
        design() = std::make_unique<SQLite::Database>(designFile.string(), SQLite::OPEN_READONLY);
    }
    static void TearDownTestSuite() { design().reset(); }

    static std::map<std::string, TableText>& tables() {
        static std::map<std::string, TableText> t;
        return t;
    }
    static std::unique_ptr<SQLite::Database>& design() {
        static std::unique_ptr<SQLite::Database> d;
        return d;
    }

    // key -> English text of the Generic table.
    static std::map<std::string, std::string> genericByKey() {
        std::map<std::string, std::string> keys;
        for (const auto& [id, cells] : tables()["Generic"])
            if (auto k = cells.find("key"); k != cells.end())
                keys.emplace(k->second, cells.count("English") ? cells.at("English") : "");
        return keys;
    }

    static std::vector<std::string> designTexts(const std::string& sql) {
        std::vector<std::string> out;
        SQLite::Statement q(*design(), sql);
        while (q.executeStep())
            out.push_back(q.getColumn(0).getString());
        return out;
    }

    static const std::vector<std::string>& textColumns() {
        static const std::vector<std::string> columns = [] {
            std::vector<std::string> c;
            for (int v = 0; v <= static_cast<int>(Language::Unknown); ++v)
                if (languageHasColumn(static_cast<Language>(v)))
                    c.push_back(languageName(static_cast<Language>(v)));
            return c;
        }();
        return columns;
    }
};

// The languages whose column has a text in every row of every table.
std::set<std::string> completeLanguages(const std::map<std::string, TableText>& tables,
                                        const std::vector<std::string>& columns) {
    std::set<std::string> complete;
    for (const auto& column : columns) {
        bool all = true;
        for (const auto& [name, rows] : tables)
            for (const auto& [id, cells] : rows) {
                auto it = cells.find(column);
                if (it == cells.end() || LocalizationManager::isBlank(it->second)) all = false;
            }
        if (all) complete.insert(column);
    }
    return complete;
}

// The placeholders of a text, sorted: "@@1".."@@9" and the named "@@NAME@@" ones.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = text.find("@@"); at != std::string::npos; at = text.find("@@", at)) {
        const size_t next = at + 2;
        if (next < text.size() && std::isdigit(static_cast<unsigned char>(text[next]))) {
            out.push_back(text.substr(at, 3));
            at = next + 1;
            continue;
        }
        size_t end = next;
        while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == ' '))
            ++end;
        if (end > next && text.compare(end, 2, "@@") == 0) {
            out.push_back(text.substr(at, end + 2 - at));
            at = end + 2;
        } else {
            at = next;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The string literal that a lookup starting at `at` takes whole, e.g. GetText("money") or
// GenericKey = "money"; empty when the key is built at run time or is not a literal.
std::optional<std::string> literalKeyAt(const std::string& source, size_t at, size_t nameLength) {
    if (at > 0 && isWordChar(source[at - 1])) return std::nullopt;
    size_t i = at + nameLength;
    if (i < source.size() && isWordChar(source[i])) return std::nullopt;
    auto skipSpace = [&] {
        while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i])))
            ++i;
    };
    skipSpace();
    if (i < source.size() && (source[i] == '(' || source[i] == '='))
        ++i;
    else
        return std::nullopt;
    skipSpace();
    if (i >= source.size() || source[i] != '"') return std::nullopt;
    const size_t end = source.find_first_of("\"\\\n", i + 1);
    if (end == std::string::npos || source[end] != '"') return std::nullopt;
    std::string key = source.substr(i + 1, end - i - 1);
    i = end + 1;
    skipSpace();
    if (i >= source.size() || std::string_view(",)};").find(source[i]) == std::string_view::npos)
        return std::nullopt;
    return key;
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The game offers exactly the complete columns: a language with a gap would show empty labels, since
// the game's lookups take the current column as it is.
TEST_F(L10nContent, TheGameOffersExactlyTheCompleteLanguages) {
    const auto complete = completeLanguages(tables(), textColumns());
    EXPECT_EQ(complete, (std::set<std::string>{"English", "Russian"}));

    // A column with some texts but not all is a half translation nobody can pick: name its gaps.
    for (const auto& column : textColumns()) {
        std::vector<std::string> gaps;
        int texts = 0;
        for (const auto& [name, rows] : tables())
            for (const auto& [id, cells] : rows) {
                auto it = cells.find(column);
                if (it == cells.end() || LocalizationManager::isBlank(it->second))
                    gaps.push_back(name + " " + std::to_string(id));
                else
                    ++texts;
            }
        if (texts == 0 || gaps.empty()) continue;
        std::string list;
        for (size_t i = 0; i < gaps.size() && i < 10; ++i)
            list += (i ? ", " : "") + gaps[i];
        ADD_FAILURE() << column << " is translated in part: " << gaps.size() << " empty cells (" << list
                      << (gaps.size() > 10 ? ", ..." : "") << ")";
    }

    struct Case {
        const char* locale;
        const char* picked;
    };
    for (const Case& c :
         {Case{"ru_RU.UTF-8", "Russian"}, Case{"de_DE.UTF-8", "English"}, Case{"en_GB", "English"}}) {
        engine::setSystemLocaleOverride(engine::parseLocale(c.locale));
        {
            engine::World world;
            registerGameScenes(world);
            world.scenes().loadScene(kLaunchScene);
            LocalizationManager* l10n = nullptr;
            for (int tick = 0; tick < 120 && !(l10n && l10n->started()); ++tick) {
                world.tick();
                if (auto* global = world.find("Global")) l10n = global->getComponent<LocalizationManager>();
            }
            ASSERT_NE(l10n, nullptr) << c.locale;
            ASSERT_TRUE(l10n->started()) << c.locale;
            std::set<std::string> offered;
            for (Language language : l10n->supportedLanguages)
                offered.insert(languageName(language));
            EXPECT_EQ(offered, complete) << c.locale;
            EXPECT_TRUE(complete.count(languageName(l10n->defaultLanguage)));
            EXPECT_EQ(l10n->getLocalizationLanguage(), c.picked) << c.locale;
        }
        engine::setSystemLocaleOverride(std::nullopt);
    }
}

TEST_F(L10nContent, PlaceholdersMatchInEveryLanguage) {
    for (const auto& [name, rows] : tables())
        for (const auto& [id, cells] : rows) {
            if (!cells.count("English")) continue;
            const auto expected = placeholders(cells.at("English"));
            for (const auto& language : textColumns()) {
                auto it = cells.find(language);
                if (language == "English" || it == cells.end() || LocalizationManager::isBlank(it->second))
                    continue;
                EXPECT_EQ(placeholders(it->second), expected) << name << " row " << id << " " << language;
            }
        }
}

TEST_F(L10nContent, GenericKeysAreUnique) {
    std::map<std::string, int> seen;
    for (const auto& [id, cells] : tables()["Generic"]) {
        auto k = cells.find("key");
        ASSERT_NE(k, cells.end()) << "Generic row " << id << " has no key";
        auto [it, fresh] = seen.emplace(k->second, id);
        // A second row of the same key would never be read: the first one in table order wins.
        EXPECT_TRUE(fresh) << "key '" << k->second << "' in rows " << it->second << " and " << id;
    }
}

// The keys the windows, quests, newspapers, notifications and the encyclopedia look up by name, with
// the placeholders their callers replace (a text without one would lose the number or the name).
TEST_F(L10nContent, EveryKeyTheGameNamesExists) {
    const std::map<std::string, std::vector<std::string>> keys{
        // HUD and popups
        {"min", {}},
        // build menu: its pieces' names come from a table of keys
        {"quest", {}},
        {"construction", {}},
        {"construction_conveyor", {}},
        {"construction_cross", {}},
        {"construction_elevator", {}},
        {"construction_crossx3", {}},
        {"construction_elevatorx2", {}},
        // workshop window
        {"level_required", {}},
        {"limit_reached", {}},
        {"tech_research", {}},
        {"workshop_durability", {}},
        {"cars_until_damage", {}},
        {"cars_per_minute", {}},
        {"workshop_speed", {}},
        {"speed_2_1", {}},
        {"speed_2_2", {}},
        {"speed_3_1", {}},
        {"speed_3_2", {}},
        {"speed_7_1", {}},
        {"speed_7_2", {}},
        {"speed_8_1", {}},
        {"speed_8_2", {}},
        // gate and zone popups
        {"expand_for", {"@@1"}},
        {"conv_line", {}},
        {"conveyor_speed", {}},
        {"blocks_per_minute", {}},
        // quest cards and quest events
        {"steel", {}},
        {"with", {}},
        {"any_chassis", {}},
        {"any_auto", {}},
        {"any_suspension", {}},
        {"any_suspension2", {}},
        {"any_engine", {}},
        {"quest_sell_number", {"@@1"}},
        {"quest_produce_number", {"@@1"}},
        {"quest_assemble_number8_new", {"@@1", "@@2", "@@3"}},
        {"quest_assemble_number10", {"@@1", "@@2", "@@3", "@@4"}},
        {"scanner_tested", {}},
        {"set_carseats", {}},
        {"make_carseats", {"@@1"}},
        {"produce_dashboards", {"@@1"}},
        {"quest_earn_money", {"@@1"}},
        {"quest_type3", {"@@1", "@@2"}},
        {"quest_type4", {"@@1", "@@2"}},
        {"quest_type5", {"@@1"}},
        {"quest_type6", {"@@1"}},
        {"quest_type7", {"@@1"}},
        {"quest_type8", {"@@1"}},
        {"quest_type9", {"@@1", "@@2"}},
        {"quest_type10", {"@@1"}},
        {"quest_type11", {}},
        {"quest_type12", {"@@1"}},
        {"quest_type13", {"@@1"}},
        // quest windows
        {"quests", {}},
        {"collect", {}},
        {"reward_x3", {}},
        {"quest_start", {}},
        {"cancel", {}},
        {"quest_reward", {}},
        {"quest_main", {}},
        {"quest_extra", {}},
        {"quests_all_completed", {}},
        {"quests_all_completed_text", {}},
        {"quest_complete_previous", {}},
        {"quest_complete_another", {}},
        {"quest_line_body", {}},
        {"quest_line_suspension", {}},
        {"quest_line_engine", {}},
        // statistics, newspapers, challenges, bonuses
        {"bonuses_title", {"@@1"}},
        {"player_name", {}},
        {"year", {}},
        {"years2-4", {}},
        {"years", {}},
        {"welcome_back_text", {"@@1"}},
        {"minutes", {}},
        {"bonus_available", {}},
        {"manager_ready_push", {}},
        // tutorial, breakdowns, notifications
        {"step", {}},
        {"encyclopedia_tutorial_hint", {}},
        {"parts_limit", {"@@1"}},
        {"wrong_enter", {}},
        {"push_title", {}},
        {"push_reminder_text", {}},
    };
    const auto generic = genericByKey();
    for (const auto& [key, needed] : keys) {
        auto it = generic.find(key);
        if (it == generic.end()) {
            ADD_FAILURE() << "no Generic row with key '" << key << "'";
            continue;
        }
        const auto have = placeholders(it->second);
        for (const auto& p : needed)
            EXPECT_TRUE(std::count(have.begin(), have.end(), p)) << key << " lacks " << p;
    }

    // Tutorial pages 1 to 6, 12 and 13 open in play, with their counter; the encyclopedia's fixed
    // texts.
    std::vector<std::string> more{"step"};
    for (int page : {1, 2, 3, 4, 5, 6, 12, 13})
        more.push_back("Help_text_" + std::to_string(page));
    for (const char* k :
         {"title", "goal", "goal_title", "goal_description", "production_line", "workshops", "expand",
          "collapse", "faq", "all_workshops", "dashboard_installing_title", "dashboard_workshop_title",
          "input", "output", "part_metalbrick", "part_stage_10_car_1"})
        more.push_back(std::string("encyclopedia_") + k);
    for (int n = 1; n <= 6; ++n) {
        more.push_back("encyclopedia_faq_question_" + std::to_string(n));
        more.push_back("encyclopedia_faq_answer_" + std::to_string(n));
    }
    // The part each catalogue row produces.
    for (const char* part : {"Stage_1", "Stage_2_car_1", "Stage_3_car_1", "Stage_4_car_1", "Engine2",
                             "stage_6_1", "Chassis_1", "ChassisWheelsMotor1", "Stage_9_car_1", "Seat",
                             "Stage_90_car_3", "Console", "stage91-car_2", "Stage_10_car_1", "ScannedCar"})
        more.push_back("encyclopedia_part_" + lower(part));
    for (const auto& key : more)
        EXPECT_TRUE(generic.count(key)) << "no Generic row with key '" << key << "'";
}

// Keys the game builds from design rows: one per motor, suspension, body, map type, workshop and
// distinct workshop input.
TEST_F(L10nContent, EveryKeyBuiltFromDesignRowsExists) {
    const auto generic = genericByKey();
    std::vector<std::pair<std::string, std::string>> keys; // key, where it comes from
    for (const auto& id : designTexts("SELECT id FROM Car_Motor"))
        keys.emplace_back("quest10_engine" + id, "Car_Motor " + id);
    for (const auto& id : designTexts("SELECT id FROM Car_suspension"))
        keys.emplace_back("quest10_suspension" + id, "Car_suspension " + id);
    for (const auto& car : designTexts("SELECT DISTINCT car FROM Quest_New WHERE type = 2 AND stage = 91"))
        keys.emplace_back("quest_assemble_number91_" + car, "Quest_New stage 91, car " + car);
    for (const auto& id : designTexts("SELECT id FROM car_body"))
        keys.emplace_back("quest_assemble_number91_" + id, "car_body " + id);
    for (const auto& type : designTexts("SELECT DISTINCT type FROM Quest_Maps"))
        keys.emplace_back("challenge_desc_" + type, "Quest_Maps type " + type);
    for (const auto& id : designTexts("SELECT id FROM Workshops"))
        keys.emplace_back("encyclopedia_workshop_" + id, "Workshops " + id);
    for (const char* column : {"incoming_1", "incoming_2", "incoming_3"})
        for (const auto& part : designTexts(std::string("SELECT DISTINCT ") + column +
                                            " FROM Workshops WHERE " + column + " IS NOT NULL")) {
            if (LocalizationManager::isBlank(part) || part == "0") continue;
            keys.emplace_back("encyclopedia_part_" + lower(part),
                              std::string("Workshops.") + column + " " + part);
        }
    ASSERT_FALSE(keys.empty());
    for (const auto& [key, from] : keys)
        EXPECT_TRUE(generic.count(key)) << "no Generic row with key '" << key << "' (for " << from << ")";

    // The challenge descriptions name what their map type is about.
    const std::map<std::string, std::vector<std::string>> byType{
        {"1", {"@@COINS@@", "@@YEAR@@"}},
        {"2", {"@@NUMBER@@", "@@PART@@", "@@YEAR@@"}},
        {"3", {"@@COINS@@", "@@YEAR@@"}},
        {"4", {"@@NUMBER@@", "@@PART@@", "@@YEAR@@"}},
        {"5", {"@@YEAR@@"}}};
    for (const auto& [type, needed] : byType) {
        auto it = generic.find("challenge_desc_" + type);
        if (it == generic.end()) continue;
        const auto have = placeholders(it->second);
        for (const auto& p : needed)
            EXPECT_TRUE(std::count(have.begin(), have.end(), p))
                << "challenge_desc_" << type << " lacks " << p;
    }
}

// Every key the game's code looks up by a literal string: GetText("..."), the HUD's textOr("...", ...),
// localized("...") and the text components' keys; a key the code builds at run time is checked above.
TEST_F(L10nContent, EveryLiteralKeyInTheCodeExists) {
    const auto generic = genericByKey();
    int found = 0;
    for (const char* folder : {"game", "app"}) {
        const fs::path root = fs::path(CF_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (const std::string name : {"GetText", "GetTextWithEnglishFallback", "textOr", "localized",
                                           "genericTextID", "GenericKey"})
                for (size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
                    const auto key = literalKeyAt(source, at, name.size());
                    if (!key) continue;
                    ++found;
                    EXPECT_TRUE(generic.count(*key))
                        << "no Generic row with key '" << *key << "' ("
                        << fs::relative(entry.path(), CF_SOURCE_DIR).string() << ")";
                }
        }
    }
    EXPECT_GT(found, 10); // the scan sees the HUD's labels at least
}

// The encyclopedia's catalogue draws every workshop row with its build-menu icon.
TEST_F(L10nContent, EveryWorkshopRowHasItsCatalogueIcon) {
    const auto pics = designTexts("SELECT pic FROM Workshops");
    ASSERT_FALSE(pics.empty());
    for (const auto& pic : pics)
        EXPECT_TRUE(
            fs::is_regular_file(fs::path(CF_DATA_OUT) / "sprites/WorkShops/Construction" / (pic + ".svg")))
            << pic;
}

TEST_F(L10nContent, RatingAnswersRunFromOne) {
    const auto& answers = tables()["RateGameAnswers"];
    ASSERT_GE(answers.size(), 4u); // answer 4 opens the free-text box
    int expected = 1;
    for (const auto& [id, cells] : answers)
        EXPECT_EQ(id, expected++);
}

} // namespace
