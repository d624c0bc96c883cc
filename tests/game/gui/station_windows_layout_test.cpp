// The station windows at both phone sizes and in both languages: every picture they ask for exists,
// no text is cut or runs out of its window, and no two buttons overlap. With CF_WINDOW_SHOTS set,
// each view is saved as a PNG beside the built data, to be looked at.
#include "layout_checks.hpp"
#include "station_windows_fixture.hpp"

#include "engine/render/renderer.hpp"
#include "engine/ui/draw.hpp"
#include "game/factory/belt_item.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace gui_test;

namespace {

// Climbs the parents and puts their names in front, stopping below root, so a failure names a
// widget by its place: a Slot1 inside Slots under the window reads "Slots/Slot1". The root's own
// name stays out of its descendants' paths.
std::string path(const engine::GameObject& o, const engine::GameObject& root) {
    std::string p = o.name();
    for (const engine::GameObject* a = o.parent(); a && a != &root; a = a->parent())
        p = a->name() + "/" + p;
    return p;
}

using Screen = std::tuple<glm::ivec2, Language>;

// One instance is one screen size paired with one language. The test opens the views in turn, and
// each gets a newly set up world, so nothing opened for one view can stand in the next.
class StationWindowsLayout : public StationWindowsFixture, public ::testing::WithParamInterface<Screen> {
protected:
    // Set in the constructor because googletest runs it before SetUp, so the language is already
    // chosen when the fixture first sets up.
    StationWindowsLayout() { textLanguage = std::get<1>(GetParam()); }

    struct View {
        const char* name;
        std::function<engine::GameObject*()> open;
    };

    // The views of every window: their openers return the window's object.
    std::vector<View> views() {
        // The openers look up popups when they are called, not when the list is built, so one list
        // stays usable while the test sets the fixture up again between views. They expect
        // prepare() to have run. The press_videos entry replaces the 100 money stored there with
        // 10 before it opens the window.
        return {
            {"press",
             [this] {
                 popups->ShowWorkshopPopup(kPress);
                 return &bottomWindow()->gameObject();
             }},
            {"press_videos",
             [this] {
                 enableVideos();
                 setMoney(10);
                 popups->ShowWorkshopPopup(kPress);
                 return &bottomWindow()->gameObject();
             }},
            {"welding",
             [this] {
                 popups->ShowWorkshopPopup(20);
                 return &bottomWindow()->gameObject();
             }},
            {"gate",
             [this] {
                 popups->ShowGateUpgrade(1, 0);
                 return &bottomWindow()->gameObject();
             }},
            {"gate_unlock", [this] { return centre([this] { popups->ShowGateUpgrade(2, 1); }); }},
            {"zone_money", [this] { return centre([this] { popups->ShowZoneUnlock(1); }); }},
            {"zone_keys", [this] { return centre([this] { popups->ShowZoneUnlock(2); }); }},
            {"repair", [this] { return centre([this] { popups->ShowWorkshopRepair(13); }); }},
            {"overloaded", [this] { return centre([this] { popups->ShowWorkshopOverloaded(kPress); }); }},
            {"wrong_part_two",
             [this] { return centre([this] { popups->ShowWorkshopWrongPart(21, "Engine_x1"); }); }},
            {"wrong_part_three",
             [this] { return centre([this] { popups->ShowWorkshopWrongPart(22, "Engine_x1"); }); }},
        };
    }

    // Takes the newest window of the centre container once the opener has run. Null means that
    // nothing opened, and the test's ASSERT_NE stops on it.
    engine::GameObject* centre(const std::function<void()>& open) {
        open();
        PopupController* w = lastWindow(popups->layoutCenter);
        return w ? &w->gameObject() : nullptr;
    }

    // The stations and the states the views need: the press one level short of the next station
    // level with a locked body, a welder, a worn press, an open and a closed gate, a wrong part.
    void prepare() {
        startStations(10, 9, 9, glm::vec2(std::get<0>(GetParam())));
        setMoney(100);
        setLevels(2, 3, 2, 2);
        addBuilding(20, 2);
        addBuilding(13, 1, 40);
        setLevels(7, 1, 1, 1);
        addBuilding(21, 7);
        setLevels(14, 1, 1, 1);
        addBuilding(22, 14);
        // With gate 1 open and gate 2 closed, the same opener gives two views: gate 1 its upgrade
        // window at the bottom, gate 2 the unlock popup in the centre.
        player->InsertGateOpen(1);
        auto& item = world->createObject("Engine").addComponent<BeltItem>();
        // The wrong-part views look the item up by this name. It is set after the component is
        // added because a belt item names itself when it is made.
        item.gameObject().setName("Engine_x1");
        item.stage = 7;
    }

    // Draws one frame of the world at the instance's screen size with a renderer of its own.
    // Without a renderer it returns an empty image, whose width of 0 the test takes as the sign to
    // skip.
    engine::Image draw() {
        const glm::ivec2 screen = std::get<0>(GetParam());
        auto renderer = engine::Renderer::createOffscreen(screen.x, screen.y);
        if (!renderer) return {};
        renderer->setDataRoot(fs::path(CF_SOURCE_DIR) / "data");
        renderer->beginFrame();
        engine::drawUi(*renderer, *world);
        renderer->endFrame();
        // The file name joins view, width and language, so the four instances write to different
        // files: the press view gives window_press_540_ and window_press_1080_, each followed by
        // the language name.
        if (std::getenv("CF_WINDOW_SHOTS"))
            renderer->savePng(fs::path(CF_DATA_OUT).parent_path() /
                              ("window_" + shotName_ + "_" + std::to_string(screen.x) + "_" +
                               languageName(textLanguage) + ".png"));
        return renderer->readPixels();
    }

    std::string shotName_;
};

TEST_P(StationWindowsLayout, EveryPictureExistsNoTextIsCutAndNoButtonsOverlap) {
    const glm::ivec2 screen = std::get<0>(GetParam());
    const engine::ScreenRect whole{0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
    for (const View& view : views()) {
        SCOPED_TRACE(view.name);
        prepare();
        engine::GameObject* window = view.open();
        ASSERT_NE(window, nullptr);
        run(1.5); // past the opening animation
        shotName_ = view.name;
        // GTEST_SKIP returns from the whole test body, so the views after this one are skipped as
        // well.
        if (draw().width == 0) GTEST_SKIP() << "no software renderer";

        const engine::ScreenRect panel = rectOf(*window);
        EXPECT_TRUE(inside(panel, whole)) << "the window leaves the screen";
        for (engine::UiImage* i : window->getComponentsInChildren<engine::UiImage>(false)) {
            if (i->sprite.empty()) continue;
            EXPECT_TRUE(pictureExists(i->sprite)) << path(i->gameObject(), *window) << ": " << i->sprite;
        }
        std::vector<engine::Text*> texts;
        for (engine::Text* t : window->getComponentsInChildren<engine::Text>(false)) {
            if (t->shownText().empty()) continue;
            SCOPED_TRACE(path(t->gameObject(), *window) + " \"" + t->shownText() + "\"");
            EXPECT_TRUE(t->layout().fits) << "cut";
            EXPECT_TRUE(inside(rectOf(t->gameObject()), panel)) << "out of its window";
            texts.push_back(t);
        }
        // The inner index starts one past the outer, so a pair is compared once and no text is
        // compared with itself: four texts make six comparisons.
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b)
                EXPECT_FALSE(overlap(rectOf(texts[a]->gameObject()), rectOf(texts[b]->gameObject())))
                    << path(texts[a]->gameObject(), *window) << " and "
                    << path(texts[b]->gameObject(), *window);
        std::vector<engine::GameObject*> buttons;
        for (ButtonAdvanced* b : window->getComponentsInChildren<ButtonAdvanced>(false))
            buttons.push_back(&b->gameObject());
        EXPECT_FALSE(buttons.empty());
        for (size_t a = 0; a < buttons.size(); ++a) {
            EXPECT_TRUE(inside(rectOf(*buttons[a]), panel))
                << path(*buttons[a], *window) << " out of its window";
            for (size_t b = a + 1; b < buttons.size(); ++b) {
                EXPECT_FALSE(overlap(rectOf(*buttons[a]), rectOf(*buttons[b])))
                    << path(*buttons[a], *window) << " and " << path(*buttons[b], *window);
            }
        }
        // Resets the world by hand between views. The calls stay paired with googletest's own: its
        // SetUp came before the first view, and the SetUp after the last view leaves a world for
        // its final TearDown.
        TearDown();
        SetUp();
    }
}

// Two sizes times two languages make four instances. The generated names use only an x and an
// underscore as separators, since googletest accepts letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(PhoneScreens, StationWindowsLayout,
                         ::testing::Combine(::testing::Values(glm::ivec2{540, 960}, glm::ivec2{1080, 1920}),
                                            ::testing::Values(Language::English, Language::Russian)),
                         [](const auto& test) {
                             const glm::ivec2 s = std::get<0>(test.param);
                             return std::to_string(s.x) + "x" + std::to_string(s.y) + "_" +
                                    languageName(std::get<1>(test.param));
                         });

} // namespace
