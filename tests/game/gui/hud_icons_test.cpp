// The HUD and the build menu draw the game's icons: every picture they ask for exists, every icon
// shows at both phone sizes, and no caption runs into its icon, off its button or into a neighbour.
#include "gui_fixture.hpp"
#include "layout_checks.hpp"

#include "engine/render/renderer.hpp"
#include "engine/ui/draw.hpp"
#include "game/gui/construction_window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace gui_test;

namespace {

// The share of the rectangle's pixels that differ clearly from the colour under the icon.
double drawnShare(const engine::Image& img, const engine::ScreenRect& r, engine::Rgba under) {
    // The one-pixel rim of the rectangle is left out: with x 10 and width 20 the columns 11 to 28
    // are looked at. Pixels beyond the image are skipped and do not count towards the total.
    int total = 0, drawn = 0;
    for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.h) - 1; ++y)
        for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.w) - 1; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            const engine::Rgba p = img.at(x, y);
            ++total;
            // The differences of red, green and blue are added up and must exceed 60; alpha plays
            // no part. A pixel 20 lower in each channel sums to exactly 60 and still counts as
            // background.
            drawn += std::abs(p.r - under.r) + std::abs(p.g - under.g) + std::abs(p.b - under.b) > 60 ? 1 : 0;
        }
    // A rectangle that is off the image or too thin gives 0, so the caller's check of the share
    // fails instead of a division by zero.
    return total ? static_cast<double>(drawn) / total : 0.0;
}

// AllSideButtons: every button of the right column at once, as a challenge with a manager shows them.
enum class View { Main, AllSideButtons, Construction, Modification, MassDelete, BuildMenu };

// Runs each test once per screen size. showView builds one view and leaves its tree in `root` and
// its pixels in `frame`; the tests then go through the views and rebuild the fixture between them.
class HudIconsTest : public GuiFixture, public ::testing::WithParamInterface<glm::ivec2> {
protected:
    // The HUD in one of its modes at the parameter's screen size, drawn offscreen.
    void showView(View view) {
        const glm::ivec2 screen = GetParam();
        startUi(0, glm::vec2(screen));
        // Stays null for the views that do not swap one set of mode elements for another.
        const std::vector<engine::Ref<engine::GameObject>>* shown = nullptr;
        switch (view) {
        case View::Main:
        case View::BuildMenu:
            break;
        case View::AllSideButtons:
            for (engine::GameObject* b : gui->rightButtonsContainer->children())
                b->setActive(true);
            break;
        case View::Construction:
            shown = &gui->GUIModeElements2;
            break;
        case View::Modification:
            shown = &gui->GUIModeElements3;
            break;
        case View::MassDelete:
            shown = &gui->GUIModeElements4;
            break;
        }
        // The sets are switched by hand, not through SetGUIMode. The main set goes off first, so
        // an object listed in both sets would end up active.
        if (shown) {
            for (auto& o : gui->GUIModeElements1)
                o->setActive(false);
            for (auto& o : *shown)
                o->setActive(true);
        }
        root = &gui->gameObject();
        if (view == View::BuildMenu) {
            popups->ShowConstruictionWindow();
            run(1.5); // past the opening animation
            // A fatal assertion leaves showView alone, not the test that called it, which is why
            // the callers wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_EQ(childrenOf(popups->layoutCenter), 1);
            root = popups->layoutCenter->child(0); // the HUD lies hidden under the menu
        }
        world->tick();

        renderer = engine::Renderer::createOffscreen(screen.x, screen.y);
        // The skip also returns from showView alone and leaves `frame` unfilled. A caller that
        // goes on to read pixels has to ask IsSkipped() first.
        if (!renderer) GTEST_SKIP() << "no software renderer";
        renderer->setDataRoot(fs::path(CF_SOURCE_DIR) / "data");
        renderer->beginFrame();
        engine::drawUi(*renderer, *world);
        renderer->endFrame();
        frame = renderer->readPixels();
        ASSERT_EQ(frame.width, screen.x);
    }

    std::vector<engine::UiImage*> activeIcons() const {
        std::vector<engine::UiImage*> out;
        // rfind with position 0 is a prefix test, so pictures outside Ui/Icons/, such as
        // backgrounds, are left out.
        for (engine::UiImage* i : root->getComponentsInChildren<engine::UiImage>(false))
            if (i->sprite.rfind("Ui/Icons/", 0) == 0) out.push_back(i);
        return out;
    }

    engine::GameObject* root = nullptr; // the tree whose icons show
    std::unique_ptr<engine::Renderer> renderer;
    engine::Image frame;
};

// Listed in the order of the enum, so the number in a failure trace or a screenshot name is also
// the position here: 3 is Modification.
constexpr View kViews[] = {View::Main,         View::AllSideButtons, View::Construction,
                           View::Modification, View::MassDelete,     View::BuildMenu};

TEST_P(HudIconsTest, EveryPictureOfTheHudAndTheBuildMenuExists) {
    ASSERT_NO_FATAL_FAILURE(showView(View::BuildMenu));
    std::vector<std::string> missing;
    // Searches from the canvas, not from `root`, and takes in inactive objects, so one view covers
    // the HUD in all its modes together with the open build menu. Sprite names alone are checked,
    // so the test needs no frame.
    for (engine::UiImage* i : canvas->getComponentsInChildren<engine::UiImage>(true))
        if (!i->sprite.empty() && !pictureExists(i->sprite))
            missing.push_back(i->gameObject().name() + ": " + i->sprite);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST_P(HudIconsTest, EveryShownIconIsDrawnOverItsButton) {
    for (View view : kViews) {
        SCOPED_TRACE(static_cast<int>(view));
        ASSERT_NO_FATAL_FAILURE(showView(view));
        if (IsSkipped()) return;
        const std::vector<engine::UiImage*> icons = activeIcons();
        EXPECT_FALSE(icons.empty());
        for (engine::UiImage* icon : icons) {
            SCOPED_TRACE(icon->gameObject().parent()->name() + "/" + icon->gameObject().name());
            // The colour to compare with is that of the image on the icon's parent, so a shown
            // icon must sit directly on an object with a picture.
            auto* under = icon->gameObject().parent()->getComponent<engine::UiImage>();
            ASSERT_NE(under, nullptr);
            const engine::ScreenRect r = rectOf(icon->gameObject());
            // The least width grows with the screen: 13.5 pixels at 540 and 27 at 1080.
            EXPECT_GE(r.w, GetParam().x / 40.0f) << "too small to read";
            // For a 30 by 30 icon at whole coordinates 28 x 28 = 784 pixels are looked at, and at
            // least 118 of them must stand out.
            EXPECT_GE(drawnShare(frame, r, under->color), 0.15);
        }
        // Setting CF_HUD_SHOTS saves the larger size's frames, hud_view0.png to hud_view5.png,
        // beside the folder or file that CF_DATA_OUT names.
        if (GetParam().x == 1080 && std::getenv("CF_HUD_SHOTS"))
            renderer->savePng(fs::path(CF_DATA_OUT).parent_path() /
                              ("hud_view" + std::to_string(static_cast<int>(view)) + ".png"));
        // Each view starts from a new fixture, so switched sets and open popups do not carry over.
        // The SetUp after the last view gives the framework's own TearDown something to take down.
        TearDown();
        SetUp();
    }
}

TEST_P(HudIconsTest, CaptionsFitBesideTheirIconsAndButtonsDoNotOverlap) {
    for (View view : kViews) {
        SCOPED_TRACE(static_cast<int>(view));
        ASSERT_NO_FATAL_FAILURE(showView(view));
        if (IsSkipped()) return;
        std::vector<std::pair<engine::GameObject*, engine::ScreenRect>> buttons;
        for (engine::UiImage* icon : activeIcons()) {
            // An icon is its own button (a window's close) or sits on one.
            engine::GameObject& button = icon->gameObject().getComponent<ButtonAdvanced>()
                                             ? icon->gameObject()
                                             : *icon->gameObject().parent();
            SCOPED_TRACE(button.name());
            const engine::ScreenRect b = rectOf(button);
            const engine::ScreenRect i = rectOf(icon->gameObject());
            EXPECT_TRUE(inside(i, b));
            EXPECT_TRUE(inside(b, {0, 0, static_cast<float>(GetParam().x), static_cast<float>(GetParam().y)}))
                << "off the screen";
            // A missing or hidden label is fine; a visible one must lie on the button, clear of
            // the icon, and hold its whole text.
            if (engine::GameObject* l = button.findChild("Label"); l && l->activeSelf()) {
                EXPECT_TRUE(inside(rectOf(*l), b));
                EXPECT_FALSE(overlap(rectOf(*l), i)) << "caption over its icon";
                auto* text = l->getComponent<engine::Text>();
                ASSERT_NE(text, nullptr);
                EXPECT_TRUE(text->layout().fits) << "\"" << text->text << "\" is cut";
            }
            // Parents without a ButtonAdvanced get the checks above but take no part in the pair
            // check. One icon per button is assumed: a second would enter the same button twice,
            // and it would overlap itself.
            if (button.getComponent<ButtonAdvanced>()) buttons.emplace_back(&button, b);
        }
        // `c` starts after `a`, so each pair is compared once and no entry with itself.
        for (size_t a = 0; a < buttons.size(); ++a)
            for (size_t c = a + 1; c < buttons.size(); ++c)
                EXPECT_FALSE(overlap(buttons[a].second, buttons[c].second))
                    << buttons[a].first->name() << " and " << buttons[c].first->name();
        TearDown();
        SetUp();
    }
}

// Gives every TEST_P two runs, one at each size.
INSTANTIATE_TEST_SUITE_P(PhoneScreens, HudIconsTest,
                         ::testing::Values(glm::ivec2{540, 960}, glm::ivec2{1080, 1920}),
                         [](const auto& test) {
                             // Test names may hold letters, digits and underscores, hence the "x"
                             // between the numbers, as in 540x960.
                             return std::to_string(test.param.x) + "x" + std::to_string(test.param.y);
                         });

} // namespace
