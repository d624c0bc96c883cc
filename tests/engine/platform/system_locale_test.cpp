/*
 * Checks how POSIX locale names become a language, region, script and culture name, and which
 * source supplies the name. An override comes first, then LC_ALL, LC_MESSAGES and LANG. Names that
 * cannot be parsed fall back to English, so callers still get a usable language.
 */
#include "engine/platform/system_locale.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace engine;

TEST(SystemLocale, ParsesPosixNames) {
    struct Case {
        const char* input;
        SystemLocale expected;
    };
    // For Chinese the script follows from the region (CN gives Hans, TW and HK give Hant) and
    // stays out of the culture name. A script given after @ does go in, as in sr-Latn-RS. The old
    // code iw becomes he, and a region of the wrong form, such as FRANCE, is dropped while the
    // language is kept.
    const Case cases[] = {
        {"ru_RU.UTF-8", {"ru", "RU", "", "ru-RU"}},
        {"pt_BR", {"pt", "BR", "", "pt-BR"}},
        {"de", {"de", "", "", "de"}},
        {"zh_CN.UTF-8", {"zh", "CN", "Hans", "zh-CN"}},
        {"zh_TW.UTF-8@x", {"zh", "TW", "Hant", "zh-TW"}},
        {"zh_HK", {"zh", "HK", "Hant", "zh-HK"}},
        {"zh", {"zh", "", "", "zh"}},
        {"sr_RS@latin", {"sr", "RS", "Latn", "sr-Latn-RS"}},
        {"uz_UZ.UTF-8@cyrillic", {"uz", "UZ", "Cyrl", "uz-Cyrl-UZ"}},
        {"es_419.UTF-8", {"es", "419", "", "es-419"}},
        {"EN_us", {"en", "US", "", "en-US"}},
        {"iw_IL", {"he", "IL", "", "he-IL"}},
        {"fil_PH", {"fil", "PH", "", "fil-PH"}},
        {"C", {"en", "", "", "en"}},
        {"C.UTF-8", {"en", "", "", "en"}},
        {"POSIX", {"en", "", "", "en"}},
        {"", {"en", "", "", "en"}},
        {"12_34", {"en", "", "", "en"}},
        {"../../etc", {"en", "", "", "en"}},
        {"fr_FRANCE", {"fr", "", "", "fr"}},
    };
    for (const Case& c : cases) {
        SystemLocale got = parseLocale(c.input);
        EXPECT_EQ(got.language, c.expected.language) << c.input;
        EXPECT_EQ(got.region, c.expected.region) << c.input;
        EXPECT_EQ(got.script, c.expected.script) << c.input;
        EXPECT_EQ(got.cultureName, c.expected.cultureName) << c.input;
    }
}

TEST(SystemLocale, TakesTheFirstNonEmptyVariable) {
    struct Case {
        std::optional<std::string> lcAll, lcMessages, lang;
        const char* expectedCulture;
    };
    // An empty variable is passed over like a missing one. POSIX is a real value, so it ends the
    // search with English even though LANG names Russian.
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR", "ru_RU", "de-DE"},           {"", "fr_FR", "ru_RU", "fr-FR"},
        {std::nullopt, std::nullopt, "ru_RU.UTF-8", "ru-RU"}, {"", "", "", "en"},
        {std::nullopt, std::nullopt, std::nullopt, "en"},     {"POSIX", std::nullopt, "ru_RU", "en"},
    };
    for (const Case& c : cases) {
        EnvGuard env;
        // All three are given in every case, so the settings of the machine running the test
        // cannot decide the result.
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        EXPECT_EQ(systemLocale().cultureName, c.expectedCulture)
            << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
    }
}

TEST(SystemLocale, OverrideWinsOverTheEnvironment) {
    EnvGuard env;
    env.set("LC_ALL", "de_DE.UTF-8");
    setSystemLocaleOverride(parseLocale("ja_JP"));
    EXPECT_EQ(systemLocale().cultureName, "ja-JP");
    // Dropping the override brings back the environment's value, which shows that the override did
    // not replace it for good.
    setSystemLocaleOverride(std::nullopt);
    EXPECT_EQ(systemLocale().cultureName, "de-DE");
}
