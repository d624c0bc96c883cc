#pragma once

#include "engine/platform/system_locale.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/vorn_behavior.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The device languages; the names are the text columns of the localization database, which has
// none for Hindi.
enum class Language : int {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Hindi = 42,
    Unknown = 43,
};

// The enumeration name of a language; a value outside the enumeration is named by its number.
std::string languageName(Language language);
// The language's BCP 47 tag ("ru", "zh-Hans"); empty for Unknown and values outside the enumeration.
std::string languageTag(Language language);
// Whether the localization database has a text column for the language.
bool languageHasColumn(Language language);
// Maps a locale's ISO 639 language (and, for Chinese, its script) onto the enumeration; a
// language the enumeration lacks gives Unknown.
Language languageFromLocale(const engine::SystemLocale& locale);
// The device's language, from LC_ALL, LC_MESSAGES or LANG.
Language systemLanguage();

// A figure in the number format of a culture (a BCP 47 tag): its decimal sign, no grouping, at most
// maxDecimals decimals and no trailing zeros, so 8.57 reads "8.57" in "en" and "8,57" in "ru". An
// empty or unknown culture writes ".". The figures of the game use ".", but for the workshop
// window's total rate, which is written in the game language's format: formatInGameCulture.
std::string formatNumber(double value, std::string_view culture, int maxDecimals = 2);
// formatNumber in LocalizationManager::currentCultureName().
std::string formatInGameCulture(double value, int maxDecimals = 2);

// Replaces one device language by another when the language is picked.
struct LangSubstitute {
    std::string name; // a label only
    Language invalidLanguage = Language::Afrikaans;
    Language validLanguage = Language::Afrikaans;
};

class LocalizationManagerException : public std::runtime_error {
public:
    LocalizationManagerException() : std::runtime_error("LocalizationManagerException") {}
    explicit LocalizationManagerException(const std::string& message) : std::runtime_error(message) {}
    LocalizationManagerException(const std::string& message, std::exception_ptr inner)
        : std::runtime_error(message), inner_(std::move(inner)) {}

    const std::exception_ptr& inner() const { return inner_; }

private:
    std::exception_ptr inner_;
};

// The texts of the game in the language picked once on the first frame. Texts of `Generic` are
// found by key, texts of every localization table by row id; both are cached for the process.
class LocalizationManager : public VornBehavior {
public:
    // Scene settings.
    Language defaultLanguage = Language::English;
    bool useDefaultLanguage = false;
    std::vector<Language> supportedLanguages;
    std::vector<LangSubstitute> invalidLanguages;

    // The localization database as the game opens it: read only and cached, beside the program.
    static DataManagerSettings databaseSettings();
    // Gives the manager its database; call before the first frame.
    void useDatabase(std::unique_ptr<DataManager> database);
    // Opens the database with the given settings (default: databaseSettings()).
    void openDatabase();
    void openDatabase(DataManagerSettings settings);
    DataManager* database() const { return dataManager.get(); }

    // Picks the language and makes the caches; the first-frame hook runs it once, and a second
    // call does nothing.
    void pickLanguage();
    bool started() const { return started_; }

    Language lang() const { return loclang; }
    Language getSyslang() const { return syslang; }
    const std::string& getSystemLanguageName() const { return systemLanguageName; }
    const std::string& getLocalizationLanguage() const { return localizationLanguage; }
    std::string LanguageColumn() const { return languageName(loclang); }
    // The culture the texts are shown in, for month names and upper-casing, picked with the
    // language: the device's own when the game shows the device's language (its region's forms
    // stay), else the picked language's.
    const std::string& cultureName() const { return culture; }
    // The culture of the game's manager once it has picked its language, else the device's.
    static std::string currentCultureName();

    std::string GetText(const std::string& rowTextKey);
    std::string GetTextWithEnglishFallback(const std::string& rowTextKey);
    std::string GetText(int rowTextID);

    template <class T> std::string GetText(int rowTextID) {
        static_assert(std::is_base_of_v<L10nTypes::LocalizedType, T>, "a localization row class");
        return textById(T::descriptor(), rowTextID, [this, rowTextID] {
            return std::static_pointer_cast<DataType>(requireDatabase().GetRowData<T>(rowTextID));
        });
    }
    template <class T> std::string GetText(int rowTextID, bool& isExist) {
        try {
            std::string text = GetText<T>(rowTextID);
            isExist = true;
            return text;
        } catch (const LocalizationManagerException&) {
            isExist = false;
            return {};
        }
    }
    template <class T> std::string GetTextWithEnglishFallback(int rowTextID) {
        std::string text = GetText<T>(rowTextID);
        if (!isBlank(text)) return text;
        return englishCell(T::descriptor(), *requireDatabase().GetRowData<T>(rowTextID));
    }

    // The text read as a JSON array of strings; asArray only tells these forms apart.
    std::vector<std::string> GetText(int rowTextID, bool asArray);
    std::vector<std::string> GetText(const std::string& rowTextKey, bool asArray);

    template <class T> int GetRowsNumber() {
        static_assert(std::is_base_of_v<L10nTypes::LocalizedType, T>, "a localization row class");
        return static_cast<int>(requireDatabase().GetTableData<T>().size());
    }

    // Empty, or white space only (Unicode White_Space).
    static bool isBlank(std::string_view text);

protected:
    void start() override;

private:
    using RowReader = std::function<std::shared_ptr<DataType>()>;

    DataManager& requireDatabase();
    void requireStarted() const;
    std::string textById(const db::RowDescriptor& table, int rowTextID, const RowReader& readRow);
    std::shared_ptr<L10nTypes::Generic> genericRow(const std::string& rowTextKey);
    std::string englishCell(const db::RowDescriptor& table, const DataType& row) const;
    static std::vector<std::string> parseArray(const std::string& text);

    std::string systemLanguageName;
    std::string localizationLanguage;
    std::string culture;
    Language syslang = Language::Afrikaans;
    Language loclang = Language::Afrikaans;
    std::unique_ptr<DataManager> dataManager;
    std::unordered_map<std::string, std::unordered_map<int, std::string>> localeText;
    std::unordered_map<std::string, std::string> genericKeyText;
    bool started_ = false;
};

// The application's display name per locale, for packaging; the game reads none of it.
struct AppLocalization {
    struct LocalizedName {
        std::string locale;
        std::string displayName;
        std::string androidDisplayName;
        std::string trackingUsageDescription;

        // androidDisplayName, or displayName when that is empty or white space.
        const std::string& AndroidDisplayName() const;
    };
    std::vector<LocalizedName> names;
};
