// The founding window, every newspaper and the statistics window at both phone sizes in English and
// Russian: every picture exists, no text is cut, and what shows lies on the screen. With
// CF_COMPANY_SHOTS set, each view is also written as a PNG beside the built data.
#include "company_fixture.hpp"
#include "layout_checks.hpp"

#include "engine/render/renderer.hpp"
#include "engine/ui/draw.hpp"
#include "game/core/metrics_types.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace gui_test;

namespace {

// One phone screen the suite runs on; each test instance takes its canvas size, render size and
// language from it.
struct Screen {
    glm::ivec2 size;
    Language language;
};

// Gives for instance "540x960_ru". The text serves as the test instance's name, where GoogleTest
// takes letters, digits and underscores and wants no duplicates, and as the tail of the PNG's file
// name, so size and language both have to be in it.
std::string screenName(const Screen& s) {
    return std::to_string(s.size.x) + "x" + std::to_string(s.size.y) +
           (s.language == Language::Russian ? "_ru" : "_en");
}

// One view: its name and how the popup manager opens it.
struct View {
    // Used as the trace label of a failure and as the start of the PNG's file name, so two views
    // must not share a name.
    const char* name;
    std::function<void(PopupGUI&)> open;
};

} // namespace

class CompanyWindowsLayoutTest : public CompanyFixture, public ::testing::WithParamInterface<Screen> {
protected:
    // The language is chosen before the base set-up runs, so that whatever the base builds can
    // already use it.
    void SetUp() override {
        language = GetParam().language;
        CompanyFixture::SetUp();
    }

    // The player's company with a market of five brands in June 2023 and unpaid prizes of 2022.
    void startCompany() {
        // Factory 0 is opened on a canvas as large as the tested screen, so the layout is worked
        // out for the same pixels that are drawn later.
        startUi(0, glm::vec2(GetParam().size));
        setVar("player_brand", 3);
        setVar("username", std::string("Ada"));
        player->UpdateVariables();
        player->RegenerateStatistics();
        kronos->currentYear = 2023;
        kronos->currentMonth = 6;
        // Player 1's row for 2022 gets 400 of each of three cars, 1200 in all, which gives last
        // year's figures something to show.
        for (const auto& row : metrics().GetTableData<MetricsTypes::statistics>())
            if (row->player_number == 1 && row->year == 2022) {
                row->car1 = row->car2 = row->car3 = 400;
                metrics().UpdateRowData(row);
            }
        // Two prizes for factory 0: type 1 with amount 3 and type 2 with amount 1.
        for (int type : {1, 2}) {
            auto prize = std::make_shared<MetricsTypes::stat_prizes>();
            prize->factory = 0;
            prize->year = 2022;
            prize->type = type;
            prize->amount = type == 1 ? 3 : 1;
            metrics().AddRowData(prize);
        }
    }

    // Opens the view, lets its animation end and draws the screen; the window it opened.
    engine::GameObject* draw(const View& view) {
        // The newest window is the last child of the centre container. Null means that nothing
        // opened. With no renderer the window is still returned, so the caller can tell a failed
        // opening from a machine that cannot draw.
        view.open(*popups);
        run(3.0);
        engine::GameObject* c = popups->layoutCenter.get();
        if (!c || c->childCount() == 0) return nullptr;
        engine::GameObject* window = c->child(c->childCount() - 1);
        world->tick();
        renderer = engine::Renderer::createOffscreen(GetParam().size.x, GetParam().size.y);
        if (!renderer) return window;
        renderer->setDataRoot(fs::path(CF_SOURCE_DIR) / "data");
        renderer->beginFrame();
        engine::drawUi(*renderer, *world);
        renderer->endFrame();
        // The presence of the variable is what counts: set to an empty text it still turns the
        // pictures on.
        if (std::getenv("CF_COMPANY_SHOTS"))
            renderer->savePng(fs::path(CF_DATA_OUT).parent_path() /
                              (std::string(view.name) + "_" + screenName(GetParam()) + ".png"));
        return window;
    }

    // Kept as a member because the test looks at it after draw() to decide whether to skip; each
    // draw replaces it.
    std::unique_ptr<engine::Renderer> renderer;
};

// One test walks through all the views, each in a freshly built world, so a window left open or a
// variable set by one view cannot affect the next.
TEST_P(CompanyWindowsLayoutTest, EveryViewShowsItsPicturesAndWholeTextsOnTheScreen) {
    const View views[] = {
        {"founding", [](PopupGUI& p) { p.ShowNewCompany(); }},
        {"newspaper1", [](PopupGUI& p) { p.ShowNewspaper(1, 0, "", "", 0); }},
        {"newspaper2", [](PopupGUI& p) { p.ShowNewspaper(2, 2, "", "1234567", 0); }},
        {"newspaper2_worse", [](PopupGUI& p) { p.ShowNewspaper(2, 3, "", "-8200", 0); }},
        {"newspaper3", [](PopupGUI& p) { p.ShowNewspaper(3, 14, "", "", 0); }},
        {"newspaper4", [](PopupGUI& p) { p.ShowNewspaper(4, 0, "", "Chassis with wheels and motor", 0); }},
        {"newspaper5", [](PopupGUI& p) { p.ShowNewspaper(5, 0, "", "Sedan", 0); }},
        {"newspaper6", [](PopupGUI& p) { p.ShowNewspaper(6, 0, "", "4500", 0); }},
        {"newspaper18", [](PopupGUI& p) { p.ShowNewspaper(18, 0, "", "", 0); }},
        {"newspaper19", [](PopupGUI& p) { p.ShowNewspaper(19, 0, "", "", 0); }},
        {"statistics", [](PopupGUI& p) { p.ShowStatisticsWindow(); }},
    };
    const engine::ScreenRect screen{0, 0, static_cast<float>(GetParam().size.x),
                                    static_cast<float>(GetParam().size.y)};
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        startCompany();
        engine::GameObject* window = draw(view);
        ASSERT_NE(window, nullptr);
        // The skip returns from the whole test body, so without a renderer the first view already
        // ends the test.
        if (!renderer) GTEST_SKIP() << "no software renderer";
        for (engine::UiImage* image : window->getComponentsInChildren<engine::UiImage>(false))
            if (!image->sprite.empty()) {
                EXPECT_TRUE(pictureExists(image->sprite))
                    << image->gameObject().name() << ": " << image->sprite;
            }
        const std::vector<engine::Text*> texts = engine::visibleTexts(*window);
        // Without this check a window showing no text would pass, as the loop below would have
        // nothing to test.
        EXPECT_FALSE(texts.empty());
        for (engine::Text* text : texts) {
            SCOPED_TRACE(text->gameObject().name() + ": " + text->text);
            EXPECT_TRUE(text->layout().fits) << "cut";
            EXPECT_TRUE(
                inside(text->gameObject().getComponent<engine::RectTransform>()->screenRect(), screen))
                << "off the screen";
        }
        // GoogleTest calls SetUp once before the body and TearDown once after it. Rebuilding in
        // this order keeps the calls paired: the world made after the last view is the one the
        // framework tears down.
        TearDown();
        SetUp();
    }
}

// Both sizes have the same shape, 540 / 960 = 1080 / 1920 = 0.5625, so they differ in scale alone;
// with two languages that makes four instances.
INSTANTIATE_TEST_SUITE_P(PhoneScreens, CompanyWindowsLayoutTest,
                         ::testing::Values(Screen{{540, 960}, Language::English},
                                           Screen{{540, 960}, Language::Russian},
                                           Screen{{1080, 1920}, Language::English},
                                           Screen{{1080, 1920}, Language::Russian}),
                         [](const auto& test) { return screenName(test.param); });
