/*
 * Checks how the localization manager picks a language, looks texts up and feeds them to text
 * components, using a small database written to a temporary folder. A writable DataManager fills
 * the file, a read-only one is handed to the manager, and pickLanguage() then fixes the language
 * from the device locale, the substitutions, the supported list and the default. Lookups work
 * after that step, by key or by table and id, with an optional English fallback. The component
 * tests reach the manager through the Global object. The device locale is process-wide state, so
 * guards or TearDown clear it after use, and it has to be set before the language is picked.
 */
#include "db_test_support.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/system_locale.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/localizator.hpp"
#include "game/core/simple_localization.hpp"
#include "game/core/ui_text_target.hpp"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

using L10nTypes::Car_Parts;
using L10nTypes::Generic;

// A row of table T with the given cells; a null value leaves the cell NULL.
template <class T>
std::shared_ptr<T> makeRow(int id, std::vector<std::pair<const char*, const char*>> cells) {
    // Cells are set by column name through the table's descriptor, so one helper serves every
    // table type used here. A column left out of the list keeps the value it has in a fresh row.
    auto row = std::make_shared<T>();
    row->id = id;
    for (const auto& [name, value] : cells) {
        const auto* column = T::descriptor().column(name);
        // A misspelt column stops the test at once instead of producing a row that lacks a text.
        if (!column) throw std::logic_error(std::string("no column ") + name);
        column->set(*row, value ? db::Value{std::string(value)} : db::Value{});
    }
    return row;
}

// Builds a small localization database at `file` through a writable DataManager.
void buildTestDatabase(const std::filesystem::path& file) {
    {
        // The inner scope destroys the writable manager before the journal mode is changed below.
        DataManagerSettings s;
        s.dataTypesNamespace = "L10nTypes";
        s.filePath = file;
        DataManager db(s);
        db.AddRowData(makeRow<Generic>(1, {{"key", "money"},
                                           {"English", "Money"},
                                           {"Russian", "Деньги"},
                                           {"Spanish", "Dinero"},
                                           {"Hungarian", "Pénz"}}));
        // Rows 2, 3 and 4 are three ways of having no Russian text: an empty string, a NULL cell
        // and white space. The fallback has to treat them alike, while a plain lookup of row 4
        // still returns its cell unchanged.
        db.AddRowData(
            makeRow<Generic>(2, {{"key", "empty_ru"}, {"English", "Only English"}, {"Russian", ""}}));
        db.AddRowData(makeRow<Generic>(3, {{"key", "null_ru"}, {"English", "Null in Russian"}}));
        // The bytes after the tab are non-ASCII white space in UTF-8, so a blank test that knows
        // just ASCII spaces would take this text for a real one.
        db.AddRowData(makeRow<Generic>(
            4,
            {{"key", "blank_ru"}, {"English", "Blank in Russian"}, {"Russian", " \t\xC2\xA0\xE3\x80\x80"}}));
        // Rows 5 and 6 share a key on purpose; a lookup has to give the one with the lower id.
        db.AddRowData(makeRow<Generic>(5, {{"key", "dup"}, {"English", "First"}, {"Russian", "Первый"}}));
        db.AddRowData(makeRow<Generic>(6, {{"key", "dup"}, {"English", "Second"}, {"Russian", "Второй"}}));
        // Holds a number and a null besides strings, to show how non-string elements are
        // converted.
        db.AddRowData(makeRow<Generic>(7, {{"key", "array"}, {"Russian", R"(["один", "два", 3, null])"}}));
        db.AddRowData(makeRow<Generic>(8, {{"key", "not_json"}, {"Russian", "[один"}}));
        // Has neither a Russian nor an English text, so even the fallback ends with an empty
        // string.
        db.AddRowData(makeRow<Generic>(9, {{"key", "no_english"}}));
        db.AddRowData(makeRow<Generic>(10, {{"key", "object"}, {"Russian", R"({"a": 1})"}}));
        // The empty string is a valid key with its own row, not a sign that no key was given.
        db.AddRowData(
            makeRow<Generic>(11, {{"key", ""}, {"English", "Empty key"}, {"Russian", "Пустой ключ"}}));
        db.AddRowData(makeRow<Car_Parts>(1, {{"English", "Body"}, {"Russian", "Кузов"}}));
        db.AddRowData(makeRow<Car_Parts>(2, {{"English", "Engine"}}));
        db.AddRowData(makeRow<Car_Parts>(3, {}));
        db.commitTick();
    }
    // SQLite can leave write-ahead logging only when no other connection holds the file. With a
    // rollback journal the database is one plain file that can be opened read-only without side
    // files.
    execSql(file, "PRAGMA journal_mode=DELETE");
}

std::unique_ptr<DataManager> openReadOnly(const std::filesystem::path& file, bool caching) {
    DataManagerSettings s;
    s.dataTypesNamespace = "L10nTypes";
    s.isReadOnly = true;
    // With this off, a lookup that reaches the database sees changes made to the file, so a stale
    // answer must come from the manager's own cache.
    s.enableDataCaching = caching;
    s.filePath = file;
    return std::make_unique<DataManager>(s);
}

// Sets or clears the locale variables for one test and puts them back afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv(), which may invalidate the pointer from
            // getenv(). An empty optional records "not set", which differs from "set to an empty
            // string".
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(name);
        }
        // A locale override left in place would hide the variables these tests set.
        engine::setSystemLocaleOverride(std::nullopt);
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            // A variable that was set but empty holds a value here and is put back as empty; one
            // that did not exist is removed again.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // The name must be one of kNames, because the destructor restores just those.
    void set(const char* name, const char* value) { ::setenv(name, value, 1); }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved_;
};

// Scoped device locale. The destructor clears the override and does not bring back an earlier one,
// so two of these must not be nested.
struct DeviceLocale {
    explicit DeviceLocale(const char* posixName) {
        engine::setSystemLocaleOverride(engine::parseLocale(posixName));
    }
    ~DeviceLocale() { engine::setSystemLocaleOverride(std::nullopt); }
};

// Requires a LocalizationManagerException whose text equals `message` in full. An exception of
// another type is not caught here and leaves the macro, which fails the test as well. The do/while
// wrapper makes it one statement, usable in an unbraced if.
#define EXPECT_L10N_ERROR(statement, message)                                                                \
    do {                                                                                                     \
        try {                                                                                                \
            statement;                                                                                       \
            ADD_FAILURE() << "no exception, expected: " << (message);                                        \
        } catch (const LocalizationManagerException& e) {                                                    \
            EXPECT_EQ(std::string(e.what()), (message));                                                     \
        }                                                                                                    \
    } while (0)

// ---- language from the environment ----

TEST(SystemLanguage, MapsLangValuesOntoLanguages) {
    struct Case {
        const char* lang;
        Language expected;
    };
    // Encoding and modifier suffixes are ignored: "de_AT@euro" is German. The region matters for
    // Chinese, where CN, SG and a bare "zh" are simplified but TW and HK are traditional. Several
    // codes may share one language, such as nb and nn. A code without a language of its own gives
    // Unknown, while the neutral "C" and "POSIX" give English.
    const Case cases[] = {
        {"ru_RU.UTF-8", Language::Russian},
        {"pt_BR.UTF-8", Language::Portuguese},
        {"hu_HU", Language::Hungarian},
        {"en_US.UTF-8", Language::English},
        {"de_AT@euro", Language::German},
        {"zh_CN.UTF-8", Language::ChineseSimplified},
        {"zh_SG", Language::ChineseSimplified},
        {"zh", Language::ChineseSimplified},
        {"zh_TW.UTF-8", Language::ChineseTraditional},
        {"zh_HK", Language::ChineseTraditional},
        {"nb_NO.UTF-8", Language::Norwegian},
        {"nn_NO", Language::Norwegian},
        {"sr_RS@latin", Language::SerboCroatian},
        {"hr_HR", Language::SerboCroatian},
        {"iw_IL", Language::Hebrew},
        {"el_GR", Language::Greek},
        {"eu_ES", Language::Basque},
        {"hi_IN.UTF-8", Language::Hindi},
        {"sw_KE", Language::Unknown},
        {"C", Language::English},
        {"POSIX", Language::English},
        {"C.UTF-8", Language::English},
    };
    for (const auto& c : cases) {
        // Built anew in each round, so every case starts from cleared variables and a LANG value
        // does not reach the next one.
        LocaleEnvironment env;
        env.set("LANG", c.lang);
        EXPECT_EQ(systemLanguage(), c.expected) << c.lang;
    }
}

TEST(SystemLanguage, LcAllThenLcMessagesThenLangAndEnglishWithoutAny) {
    {
        LocaleEnvironment env;
        EXPECT_EQ(systemLanguage(), Language::English);
    }
    {
        LocaleEnvironment env;
        // The weaker variables stay set while stronger ones are added, so each answer shows
        // precedence: fr alone, then es from LC_MESSAGES, then de from LC_ALL, and es again once
        // LC_ALL is empty.
        env.set("LANG", "fr_FR.UTF-8");
        env.set("LC_MESSAGES", "es_ES.UTF-8");
        EXPECT_EQ(systemLanguage(), Language::Spanish);
        env.set("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(systemLanguage(), Language::German);
        env.set("LC_ALL", ""); // an empty variable is skipped
        EXPECT_EQ(systemLanguage(), Language::Spanish);
    }
}

TEST(LanguageNames, AreTheTextColumnsAndHindiHasNone) {
    EXPECT_EQ(languageName(Language::Hungarian), "Hungarian");
    EXPECT_EQ(languageName(Language::Unknown), "Unknown");
    // Values outside the enum are written as decimal numbers, which lets error messages name them.
    EXPECT_EQ(languageName(static_cast<Language>(77)), "77");
    EXPECT_EQ(languageName(static_cast<Language>(-1)), "-1");
    // Checks the flag against the real columns of Generic. In 0..43 the value 42 is the one
    // without a column; 44, tested below, is past the range.
    for (int value = 0; value <= 43; ++value) {
        const auto language = static_cast<Language>(value);
        EXPECT_EQ(languageHasColumn(language), value != 42) << value;
        if (value != 42) {
            EXPECT_NE(Generic::descriptor().column(languageName(language)), nullptr) << value;
        }
    }
    EXPECT_FALSE(languageHasColumn(static_cast<Language>(44)));
}

// ---- the manager ----

class LocalizationTest : public TempFolderTest {
protected:
    // Each test gets a freshly built file, so tests are free to rewrite its rows with SQL. The
    // base class runs first because the path is made from its folder.
    void SetUp() override {
        TempFolderTest::SetUp();
        file = dir / "l10n.bytes";
        buildTestDatabase(file);
    }
    void TearDown() override {
        // makeManager() sets the override without a guard and leaves it in force for the rest of
        // the test, so it is cleared here.
        engine::setSystemLocaleOverride(std::nullopt);
        TempFolderTest::TearDown();
    }

    // A manager on its own object, with the given device locale, not started yet.
    LocalizationManager& makeManager(const char* deviceLocale, bool caching = true) {
        engine::setSystemLocaleOverride(engine::parseLocale(deviceLocale));
        auto& object = world.createObject("L10n");
        auto& manager = object.addComponent<LocalizationManager>();
        // A test may replace this list after the call, as long as it does so before
        // pickLanguage(), which is not called here.
        manager.supportedLanguages = {Language::English, Language::Russian};
        manager.useDatabase(openReadOnly(file, caching));
        return manager;
    }
    LocalizationManager& russian(bool caching = true) {
        auto& manager = makeManager("ru_RU.UTF-8", caching);
        // Picks directly, so tests can look texts up without running a frame.
        manager.pickLanguage();
        return manager;
    }

    std::filesystem::path file;
    engine::World world;
};

TEST_F(LocalizationTest, PicksTheLanguageOnTheFirstFrame) {
    auto& manager = makeManager("ru_RU.UTF-8");
    EXPECT_FALSE(manager.started());
    // Before the pick there is no column to read, so a lookup throws instead of guessing a
    // language.
    EXPECT_L10N_ERROR(manager.GetText("money"),
                      "No localization language picked yet: the manager has not started");
    // The first frame starts the manager, and starting it picks the language.
    world.tick();
    EXPECT_TRUE(manager.started());
    EXPECT_EQ(manager.lang(), Language::Russian);
    EXPECT_EQ(manager.getSyslang(), Language::Russian);
    EXPECT_EQ(manager.getSystemLanguageName(), "Russian");
    EXPECT_EQ(manager.getLocalizationLanguage(), "Russian");
    EXPECT_EQ(manager.GetText("money"), "Деньги");
}

TEST_F(LocalizationTest, LanguageChoice) {
    using L = Language;
    struct Case {
        const char* what;
        const char* device;
        bool useDefault;
        L defaultLanguage;
        std::vector<L> supported;
        std::vector<LangSubstitute> substitutes;
        L expected;
        const char* column;
        const char* culture; // of month names and upper-casing
    };
    // The rules in order: useDefaultLanguage takes the default at once; otherwise the first
    // substitute for the device language replaces it, and the result is kept if it is listed as
    // supported and has a column; failing that the default is used, listed or not. Example: pt_BR
    // becomes Spanish, which {English} lacks, so the default Russian is taken. The culture keeps
    // the device's region when the device's own language is picked ("ru-RU") and is a bare code
    // otherwise ("es").
    const std::vector<Case> cases = {
        {"substitution to a supported language",
         "pt_PT",
         false,
         L::English,
         {L::English, L::Spanish},
         {{"pt to es", L::Portuguese, L::Spanish}},
         L::Spanish,
         "Spanish",
         "es"},
        {"useDefaultLanguage ignores a supported device language",
         "ru_RU",
         true,
         L::English,
         {L::English, L::Russian},
         {},
         L::English,
         "English",
         "en"},
        {"unsupported device language, default not listed",
         "de_DE",
         false,
         L::English,
         {L::Russian},
         {},
         L::English,
         "English",
         "en"},
        {"configured default not listed",
         "de_DE",
         false,
         L::Spanish,
         {L::Russian},
         {},
         L::Spanish,
         "Spanish",
         "es"},
        {"substitution to an unsupported language",
         "pt_BR",
         false,
         L::Russian,
         {L::English},
         {{"pt to es", L::Portuguese, L::Spanish}},
         L::Russian,
         "Russian",
         "ru"},
        {"Hungarian",
         "hu_HU",
         false,
         L::English,
         {L::English, L::Hungarian},
         {},
         L::Hungarian,
         "Hungarian",
         "hu-HU"},
        {"supported Hindi has no column",
         "hi_IN",
         false,
         L::English,
         {L::English, L::Hindi},
         {},
         L::English,
         "English",
         "en"},
        {"Hindi substituted",
         "hi_IN",
         false,
         L::Russian,
         {L::English, L::Russian},
         {{"hi to en", L::Hindi, L::English}},
         L::English,
         "English",
         "en"},
        {"empty supported list", "ru_RU", false, L::English, {}, {}, L::English, "English", "en"},
        {"first matching substitution wins",
         "pt_BR",
         false,
         L::English,
         {L::English, L::Spanish, L::Russian},
         {{"other", L::German, L::Russian},
          {"pt to es", L::Portuguese, L::Spanish},
          {"pt to ru", L::Portuguese, L::Russian}},
         L::Spanish,
         "Spanish",
         "es"},
        {"substitution of another language is ignored",
         "ru_RU",
         false,
         L::English,
         {L::English, L::Russian},
         {{"de to en", L::German, L::English}},
         L::Russian,
         "Russian",
         "ru-RU"},
        {"unknown device language",
         "sw_KE",
         false,
         L::English,
         {L::English, L::Unknown},
         {},
         L::Unknown,
         "Unknown",
         "sw-KE"},
    };
    for (const auto& c : cases) {
        // Lives for one round, so its destructor clears this locale before the next case sets its
        // own.
        DeviceLocale device(c.device);
        auto& object = world.createObject(c.what);
        auto& manager = object.addComponent<LocalizationManager>();
        manager.useDefaultLanguage = c.useDefault;
        manager.defaultLanguage = c.defaultLanguage;
        manager.supportedLanguages = c.supported;
        manager.invalidLanguages = c.substitutes;
        // All choices must be in place before this call, since a later one changes nothing. No
        // database is attached: choosing a language does not read one.
        manager.pickLanguage();
        EXPECT_EQ(manager.lang(), c.expected) << c.what;
        EXPECT_EQ(manager.LanguageColumn(), c.column) << c.what;
        EXPECT_EQ(manager.getLocalizationLanguage(), c.column) << c.what;
        EXPECT_EQ(manager.cultureName(), c.culture) << c.what;
    }
}

TEST_F(LocalizationTest, TheLanguageIsPickedOnce) {
    auto& manager = russian();
    engine::setSystemLocaleOverride(engine::parseLocale("en_US"));
    // Neither a second call nor the start on the first frame may pick again, though the device is
    // English by now and English is supported.
    manager.pickLanguage();
    world.tick();
    EXPECT_EQ(manager.lang(), Language::Russian);
}

TEST_F(LocalizationTest, LooksTextsUpByKeyAndByTableAndId) {
    auto& manager = russian();
    EXPECT_EQ(manager.GetText("money"), "Деньги");
    EXPECT_EQ(manager.GetText(std::string()), "Пустой ключ");
    // An id without a table type refers to Generic, where row 1 is "money".
    EXPECT_EQ(manager.GetText(1), "Деньги");
    EXPECT_EQ(manager.GetText<Generic>(2), "");
    EXPECT_EQ(manager.GetText<Car_Parts>(1), "Кузов");
    EXPECT_EQ(manager.GetText<Car_Parts>(2), ""); // a NULL cell is the empty text
    bool exists = false;
    EXPECT_EQ(manager.GetText<Car_Parts>(1, exists), "Кузов");
    EXPECT_TRUE(exists);
    // The counts follow from buildTestDatabase(): 11 Generic rows and 3 Car_Parts rows. Adding a
    // row there means changing them here.
    EXPECT_EQ(manager.GetRowsNumber<Generic>(), 11);
    EXPECT_EQ(manager.GetRowsNumber<Car_Parts>(), 3);
    // A table that was given no rows counts as 0 and raises no error.
    EXPECT_EQ(manager.GetRowsNumber<L10nTypes::About>(), 0);
}

TEST_F(LocalizationTest, HungarianUsesItsColumn) {
    auto& manager = makeManager("hu_HU.UTF-8");
    // Works because makeManager() has not picked yet; with its own list, Hungarian would be
    // unsupported and the default would win.
    manager.supportedLanguages = {Language::Hungarian};
    manager.pickLanguage();
    EXPECT_EQ(manager.GetText("money"), "Pénz");
}

TEST_F(LocalizationTest, DuplicateKeyGivesTheFirstRow) {
    auto& manager = russian();
    EXPECT_EQ(manager.GetText("dup"), "Первый");
    // The fallback path must settle on the same row, id 5, and not on a different one of the two.
    EXPECT_EQ(manager.GetTextWithEnglishFallback("dup"), "Первый");
}

TEST_F(LocalizationTest, MissingKeyAndMissingRow) {
    auto& manager = russian();
    EXPECT_L10N_ERROR(manager.GetText("nope"), "No Generic row with key 'nope'!");
    EXPECT_L10N_ERROR(manager.GetTextWithEnglishFallback("nope"), "No Generic row with key 'nope'!");
    EXPECT_L10N_ERROR(manager.GetText("Money"), "No Generic row with key 'Money'!"); // keys match exactly
    // A missing row is the database layer's error, also for the flag form.
    EXPECT_THROW_MESSAGE(manager.GetText<Car_Parts>(99), "No row with ID 99 in table Car_Parts");
    EXPECT_THROW_MESSAGE(manager.GetTextWithEnglishFallback<Car_Parts>(99),
                         "No row with ID 99 in table Car_Parts");
    bool exists = true;
    EXPECT_THROW(manager.GetText<Car_Parts>(99, exists), DataManagerException);
    EXPECT_THROW_MESSAGE(manager.GetText(99), "No row with ID 99 in table Generic");
}

TEST_F(LocalizationTest, EnglishFallbackForEmptyNullAndBlankTexts) {
    auto& manager = russian();
    struct Case {
        const char* key;
        const char* english;
    };
    for (const Case& c : {Case{"empty_ru", "Only English"}, Case{"null_ru", "Null in Russian"},
                          Case{"blank_ru", "Blank in Russian"}, Case{"no_english", ""}}) {
        // The second round repeats the calls after the first has had the chance to fill the
        // manager's cache. GetText() must still be blank then, which shows that the English
        // fallback was not stored as the Russian text.
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(LocalizationManager::isBlank(manager.GetText(c.key))) << c.key;
            EXPECT_EQ(manager.GetTextWithEnglishFallback(c.key), c.english) << c.key;
        }
    }
    EXPECT_EQ(manager.GetText("blank_ru"), " \t\xC2\xA0\xE3\x80\x80"); // the cell as it is
    EXPECT_EQ(manager.GetTextWithEnglishFallback("money"), "Деньги");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(manager.GetText<Car_Parts>(2), "");
        EXPECT_EQ(manager.GetTextWithEnglishFallback<Car_Parts>(2), "Engine");
    }
    EXPECT_EQ(manager.GetTextWithEnglishFallback<Car_Parts>(1), "Кузов");
    // Row 3 has no text in either language, so the fallback gives an empty string and does not
    // throw.
    EXPECT_EQ(manager.GetTextWithEnglishFallback<Car_Parts>(3), "");
}

TEST_F(LocalizationTest, LanguageWithoutAColumnFailsEveryLookup) {
    struct Case {
        Language language;
        const char* name;
    };
    // Hindi is a proper enum value without a column and 77 is no enum value at all; both have to
    // fail the same way, with the name taken from languageName().
    for (const Case& c : {Case{Language::Hindi, "Hindi"}, Case{static_cast<Language>(77), "77"}}) {
        auto& manager = makeManager("ru_RU");
        manager.useDefaultLanguage = true; // the default itself is never checked
        manager.defaultLanguage = c.language;
        manager.pickLanguage();
        // Stops the test if another language was picked, since every message below contains this
        // one's name.
        ASSERT_EQ(manager.lang(), c.language);
        const std::string name = c.name;
        EXPECT_L10N_ERROR(manager.GetText("money"), "No localization for " + name + " in Generic!");
        EXPECT_L10N_ERROR(manager.GetTextWithEnglishFallback("money"),
                          "No localization for " + name + " in Generic!");
        EXPECT_L10N_ERROR(manager.GetText<Car_Parts>(1), "No localization for " + name + " in Car_Parts!");
        EXPECT_L10N_ERROR(manager.GetText(1), "No localization for " + name + " in Generic!");
        // The row is looked for before the column.
        EXPECT_L10N_ERROR(manager.GetText("nope"), "No Generic row with key 'nope'!");
        // Starts as true so that the false below must have been written by the call. Row 1 does
        // exist: the flag tells whether the language has a column, and with it the missing column
        // gives an empty text instead of an exception.
        bool exists = true;
        EXPECT_EQ(manager.GetText<Car_Parts>(1, exists), "");
        EXPECT_FALSE(exists);
    }
}

TEST_F(LocalizationTest, ArrayForms) {
    auto& manager = russian();
    // The number 3 becomes "3" and null becomes an empty string, so the array keeps its length and
    // positions.
    const std::vector<std::string> expected{"один", "два", "3", ""};
    EXPECT_EQ(manager.GetText("array", true), expected);
    EXPECT_EQ(manager.GetText(7, true), expected);
    // Broken JSON, a NULL cell and valid JSON that is not an array share one message. A missing
    // key keeps its own error, as the last check shows.
    EXPECT_L10N_ERROR(manager.GetText("not_json", true), "Failed to generate an array of strings.");
    EXPECT_L10N_ERROR(manager.GetText("null_ru", true), "Failed to generate an array of strings.");
    EXPECT_L10N_ERROR(manager.GetText("object", true), "Failed to generate an array of strings.");
    EXPECT_L10N_ERROR(manager.GetText("nope", true), "No Generic row with key 'nope'!");
}

// The file changes behind the manager's back; what it already read must not.
TEST_F(LocalizationTest, EachKeyAndRowReachesTheDatabaseOnce) {
    // Without row caching in DataManager, an old text after the updates can come only from the
    // manager's caches.
    auto& manager = russian(/*caching=*/false);
    EXPECT_EQ(manager.GetText("money"), "Деньги");
    EXPECT_EQ(manager.GetText<Car_Parts>(1), "Кузов");
    EXPECT_EQ(manager.GetText("empty_ru"), "");
    EXPECT_EQ(manager.GetText<Car_Parts>(2), "");
    // Ids 1 and 2 have been read by key, so their old texts must survive. Id 5 is the first "dup"
    // row, not read yet, and shows that the update did reach the file.
    execSql(file, "UPDATE Generic SET Russian = 'changed' WHERE id IN (1, 2, 5)");
    execSql(file, "UPDATE Car_Parts SET Russian = 'changed' WHERE id IN (1, 2)");

    EXPECT_EQ(manager.GetText("money"), "Деньги");
    EXPECT_EQ(manager.GetText("empty_ru"), ""); // an empty text is cached like any other
    EXPECT_EQ(manager.GetText<Car_Parts>(1), "Кузов");
    EXPECT_EQ(manager.GetText<Car_Parts>(2), "");
    // The key and id caches are separate: row 1 by id is read now.
    EXPECT_EQ(manager.GetText(1), "changed");
    EXPECT_EQ(manager.GetText("dup"), "changed"); // not looked up before
}

TEST_F(LocalizationTest, FallbacksAndMissesAreNotCached) {
    auto& manager = russian(/*caching=*/false);
    EXPECT_EQ(manager.GetTextWithEnglishFallback("empty_ru"), "Only English");
    EXPECT_EQ(manager.GetTextWithEnglishFallback<Car_Parts>(2), "Engine");
    // The Russian texts stay empty; changing the English ones shows that the fallback is read
    // again on each call.
    execSql(file, "UPDATE Generic SET English = 'New English' WHERE id = 2");
    execSql(file, "UPDATE Car_Parts SET English = 'New Engine' WHERE id = 2");
    EXPECT_EQ(manager.GetTextWithEnglishFallback("empty_ru"), "New English");
    EXPECT_EQ(manager.GetTextWithEnglishFallback<Car_Parts>(2), "New Engine");

    // Both lookups fail first, once by id and once by key. After the inserts the same calls must
    // succeed, so a failure must not be remembered.
    EXPECT_THROW(manager.GetText<Car_Parts>(7), DataManagerException);
    EXPECT_L10N_ERROR(manager.GetText("late"), "No Generic row with key 'late'!");
    execSql(file, "INSERT INTO Car_Parts (id, Russian) VALUES (7, 'Колесо')");
    execSql(file, "INSERT INTO Generic (id, key, Russian) VALUES (20, 'late', 'Поздно')");
    EXPECT_EQ(manager.GetText<Car_Parts>(7), "Колесо");
    EXPECT_EQ(manager.GetText("late"), "Поздно");
}

TEST_F(LocalizationTest, WithoutADatabaseLookupsFailClearly) {
    engine::LogCapture log;
    DeviceLocale device("ru_RU");
    auto& manager = world.createObject("L10n").addComponent<LocalizationManager>();
    manager.supportedLanguages = {Language::Russian};
    // Picking a language works without a database: the lack of one is logged as an error here, and
    // the exception comes with the first lookup.
    manager.pickLanguage();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no localization database"));
    EXPECT_L10N_ERROR(manager.GetText("money"), "No localization database");
    EXPECT_L10N_ERROR(manager.GetText<Car_Parts>(1), "No localization database");
}

TEST(BuiltLocalization, OpensThroughTheGameSettings) {
    engine::Paths::setApplicationDataPathOverride(CF_DATA_OUT);
    // The override is needed just while the settings are built; they hold the full path
    // afterwards, so it can be reset before the checks.
    const auto settings = LocalizationManager::databaseSettings();
    engine::Paths::setApplicationDataPathOverride("");
    EXPECT_EQ(settings.filePath, std::filesystem::path(CF_DATA_OUT) / "l10n.bytes");
    EXPECT_TRUE(settings.isReadOnly);
    // Ends the test when the built file is absent, as nothing after this could give a useful
    // result.
    ASSERT_TRUE(std::filesystem::exists(settings.filePath));

    DeviceLocale device("ru_RU.UTF-8");
    engine::World world;
    auto& manager = world.createObject("L10n").addComponent<LocalizationManager>();
    manager.supportedLanguages = {Language::English, Language::Russian};
    // The database is attached before the first frame, which starts the manager and picks the
    // language.
    manager.openDatabase(settings);
    world.tick();
    EXPECT_EQ(manager.GetText("money"), "Деньги");
    EXPECT_EQ(manager.GetTextWithEnglishFallback("money"), "Деньги");
}

TEST(AppLocalization, AndroidDisplayNameFallsBackToTheDisplayName) {
    AppLocalization::LocalizedName name{"ru", "Завод", "", ""};
    EXPECT_EQ(name.AndroidDisplayName(), "Завод");
    // Two spaces count as no name, so the display name is still used.
    name.androidDisplayName = "  ";
    EXPECT_EQ(name.AndroidDisplayName(), "Завод");
    name.androidDisplayName = "Завод!";
    EXPECT_EQ(name.AndroidDisplayName(), "Завод!");
}

// ---- text components ----

class FakeText : public UITextTarget {
public:
    void setText(std::string value) override {
        text = std::move(value);
        ++writes;
    }
    // A known starting text, so that a component which leaves the label alone can be told from one
    // that writes an empty string.
    std::string text = "old";
    // Shows whether setText() was called at all, even if it were to write the same text again.
    int writes = 0;
};

class TextComponentsTest : public LocalizationTest {
protected:
    void SetUp() override {
        LocalizationTest::SetUp();
        auto& object = world.createObject("Globals");
        global = &object.addComponent<Global>();
        // The language is already picked when this returns, so the components can look their texts
        // up in the first frame of a test.
        manager = &russian();
        // Components find the manager through this field; tests replace it or set it to null to
        // change what they see.
        global->L10n = manager;
    }

    // Returns a label without any localizing component; the test adds one and sets its key before
    // the first tick, when the text is written.
    FakeText& label(const std::string& name) {
        auto& object = world.createObject(name);
        return object.addComponent<FakeText>();
    }

    Global* global = nullptr;
    LocalizationManager* manager = nullptr;
};

TEST_F(TextComponentsTest, LocalizatorSetsTheTextOfItsKey) {
    auto& text = label("Money Label");
    text.gameObject().addComponent<Localizator>().genericTextID = "money";
    world.tick();
    EXPECT_EQ(text.text, "Деньги");
}

TEST_F(TextComponentsTest, LocalizatorWarnsOnceAndKeepsTheTextForAMissingKey) {
    engine::LogCapture log;
    auto& text = label("Broken Label");
    text.gameObject().addComponent<Localizator>().genericTextID = "nope";
    world.tick();
    // A second frame shows that the lookup is not retried and the warning is not repeated.
    world.tick();
    EXPECT_EQ(text.text, "old");
    EXPECT_EQ(text.writes, 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Broken Label"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "'nope'"));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST_F(TextComponentsTest, LocalizatorDoesNothingWithoutKeyTextOrManager) {
    engine::LogCapture log;
    auto& unset = label("Unset");
    // The key is left unset, which is not the same as the empty key below: this label is not
    // written to.
    unset.gameObject().addComponent<Localizator>();
    // An empty key is a key like any other.
    auto& empty = label("Empty");
    empty.gameObject().addComponent<Localizator>().genericTextID = "";
    // The key does not exist, yet no warning is expected: without a text to fill, the bad key goes
    // unreported.
    world.createObject("No Text").addComponent<Localizator>().genericTextID = "nope";
    world.tick();
    EXPECT_EQ(unset.writes, 0);
    EXPECT_EQ(empty.text, "Пустой ключ");
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);

    // With no manager in Global the component leaves its label untouched and logs no error.
    global->L10n = nullptr;
    auto& orphan = label("Orphan");
    orphan.gameObject().addComponent<Localizator>().genericTextID = "money";
    world.tick();
    EXPECT_EQ(orphan.writes, 0);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST_F(TextComponentsTest, SimpleLocalizationWrapsAndUpperCasesTheWholeText) {
    auto& plain = label("Plain");
    auto& p = plain.gameObject().addComponent<SimpleLocalization>();
    p.GenericKey = "money";
    p.prefix = "+a ";
    p.postfix = " b%";
    auto& caps = label("Caps");
    auto& c = caps.gameObject().addComponent<SimpleLocalization>();
    c.GenericKey = "money";
    c.prefix = "+a ";
    c.postfix = " b%";
    c.doCaps = true;
    world.tick();
    EXPECT_EQ(plain.text, "+a Деньги b%");
    // Upper-casing comes after joining, so the prefix and postfix change too: "+a " turns into "+A
    // ".
    EXPECT_EQ(caps.text, "+A ДЕНЬГИ B%");
}

TEST_F(TextComponentsTest, UpperCasingFollowsThePickedLanguageNotTheDevice) {
    // Turkish is not offered, so the texts are English and so is their capital I.
    auto& english = makeManager("tr_TR.UTF-8");
    english.pickLanguage();
    global->L10n = &english;
    auto& caps = label("Caps");
    auto& c = caps.gameObject().addComponent<SimpleLocalization>();
    c.GenericKey = "empty_ru";
    c.doCaps = true;
    world.tick();
    EXPECT_EQ(caps.text, "ONLY ENGLISH");
}

TEST_F(TextComponentsTest, SimpleLocalizationLeavesLookupErrorsToTheCaller) {
    engine::LogCapture log;
    auto& text = label("Broken");
    text.gameObject().addComponent<SimpleLocalization>().GenericKey = "nope";
    auto& empty = label("No Key");
    empty.gameObject().addComponent<SimpleLocalization>();
    world.tick();
    EXPECT_EQ(text.text, "old");
    // A component without a key writes nothing, whereas the wrong key next to it throws out of its
    // hook.
    EXPECT_EQ(empty.writes, 0);
    // The frame loop logs what the hook threw.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "No Generic row with key 'nope'!"));
}

TEST_F(TextComponentsTest, TheTotalRateIsWrittenInTheFormatOfTheGamesLanguage) {
    // The fixture's manager is Russian, hence the decimal comma.
    EXPECT_EQ(formatInGameCulture(8.57), "8,57");
    // A device language the game does not offer: the texts, and so the figure, are English.
    auto& english = makeManager("de_DE.UTF-8");
    english.pickLanguage();
    // The format follows whichever manager Global holds at the time of the call. German would also
    // use a comma, so the point below proves that the device locale is not used.
    global->L10n = &english;
    EXPECT_EQ(formatInGameCulture(8.57), "8.57");
}

TEST(NumberFormat, TheCulturesDecimalSignWithoutGroupingOrTrailingZeros) {
    struct Case {
        double value;
        const char* culture;
        const char* text;
    };
    // An empty or unknown culture falls back to the decimal point. By default two decimals are
    // kept: -0.001 rounds to zero, and then its minus sign is dropped along with the trailing
    // zeros. NaN is written as "0" too.
    const Case cases[] = {
        {8.57, "en", "8.57"},  {8.57, "ru-RU", "8,57"},       {150, "ru", "150"},
        {2.5, "de-DE", "2,5"}, {1234.5, "ru", "1234,5"}, // no group separator
        {0.1, "", "0.1"},      {8.5, "not a culture", "8.5"}, {-3.25, "fr", "-3,25"},
        {-0.001, "en", "0"},   {std::nan(""), "en", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.culture), c.text) << c.value << " in " << c.culture;
    // The third argument raises the number of decimals: 0.66666... is rounded to four places, not
    // cut off.
    EXPECT_EQ(formatNumber(2.0 / 3.0, "en", 4), "0.6667");
}

TEST(UpperCase, FollowsTheCulture) {
    EXPECT_EQ(toUpperForCulture("i", "tr-TR"), "\xC4\xB0"); // dotted capital I
    EXPECT_EQ(toUpperForCulture("i", "en-US"), "I");
    // The result can be longer than the input: "ß" turns into "SS", so upper-casing cannot be done
    // letter by letter in place.
    EXPECT_EQ(toUpperForCulture("straße", "de-DE"), "STRASSE");
    EXPECT_EQ(toUpperForCulture("ёлка", "ru-RU"), "ЁЛКА");
    // An unknown culture still gives ordinary upper-casing instead of an error.
    EXPECT_EQ(toUpperForCulture("abc", "not a culture"), "ABC");
    EXPECT_EQ(toUpperForCulture("", "en"), "");
}

} // namespace
