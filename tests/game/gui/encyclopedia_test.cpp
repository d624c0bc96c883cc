// The encyclopedia built over a view of the factory interface, on a design table of the test's own.
#include "gui_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/layout.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/gui/encyclopedia_window.hpp"

#include <gtest/gtest.h>

using namespace gui_test;

namespace {

// Each test fills the workshop table first and opens the window afterwards, because the catalogue
// is built from the rows present at the opening.
class EncyclopediaTest : public GuiFixture {
protected:
    // Opens the text database with English as the one language, so that expected labels can be
    // read through the same manager the window uses.
    void onGlobalBuilt() override {
        auto& l10n = globalObject->addComponent<LocalizationManager>();
        l10n.supportedLanguages = {Language::English};
        l10n.openDatabase();
        global->L10n = l10n;
    }

    // A workshop row of the design table.
    void addWorkshop(int id, std::string in1 = "Stage_1", std::string in2 = "0", std::string in3 = "") {
        // The defaults give a station one input, Stage_1. An empty text, a blank and "0" all stand
        // for an unused input.
        auto w = std::make_shared<DictTypes::Workshops>();
        w->id = id;
        w->pic = "Workshop_body_press";
        w->incoming_1 = std::move(in1);
        w->incoming_2 = std::move(in2);
        w->incoming_3 = std::move(in3);
        dict().AddRowData(w);
    }
    // Adds ids 1 to 15, leaving out the given one; the default 0 matches no id, so all fifteen are
    // added.
    void addAllWorkshops(int without = 0) {
        for (int id = 1; id <= 15; ++id)
            if (id != without) addWorkshop(id);
    }

    // The factory interface, a view in it, and the encyclopedia opened in its place.
    EncyclopediaWindow* openOverView() {
        startUi();
        source = &engine::ui::panel(*canvas, "Source").stretch().object();
        EncyclopediaWindow* w = EncyclopediaWindow::Open(engine::TemplateRef{kEncyclopediaTemplate}, *source);
        world->tick();
        return w;
    }

    // The workshop ids of a column, in order.
    static std::vector<int> workshopIds(const engine::GameObject* column) {
        // Rows are named by id: "Workshop 12" loses its first nine characters and gives 12. The
        // heading shares the prefix and has to be skipped, since std::stoi would throw on it.
        // Direct children alone are read, so the folded rows are not mixed with the first four.
        std::vector<int> out;
        if (!column) return out;
        for (int i = 0; i < column->childCount(); ++i) {
            const std::string& name = column->child(i)->name();
            if (name.rfind("Workshop ", 0) == 0 && name != "Workshop heading")
                out.push_back(std::stoi(name.substr(9)));
        }
        return out;
    }
    engine::GameObject* section(EncyclopediaWindow& w) { return w.catalogue->findChild("Workshop section"); }
    engine::GameObject* details(EncyclopediaWindow& w, const std::string& row) {
        // The details object exists while a recipe is open; at other times the answer is null.
        return w.details ? w.details->findChild(row) : nullptr;
    }
    void openRecipe(EncyclopediaWindow& w, int id) {
        engine::GameObject* row = section(w)->findChild("Workshop " + std::to_string(id));
        // A station past the first four sits under the folded group, so that is the second place
        // to look.
        if (!row) row = section(w)->findChild("Additional workshops/Workshop " + std::to_string(id));
        // A failed ASSERT leaves this helper but not the test that called it; the calling test
        // goes on with its next line.
        ASSERT_NE(row, nullptr) << id;
        tap(*row);
        world->tick();
    }

    // Checks both lists and the fold: closed at first, opened by a tap on the button that holds
    // the label, then closed by a direct call to ToggleWorkshops. The label names the action that
    // comes next, so it changes with the state.
    void checkCatalogue(const std::vector<int>& first, const std::vector<int>& rest) {
        EncyclopediaWindow* w = openOverView();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(source->activeSelf()) << "the encyclopedia shows in place of the view";
        EXPECT_EQ(workshopIds(section(*w)), first);
        engine::GameObject* more = w->remainingRows.get();
        ASSERT_NE(more, nullptr);
        EXPECT_FALSE(more->activeSelf());
        EXPECT_EQ(workshopIds(more), rest);
        EXPECT_EQ(label(w->workshopToggleLabel), EncyclopediaWindow::Text("expand"));
        tap(*w->workshopToggleLabel->parent());
        EXPECT_TRUE(more->activeSelf());
        EXPECT_EQ(label(w->workshopToggleLabel), EncyclopediaWindow::Text("collapse"));
        w->ToggleWorkshops();
        EXPECT_FALSE(more->activeSelf());
    }

    // The view that the encyclopedia replaces; it is hidden while the window is open and has to
    // show again afterwards.
    engine::GameObject* source = nullptr;
};

// The line order is not the order of ids: 10 and 13 come after 15.
TEST_F(EncyclopediaTest, TheCatalogueShowsFourWorkshopsAndTheOthersInLineOrderBehindExpand) {
    addAllWorkshops();
    checkCatalogue({1, 2, 3, 4}, {5, 6, 7, 8, 9, 11, 12, 14, 15, 10, 13});
}

// With station 2 absent the first column still has four rows, as 5 moves up from the folded group.
TEST_F(EncyclopediaTest, AMissingWorkshopIsLeftOutAndTheNextMovesUp) {
    addAllWorkshops(2);
    checkCatalogue({1, 3, 4, 5}, {6, 7, 8, 9, 11, 12, 14, 15, 10, 13});
}

TEST_F(EncyclopediaTest, TheFaqHasSixQuestionsThatOpenAndCloseTheirAnswers) {
    addAllWorkshops();
    EncyclopediaWindow* w = openOverView();
    ASSERT_NE(w, nullptr);
    // The bound is the window's own constant. The fixed number 7 after the loop fails if a
    // question is added without a change to this test.
    for (int n = 1; n <= EncyclopediaWindow::FaqQuestionCount; ++n) {
        SCOPED_TRACE(n);
        engine::GameObject* item = w->catalogue->findChild("FAQ/FAQ " + std::to_string(n));
        ASSERT_NE(item, nullptr);
        engine::GameObject* answer = item->findChild("Answer");
        ASSERT_NE(answer, nullptr);
        EXPECT_FALSE(answer->activeSelf());
        tap(*item->findChild("Question"));
        EXPECT_TRUE(answer->activeSelf());
        tap(*item->findChild("Question"));
        EXPECT_FALSE(answer->activeSelf());
    }
    EXPECT_EQ(w->catalogue->findChild("FAQ/FAQ 7"), nullptr);
}

TEST_F(EncyclopediaTest, ARecipeListsItsInputsAndOutputAndBackRestoresTheScroll) {
    addWorkshop(1);
    // Three equal inputs must give three pictures and not be merged into one.
    addWorkshop(2, "Stage_1", "Stage_1", "Stage_1");
    addWorkshop(3, "", " ", "0");
    addWorkshop(4);
    // Added last, so that back() finds this row in the table further down.
    addWorkshop(14, "Threads", "Plastic", "MetalBrick");
    EncyclopediaWindow* w = openOverView();
    ASSERT_NE(w, nullptr);
    auto* content = w->catalogue->getComponent<engine::RectTransform>();
    // Stands for a catalogue scrolled by 300 units; going back from a recipe has to return to this
    // position.
    content->setAnchoredPosition({0, 300});

    openRecipe(*w, 2);
    EXPECT_FALSE(w->catalogue->activeSelf());
    ASSERT_NE(details(*w, "Recipe inputs"), nullptr);
    EXPECT_EQ(details(*w, "Recipe inputs")->childCount(), 3);
    EXPECT_NE(details(*w, EncyclopediaWindow::Text("input")), nullptr);
    EXPECT_NE(details(*w, EncyclopediaWindow::Text("output")), nullptr);
    tap(*details(*w, "Back to catalogue"));
    EXPECT_TRUE(w->catalogue->activeSelf());
    // No frame runs between the tap and this check, so the reference has to be empty as soon as
    // the catalogue returns.
    EXPECT_EQ(w->details.get(), nullptr);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300.0f);

    openRecipe(*w, 3);
    EXPECT_EQ(details(*w, "Recipe inputs"), nullptr) << "no input heading without inputs";
    EXPECT_EQ(details(*w, EncyclopediaWindow::Text("input")), nullptr);
    EXPECT_NE(details(*w, EncyclopediaWindow::Text("output")), nullptr);
    w->ShowCatalogue();

    // The row names Threads, Plastic and MetalBrick in that order; for this station the list comes
    // out reversed.
    const auto inputs = EncyclopediaWindow::RecipeInputs(*dict().GetTableData<DictTypes::Workshops>().back());
    EXPECT_EQ(inputs, (std::vector<std::string>{"MetalBrick", "Plastic", "Threads"}))
        << "the dashboard workshop lists the metal brick first";
}

// The text key is the part's name in lower case behind a fixed prefix: ScannedCar becomes
// encyclopedia_part_scannedcar. The dashboard part's picture comes from a field of the window.
TEST_F(EncyclopediaTest, PartsTakeTheirLowerCaseTextAndTheCarBodyPicture) {
    addAllWorkshops();
    EncyclopediaWindow* w = openOverView();
    ASSERT_NE(w, nullptr);
    const auto scanned = w->GetRecipePart("ScannedCar");
    EXPECT_EQ(scanned.Label, global->L10n->GetText("encyclopedia_part_scannedcar"));
    EXPECT_EQ(scanned.Icon, "Car_Body/sedan");
    EXPECT_EQ(w->GetRecipePart("MetalBrick").Icon, "WorkShops/Upgrade/MetalBrick");
    EXPECT_EQ(w->GetRecipePart("Console").Icon, w->dashboardPartSprite);
}

TEST_F(EncyclopediaTest, CloseDestroysTheWindowAndShowsTheViewAgain) {
    addAllWorkshops();
    EncyclopediaWindow* w = openOverView();
    ASSERT_NE(w, nullptr);
    // This reference turns empty when the object is destroyed, which a plain pointer could not
    // show; w must not be used after the close.
    engine::Ref<engine::GameObject> window = &w->gameObject();
    tap(*window->findChild("Header/Close"));
    run(0.1);
    EXPECT_FALSE(window);
    EXPECT_TRUE(source->activeSelf());
}

TEST_F(EncyclopediaTest, AHiddenViewOpensNothingAndABuildErrorLeavesTheViewShown) {
    addAllWorkshops();
    startUi();
    source = &engine::ui::panel(*canvas, "Source").stretch().object();
    // Counted before either attempt, so a child left behind by a refused or failed opening shows
    // as a difference.
    const int before = canvas->childCount();
    source->setActive(false);
    EXPECT_EQ(EncyclopediaWindow::Open(engine::TemplateRef{kEncyclopediaTemplate}, *source), nullptr);
    EXPECT_EQ(canvas->childCount(), before);

    source->setActive(true);
    global->L10n = nullptr; // the texts cannot be read: building fails
    engine::LogCapture log;
    // Open passes the error on to its caller, while OpenFromButton catches it, logs it and returns
    // null. Both have to leave the view shown.
    EXPECT_THROW(EncyclopediaWindow::Open(engine::TemplateRef{kEncyclopediaTemplate}, *source),
                 std::exception);
    EXPECT_EQ(EncyclopediaWindow::OpenFromButton(*source), nullptr);
    // The frame lets the removal of the half-built windows finish before the children are counted.
    world->tick();
    EXPECT_TRUE(source->activeSelf());
    EXPECT_EQ(canvas->childCount(), before) << "the half-built windows are gone";
    EXPECT_TRUE(log.contains("The encyclopedia could not be opened"));
}

} // namespace
