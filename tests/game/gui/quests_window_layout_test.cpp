// The quest windows drawn at both phone sizes in both languages with the shipped quests: every text
// fits its box, nothing leaves the screen and no two buttons overlap. CF_QUEST_SHOTS=1 saves the
// frames beside the build folder.
#include "gui_fixture.hpp"
#include "layout_checks.hpp"

#include "engine/render/renderer.hpp"
#include "engine/ui/draw.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/quests_window.hpp"
#include "game/player/quest_events.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace gui_test;

namespace {

// Draws the quest windows offscreen and checks the rectangles they were laid out to, once for each
// pairing of a screen size and a language. The set-up swaps the dictionary for a copy of the built
// design rows and gives the global object texts in the parameter's language. The test then moves
// the windows from state to state by writing player variables, and after each step checkWindow
// lets time pass, draws a frame and inspects the window opened last. An open window has to be told
// of changed variables before it is checked.
fs::path builtData() {
    const char* env = std::getenv("CF_DATA_DIR");
    return env ? fs::path(env) : fs::path(CF_DATA_OUT);
}

using Param = std::tuple<glm::ivec2, Language>;

class QuestWindowsLayoutTest : public GuiFixture, public ::testing::WithParamInterface<Param> {
protected:
    // The shipped design rows stand in for the fixture's own.
    void SetUp() override {
        // The base goes first, so that nothing it sets up can replace the dictionary assigned
        // below.
        GuiFixture::SetUp();
        const fs::path copy = dir / "shipped-design.bytes";
        // Throws when the built file is missing, so the test fails here and doesn't run on other
        // rows.
        fs::copy_file(builtData() / "design.bytes", copy);
        DataManagerSettings s;
        s.dataTypesNamespace = "DictTypes";
        s.filePath = copy;
        dictionary = std::make_unique<DataManager>(s);
    }
    void onGlobalBuilt() override {
        auto& l10n = globalObject->addComponent<LocalizationManager>();
        // The parameter's language is the sole supported one and also the default, leaving no
        // other to be picked.
        l10n.supportedLanguages = {language()};
        l10n.defaultLanguage = language();
        l10n.useDefaultLanguage = true;
        l10n.openDatabase();
        global->L10n = l10n;
    }
    static glm::ivec2 screen() { return std::get<0>(GetParam()); }
    static Language language() { return std::get<1>(GetParam()); }

    // Draws the frame and checks the window under the container's last child.
    void checkWindow(const std::string& shot) {
        run(1.0); // past the opening animation
        engine::GameObject* container = popups->layoutCenter.get();
        // Guards the index of the next line. A fatal failure leaves only this helper, which is why
        // the callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GT(container->childCount(), 0);
        engine::GameObject& window = *container->child(container->childCount() - 1);
        auto renderer = engine::Renderer::createOffscreen(screen().x, screen().y);
        // The skip also returns from this helper alone, so the test has to ask IsSkipped() itself.
        if (!renderer) GTEST_SKIP() << "no software renderer";
        renderer->setDataRoot(fs::path(CF_SOURCE_DIR) / "data");
        renderer->beginFrame();
        engine::drawUi(*renderer, *world);
        renderer->endFrame();
        // The variable's presence is what counts: even CF_QUEST_SHOTS=0 saves the frames.
        if (std::getenv("CF_QUEST_SHOTS"))
            renderer->savePng(
                fs::path(CF_DATA_OUT).parent_path() /
                (shot + "_" + std::to_string(screen().x) + "_" + languageName(language()) + ".png"));

        const engine::ScreenRect screenRect{0, 0, static_cast<float>(screen().x),
                                            static_cast<float>(screen().y)};
        std::vector<std::pair<engine::GameObject*, engine::ScreenRect>> buttons;
        for (engine::GameObject* o : window.descendants()) {
            // Hidden parts are left out, since they may be laid out where a shown one stands.
            if (!o->activeInHierarchy()) continue;
            auto* rect = o->getComponent<engine::RectTransform>();
            if (!rect) continue;
            const engine::ScreenRect r = rect->screenRect();
            SCOPED_TRACE(engine::uiPath(*o));
            // The screen check is for texts alone; a picture may reach past the edge.
            if (auto* text = o->getComponent<engine::Text>(); text && !text->text.empty()) {
                EXPECT_TRUE(text->layout().fits) << "\"" << text->shownText() << "\" is cut";
                EXPECT_TRUE(inside(r, screenRect)) << "off the screen";
            }
            // A button counts when it can be hit: it takes raycasts and has a width.
            if (auto* g = o->getComponent<engine::Graphic>();
                g && g->raycastTarget && r.w > 0 && o->getComponent<ButtonAdvanced>())
                buttons.emplace_back(o, r);
        }
        // Starting b after a compares each pair once and no button with itself: four buttons make
        // six pairs.
        for (size_t a = 0; a < buttons.size(); ++a)
            for (size_t b = a + 1; b < buttons.size(); ++b)
                EXPECT_FALSE(overlap(buttons[a].second, buttons[b].second))
                    << engine::uiPath(*buttons[a].first) << " and " << engine::uiPath(*buttons[b].first);
    }
};

TEST_P(QuestWindowsLayoutTest, CardsGridAndDetailPopupFitTheScreen) {
    startUi(0, glm::vec2(screen()));
    player->UpdateVariables();

    // A fresh factory's cards; then rewards to collect (a workshop on the main card, money on extra
    // quest 1) beside a quest under way; then the whole main chain done.
    popups->ShowNewQuestsWindow();
    ASSERT_NO_FATAL_FAILURE(checkWindow("quests_fresh"));
    if (IsSkipped()) return;
    setVar("new_quests_completed1", 1);
    setVar("active_main_quest_id", 2);
    setVar("active_main_quest_progress", 5);
    setVar("active_extra_progress1", 1);
    setVar("active_extra_quest2", 17);
    setVar("active_extra_progress2", 2);
    // The cards window is already open, so it needs the event to show the variables just written.
    GameEvents::newQuestsChanged.invoke();
    ASSERT_NO_FATAL_FAILURE(checkWindow("quests_reward"));
    // 105 collected main quests is the count at which the window shows its completed block.
    setVar("active_main_quest_id", 105);
    setVar("new_quests_completed1", 105);
    GameEvents::newQuestsChanged.invoke();
    ASSERT_NO_FATAL_FAILURE(checkWindow("quests_done"));
    lastWindow(popups->layoutCenter)->Hide();
    // Lets the closed window go before the grid opens in the same container.
    run(1.1);

    // The legacy grid with a quest under way, and the detail popups of its cells.
    setVar("quests_completed1", 2);
    setVar("active_quest_id", 3);
    setVar("active_quest_progress", 6);
    popups->ShowQuestsWindow();
    ASSERT_NO_FATAL_FAILURE(checkWindow("quests_grid"));
    auto* grid = dynamic_cast<QuestsWindow*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(grid, nullptr);
    // With quest 3 under way, the three cells cover the active quest, one locked behind it and one
    // of another place.
    for (auto [column, sortId, shot] : {std::tuple{&grid->questColumn1, 3, "quests_detail_active"},
                                        std::tuple{&grid->questColumn1, 4, "quests_detail_locked"},
                                        std::tuple{&grid->questColumn2, 1, "quests_detail_other"}}) {
        SCOPED_TRACE(shot);
        QuestGridItem* cell = nullptr;
        for (QuestGridItem* c : (*column)->getComponentsInChildren<QuestGridItem>(true))
            if (c->questNumber == sortId) cell = c;
        ASSERT_NE(cell, nullptr);
        cell->onQuestClick();
        ASSERT_NO_FATAL_FAILURE(checkWindow(shot));
        // Each popup opens above the grid; closing it keeps it from lying under the next one.
        dynamic_cast<QuestsWindow*>(lastWindow(popups->layoutCenter))->HidePopup();
    }
}

// Two sizes by two languages make four runs.
INSTANTIATE_TEST_SUITE_P(PhoneScreens, QuestWindowsLayoutTest,
                         ::testing::Combine(::testing::Values(glm::ivec2{540, 960}, glm::ivec2{1080, 1920}),
                                            ::testing::Values(Language::English, Language::Russian)),
                         [](const auto& test) {
                             // GoogleTest wants plain alphanumeric names, so the size is joined
                             // with an x: 540x960, then the language.
                             return std::to_string(std::get<0>(test.param).x) + "x" +
                                    std::to_string(std::get<0>(test.param).y) +
                                    languageName(std::get<1>(test.param));
                         });

} // namespace
