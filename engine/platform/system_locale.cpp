/*
 * Turns a POSIX locale name into language, region, script and culture name, and chooses which name
 * to parse. systemLocale returns the override if there is one; otherwise the first non-empty
 * environment variable goes through parseLocale. Names that cannot be used end in English instead
 * of an error.
 */
#include "engine/platform/system_locale.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

std::mutex gMutex;
std::optional<SystemLocale> gOverride;

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Empty text fails here, although std::all_of alone would accept it.
bool allOf(std::string_view text, bool (*pred)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), pred);
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char above 127 can be.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

SystemLocale english() {
    return SystemLocale{"en", "", "", "en"};
}

} // namespace

SystemLocale parseLocale(std::string_view name) {
    std::string_view modifier;
    // The modifier stands last, so it comes off first: "sr_RS.UTF-8@latin" leaves "sr_RS.UTF-8",
    // and cutting at the dot leaves "sr_RS".
    if (auto at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at + 1);
        name = name.substr(0, at);
    }
    if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty() || name == "C" || name == "POSIX") return english();

    std::string_view languagePart = name;
    std::string_view regionPart;
    // Either separator works, so "pt_BR" and "pt-BR" give the same result.
    if (auto sep = name.find_first_of("_-"); sep != std::string_view::npos) {
        languagePart = name.substr(0, sep);
        regionPart = name.substr(sep + 1);
    }
    if (languagePart.size() < 2 || languagePart.size() > 3 || !allOf(languagePart, isAlpha)) return english();
    // Regions are two letters or three digits ("es_419"); anything else is dropped.
    bool regionOk = (regionPart.size() == 2 && allOf(regionPart, isAlpha)) ||
                    (regionPart.size() == 3 && allOf(regionPart, isDigit));

    SystemLocale out;
    out.language = lower(languagePart);
    // Old codes that some systems still use.
    if (out.language == "iw")
        out.language = "he";
    else if (out.language == "in")
        out.language = "id";
    else if (out.language == "ji")
        out.language = "yi";
    // A region that does not fit is dropped without losing the language: "en_Latn" gives plain
    // "en".
    if (regionOk) out.region = upper(regionPart);

    std::string mod = lower(modifier);
    bool scriptFromModifier = mod == "latin" || mod == "cyrillic";
    // A script modifier takes precedence over the region rule for Chinese; other modifiers, such
    // as "euro", change nothing.
    if (scriptFromModifier) {
        out.script = mod == "latin" ? "Latn" : "Cyrl";
    } else if (out.language == "zh") {
        // Chinese with no region, or one not listed here, keeps an empty script.
        if (out.region == "CN" || out.region == "SG")
            out.script = "Hans";
        else if (out.region == "TW" || out.region == "HK" || out.region == "MO")
            out.script = "Hant";
    }

    // A script the region already implies stays out of the name ("zh-TW"); one from a modifier
    // is part of it ("sr-Latn-RS").
    out.cultureName = out.language;
    if (scriptFromModifier) out.cultureName += "-" + out.script;
    if (!out.region.empty()) out.cultureName += "-" + out.region;
    return out;
}

SystemLocale systemLocale() {
    {
        std::lock_guard lock(gMutex);
        if (gOverride) return *gOverride;
    }
    // The first non-empty variable decides even if it does not parse: LC_ALL=C gives English
    // although LANG may be ru_RU.UTF-8.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && value[0]) return parseLocale(value);
    }
    return english();
}

void setSystemLocaleOverride(std::optional<SystemLocale> locale) {
    std::lock_guard lock(gMutex);
    gOverride = std::move(locale);
}

} // namespace engine
