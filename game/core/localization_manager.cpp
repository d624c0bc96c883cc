/*
 * Chooses the game's language once at start and then serves texts from the localization database
 * in that language. The choice starts from the device language, passes through the substitutes and
 * the supported list, and fixes both the text column and the culture. Lookups by key or by row id
 * need that choice and a database, throw when either is missing, and keep each text they find in a
 * cache. The free functions turn languages into names, tags and back from a locale, and format
 * numbers with a culture's decimal separator.
 */
#include "game/core/localization_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/global.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <utility>

namespace {

// The name of each language (its text column) and its BCP 47 tag, which picks the culture of its
// dates and upper-casing; Unknown has no tag.
struct LanguageEntry {
    // Must equal the column name in the row descriptors, since lookups use it as such.
    const char* name;
    const char* tag;
};
// Indexed by the numeric value of Language, so an entry out of the enum's order would give one
// language the name and tag of another. The size is fixed: a missing entry would leave null
// pointers, from which no std::string may be built.
constexpr std::array<LanguageEntry, 44> kLanguages{{
    {"Afrikaans", "af"},
    {"Arabic", "ar"},
    {"Basque", "eu"},
    {"Belarusian", "be"},
    {"Bulgarian", "bg"},
    {"Catalan", "ca"},
    {"Chinese", "zh"},
    {"Czech", "cs"},
    {"Danish", "da"},
    {"Dutch", "nl"},
    {"English", "en"},
    {"Estonian", "et"},
    {"Faroese", "fo"},
    {"Finnish", "fi"},
    {"French", "fr"},
    {"German", "de"},
    {"Greek", "el"},
    {"Hebrew", "he"},
    {"Hungarian", "hu"},
    {"Icelandic", "is"},
    {"Indonesian", "id"},
    {"Italian", "it"},
    {"Japanese", "ja"},
    {"Korean", "ko"},
    {"Latvian", "lv"},
    {"Lithuanian", "lt"},
    {"Norwegian", "nb"},
    {"Polish", "pl"},
    {"Portuguese", "pt"},
    {"Romanian", "ro"},
    {"Russian", "ru"},
    {"SerboCroatian", "sr-Latn"},
    {"Slovak", "sk"},
    {"Slovenian", "sl"},
    {"Spanish", "es"},
    {"Swedish", "sv"},
    {"Thai", "th"},
    {"Turkish", "tr"},
    {"Ukrainian", "uk"},
    {"Vietnamese", "vi"},
    {"ChineseSimplified", "zh-Hans"},
    {"ChineseTraditional", "zh-Hant"},
    {"Hindi", "hi"},
    {"Unknown", ""},
}};

// ISO 639 codes of the device languages; Chinese goes by its script instead.
const std::unordered_map<std::string_view, Language>& isoCodes() {
    // The keys are views of string literals, which outlive the map. Several codes may share a
    // language: "no", "nb" and "nn" all give Norwegian.
    static const std::unordered_map<std::string_view, Language> codes{
        {"af", Language::Afrikaans},     {"ar", Language::Arabic},        {"eu", Language::Basque},
        {"be", Language::Belarusian},    {"bg", Language::Bulgarian},     {"ca", Language::Catalan},
        {"cs", Language::Czech},         {"da", Language::Danish},        {"nl", Language::Dutch},
        {"en", Language::English},       {"et", Language::Estonian},      {"fo", Language::Faroese},
        {"fi", Language::Finnish},       {"fr", Language::French},        {"de", Language::German},
        {"el", Language::Greek},         {"he", Language::Hebrew},        {"hu", Language::Hungarian},
        {"is", Language::Icelandic},     {"id", Language::Indonesian},    {"it", Language::Italian},
        {"ja", Language::Japanese},      {"ko", Language::Korean},        {"lv", Language::Latvian},
        {"lt", Language::Lithuanian},    {"no", Language::Norwegian},     {"nb", Language::Norwegian},
        {"nn", Language::Norwegian},     {"pl", Language::Polish},        {"pt", Language::Portuguese},
        {"ro", Language::Romanian},      {"ru", Language::Russian},       {"sh", Language::SerboCroatian},
        {"sr", Language::SerboCroatian}, {"hr", Language::SerboCroatian}, {"bs", Language::SerboCroatian},
        {"sk", Language::Slovak},        {"sl", Language::Slovenian},     {"es", Language::Spanish},
        {"sv", Language::Swedish},       {"th", Language::Thai},          {"tr", Language::Turkish},
        {"uk", Language::Ukrainian},     {"vi", Language::Vietnamese},    {"hi", Language::Hindi},
    };
    return codes;
}

std::string cellText(const db::Value& value) {
    // A string is returned as it is; another value goes through toText, and one without a text
    // form becomes an empty string.
    if (auto s = std::get_if<std::string>(&value)) return *s;
    return db::detail::toText(value).value_or(std::string());
}

} // namespace

std::string languageName(Language language) {
    const int value = static_cast<int>(language);
    // A value outside the table, such as 44, comes back as "44", which matches no text column.
    if (value < 0 || value >= static_cast<int>(kLanguages.size())) return std::to_string(value);
    return kLanguages[static_cast<size_t>(value)].name;
}

std::string languageTag(Language language) {
    const int value = static_cast<int>(language);
    // Out of range gives the same empty tag as Unknown, which formatNumber takes as "keep the
    // point".
    if (value < 0 || value >= static_cast<int>(kLanguages.size())) return {};
    return kLanguages[static_cast<size_t>(value)].tag;
}

bool languageHasColumn(Language language) {
    // Generic can answer for all row classes because they share the language columns. Hindi has a
    // name but no column, so it gives false.
    return L10nTypes::Generic::descriptor().column(languageName(language)) != nullptr;
}

Language languageFromLocale(const engine::SystemLocale& locale) {
    // Any script other than "Hant", an empty one included, counts as simplified.
    if (locale.language == "zh")
        return locale.script == "Hant" ? Language::ChineseTraditional : Language::ChineseSimplified;
    const auto& codes = isoCodes();
    auto it = codes.find(locale.language);
    return it == codes.end() ? Language::Unknown : it->second;
}

Language systemLanguage() {
    return languageFromLocale(engine::systemLocale());
}

std::string formatNumber(double value, std::string_view culture, int maxDecimals) {
    // Infinity and NaN have no digits to trim or localize.
    if (!std::isfinite(value)) return "0";
    // The number of decimals is held to 0 to 9, so -3 acts as 0. The output has a point whatever
    // the culture: 1234.5 with two decimals gives "1234.50", trimmed below to "1234.5".
    std::string out = fmt::format("{:.{}f}", value, std::clamp(maxDecimals, 0, 9));
    // Zeros are trimmed only after a point, so "100" keeps its own; "3.00" shrinks to "3." and
    // then to "3".
    if (const auto dot = out.find('.'); dot != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A small negative value can round to nothing: -0.001 with two decimals goes from "-0.00" to
    // "-0".
    if (out == "-0") out = "0";
    // Searched again because trimming may have removed the point. A whole number needs no culture,
    // as digits are not grouped.
    const auto dot = out.find('.');
    if (dot == std::string::npos || culture.empty()) return out;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(
        icu::StringPiece(culture.data(), static_cast<int32_t>(culture.size())), status);
    // A tag that ICU cannot read leaves the plain form with its point.
    if (U_FAILURE(status) || locale.isBogus()) return out;
    const icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) return out;
    std::string separator;
    symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(separator);
    // The separator may take several bytes in UTF-8, so the one-byte point is replaced by a
    // string: 1.5 becomes "1,5" for "de".
    if (!separator.empty()) out.replace(dot, 1, separator);
    return out;
}

std::string formatInGameCulture(double value, int maxDecimals) {
    return formatNumber(value, LocalizationManager::currentCultureName(), maxDecimals);
}

// ---- LocalizationManager ----

DataManagerSettings LocalizationManager::databaseSettings() {
    DataManagerSettings s;
    s.dataTypesNamespace = "L10nTypes";
    s.isReadOnly = true;
    s.enableDataCaching = true;
    s.filePath = std::filesystem::path(engine::Paths::applicationDataPath()) / "l10n.bytes";
    return s;
}

void LocalizationManager::useDatabase(std::unique_ptr<DataManager> database) {
    // Takes ownership and drops the former database. Texts already cached stay, so this belongs
    // before the first lookup.
    dataManager = std::move(database);
}

void LocalizationManager::openDatabase() {
    openDatabase(databaseSettings());
}

void LocalizationManager::openDatabase(DataManagerSettings settings) {
    dataManager = std::make_unique<DataManager>(std::move(settings));
}

void LocalizationManager::start() {
    pickLanguage();
}

void LocalizationManager::pickLanguage() {
    // Once started, a further call keeps the language and the caches.
    if (started_) return;
    localeText.clear();
    genericKeyText.clear();
    // Only logged, so that the language and culture still get picked; the lookups throw later, in
    // requireDatabase.
    if (!dataManager)
        engine::logError("LocalizationManager: no localization database; every text lookup will fail");

    syslang = systemLanguage();
    systemLanguageName = languageName(syslang);
    // The forced default skips both the substitutes and the supported check.
    if (useDefaultLanguage) {
        loclang = defaultLanguage;
    } else {
        loclang = syslang;
        // The first match wins, and its replacement is not itself looked up for another
        // substitute.
        for (const auto& substitute : invalidLanguages) {
            if (substitute.invalidLanguage == syslang) {
                loclang = substitute.validLanguage;
                break;
            }
        }
        // A language without a text column could only ever fail, so it counts as unsupported.
        const bool listed = std::find(supportedLanguages.begin(), supportedLanguages.end(), loclang) !=
                            supportedLanguages.end();
        // The default is taken as it is, without the checks made here.
        if (!listed || !languageHasColumn(loclang)) loclang = defaultLanguage;
    }
    localizationLanguage = LanguageColumn();
    // When the game runs in the device's language it keeps the device's own culture. Otherwise the
    // tag decides: a French device with the game in English gets "en".
    culture = loclang == syslang ? engine::systemLocale().cultureName : languageTag(loclang);
    // Set after the language and culture are final, because lookups and currentCultureName rely on
    // them once this is true.
    started_ = true;
    engine::logInfo("Localization language: {} (device language {})", localizationLanguage,
                    systemLanguageName);
}

std::string LocalizationManager::currentCultureName() {
    // Callers may ask before the registry or the manager is ready; they then get the device's
    // culture.
    const LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr;
    if (l10n && l10n->started()) return l10n->cultureName();
    return engine::systemLocale().cultureName;
}

DataManager& LocalizationManager::requireDatabase() {
    if (!dataManager) throw LocalizationManagerException("No localization database");
    return *dataManager;
}

void LocalizationManager::requireStarted() const {
    if (!started_)
        throw LocalizationManagerException(
            "No localization language picked yet: the manager has not started");
}

std::shared_ptr<L10nTypes::Generic> LocalizationManager::genericRow(const std::string& rowTextKey) {
    // Scans the table in order, so the first row with the key wins.
    for (auto& row : requireDatabase().GetTableData<L10nTypes::Generic>())
        if (row->key && *row->key == rowTextKey) return row;
    throw LocalizationManagerException("No Generic row with key '" + rowTextKey + "'!");
}

std::string LocalizationManager::GetText(const std::string& rowTextKey) {
    // Comes before the cache, so an early call throws instead of answering in no chosen language.
    requireStarted();
    if (auto it = genericKeyText.find(rowTextKey); it != genericKeyText.end()) return it->second;
    auto row = genericRow(rowTextKey);
    const auto& table = L10nTypes::Generic::descriptor();
    const auto* column = table.column(LanguageColumn());
    if (!column)
        throw LocalizationManagerException("No localization for " + LanguageColumn() + " in " + table.name +
                                           "!");
    // An empty cell is a valid result and is cached too; a missing row or column throws before
    // this and leaves nothing behind.
    std::string text = cellText(column->get(*row));
    genericKeyText.emplace(rowTextKey, text);
    return text;
}

std::string LocalizationManager::GetTextWithEnglishFallback(const std::string& rowTextKey) {
    // A missing key still throws here; only a blank text falls back. The English text is not
    // cached, so each such call scans for the row again.
    std::string text = GetText(rowTextKey);
    if (!isBlank(text)) return text;
    return englishCell(L10nTypes::Generic::descriptor(), *genericRow(rowTextKey));
}

std::string LocalizationManager::GetText(int rowTextID) {
    return GetText<L10nTypes::Generic>(rowTextID);
}

std::string LocalizationManager::textById(const db::RowDescriptor& table, int rowTextID,
                                          const RowReader& readRow) {
    requireStarted();
    // Cached per table, since the same id may stand for different texts in two tables.
    auto& entry = localeText[table.name];
    if (auto it = entry.find(rowTextID); it != entry.end()) return it->second;
    // The row is read only on a cache miss.
    auto row = readRow();
    const auto* column = table.column(LanguageColumn());
    if (!column)
        throw LocalizationManagerException("No localization for " + LanguageColumn() + " in " + table.name +
                                           "!");
    std::string text = cellText(column->get(*row));
    entry.emplace(rowTextID, text);
    return text;
}

std::string LocalizationManager::englishCell(const db::RowDescriptor& table, const DataType& row) const {
    // Unlike the lookups, a missing column gives an empty string here, not an exception.
    const auto* column = table.column("English");
    return column ? cellText(column->get(row)) : std::string();
}

std::vector<std::string> LocalizationManager::GetText(int rowTextID, bool /*asArray*/) {
    // The unnamed flag only selects this overload; its value has no effect.
    return parseArray(GetText<L10nTypes::Generic>(rowTextID));
}

std::vector<std::string> LocalizationManager::GetText(const std::string& rowTextKey, bool /*asArray*/) {
    return parseArray(GetText(rowTextKey));
}

std::vector<std::string> LocalizationManager::parseArray(const std::string& text) {
    // With exceptions off, bad JSON comes back as a discarded value, so callers see the manager's
    // own exception for it.
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_array())
        throw LocalizationManagerException("Failed to generate an array of strings.");
    std::vector<std::string> out;
    out.reserve(json.size());
    for (const auto& element : json) {
        // Strings are taken first because dump would put quotes around them. The text ["a", null,
        // 3] gives "a", an empty string and "3", so positions are kept.
        if (element.is_string())
            out.push_back(element.get<std::string>());
        else if (element.is_null())
            out.emplace_back();
        else
            out.push_back(element.dump());
    }
    return out;
}

bool LocalizationManager::isBlank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // Steps i past one whole code point and sets c negative on malformed UTF-8, which counts
        // as text. An empty string never enters the loop and is blank.
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) return false;
    }
    return true;
}

const std::string& AppLocalization::LocalizedName::AndroidDisplayName() const {
    // Both branches return a member by reference, so the result lives no longer than this object.
    return LocalizationManager::isBlank(androidDisplayName) ? displayName : androidDisplayName;
}
