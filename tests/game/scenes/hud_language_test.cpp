// The HUD's texts and its date in the language the game picked, whatever the device's language.
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/platform/system_locale.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/main_gui.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts the whole game headless once per device locale and compares the picked language and the
// HUD's labels with a table of expected strings. The data folder is emptied only before the first
// case, so later starts reuse what earlier ones left there.
class HudLanguageTest : public cftest::GameStartFixture {
protected:
    HudLanguageTest() : GameStartFixture(tempDataDir("carfactory-hud-language")) {}
    void TearDown() override {
        GameStartFixture::TearDown();
        // Cleared here because a failed ASSERT leaves the test body early, and the override would
        // carry over into later tests.
        engine::setSystemLocaleOverride(std::nullopt);
    }

    static std::string textOf(const engine::Ref<engine::GameObject>& object) {
        const engine::GameObject* o = object.get();
        const auto* text = o ? o->getComponent<engine::Text>() : nullptr;
        // The marker matches no expected label, so a null reference or missing component fails the
        // comparison.
        return text ? text->text : "<no text>";
    }
};

TEST_F(HudLanguageTest, TheMonthNameFollowsTheTextsAndNotAnUnofferedDeviceLanguage) {
    struct Case {
        const char* device;
        const char* picked;
        const char* month;
        const char* profit;
    };
    const Case cases[] = {
        {"ru_RU.UTF-8", "Russian", "ЯНВАРЬ", "0/мин"},
        {"ar_EG.UTF-8", "English", "JANUARY", "0/min"},
        {"ja_JP.UTF-8", "English", "JANUARY", "0/min"},
        {"en_GB.UTF-8", "English", "JANUARY", "0/min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Must precede the start it applies to: ar_EG has to give English even right after the
        // Russian start.
        engine::setSystemLocaleOverride(engine::parseLocale(c.device));
        ASSERT_TRUE(startGame());
        ASSERT_NE(G::O->L10n.get(), nullptr);
        EXPECT_EQ(G::O->L10n->getLocalizationLanguage(), c.picked);
        MainGUI* hud = G::O->mainGUI.get();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(textOf(hud->monthValueText), c.month);
        EXPECT_EQ(textOf(hud->yearValueText), "2022");
        EXPECT_EQ(textOf(hud->profitPerMinute), c.profit);
    }
}

} // namespace
