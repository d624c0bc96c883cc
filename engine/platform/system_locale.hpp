#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SystemLocale {
    std::string language;    // ISO 639 code in lower case: "ru", "zh"
    std::string region;      // "RU", or empty
    std::string script;      // "Hans"/"Hant" for Chinese by region, "Latn"/"Cyrl" from a modifier, or empty
    std::string cultureName; // "ru-RU", "sr-Latn-RS", "en"

    bool operator==(const SystemLocale&) const = default;
};

// Parses a POSIX locale name: language[_REGION][.codeset][@modifier]. "C", "POSIX" and names
// that do not parse give English.
SystemLocale parseLocale(std::string_view posixName);

// The user's locale from LC_ALL, then LC_MESSAGES, then LANG (the first that is not empty),
// unless an override is set.
SystemLocale systemLocale();
void setSystemLocaleOverride(std::optional<SystemLocale> locale);

} // namespace engine
