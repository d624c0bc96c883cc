/*
 * Runs the tutorial popup page by page and leads the player on to arrows beside the HUD buttons.
 * The template builds the window and fills its references; StartStep then puts one page on show
 * and records the furthest page reached. Closing a page may show an in-scene marker, and then
 * either moves on to another page or hides the window. The arrows themselves belong to
 * TutorialGameplayController and are put on the HUD separately by addHudTutorialMarkers.
 */
#include "game/gui/tutorial_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/builder.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_localization.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/encyclopedia_window.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/player_data.hpp"

#include <cmath>

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace {

// The pages the game opens, each with its picture.
constexpr int kPages[] = {1, 2, 3, 4, 5, 6, 12, 13};
// The picture list gets kLastPage + 1 entries, so a page number is its own index. Entries for
// pages that are not in kPages stay empty.
constexpr int kLastPage = 14;

// The in-scene marker that closing a page shows.
int markerOfPage(int page) {
    // The results are the numbers given to ShowStep; -1 means that closing the page leaves the
    // markers as they are.
    switch (page) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 5;
    default:
        return -1;
    }
}

int storedInt(const std::string& name) {
    // Uses the global object and its metrics unchecked, so the caller has to test both first, as
    // StartStep does.
    const double v = G::O->Metrics->GetVariable(name).number;
    // NaN, infinities and values of a billion or more in size become 0, because converting a
    // double that does not fit an int is undefined. Fractions are cut off: 3.9 gives 3.
    return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
}

} // namespace

// Switches the picture, then the texts, then stores the progress. A missing localization manager
// throws midway, when currentStep and the picture have already changed but no text or progress
// has.
void TutorialController::StartStep(int stepId) {
    currentStep = stepId;
    maxSteps = G::O && G::O->Variables ? G::O->Variables->maxTutorialSteps : 3;
    // All pictures lie on top of each other in one box, so every one is switched off before the
    // new one comes on.
    for (auto& page : tutorialSteps)
        if (GameObject* p = page.get()) p->setActive(false);
    // A page number can be in range and still have an empty entry, as 14 has. Such a page only
    // logs a warning and still gets its texts.
    if (stepId >= 0 && stepId < static_cast<int>(tutorialSteps.size()) && tutorialSteps[stepId])
        tutorialSteps[stepId]->setActive(true);
    else
        engine::logWarning("Tutorial page {} has no picture", stepId);

    LocalizationManager* l = G::O ? G::O->L10n.get() : nullptr;
    if (!l) throw LocalizationManagerException("No localization manager");
    setLabel(stepText.get(),
             toUpperForCulture(l->GetText("step"), LocalizationManager::currentCultureName()) +
                 " <color=#A1F7FF><b>" + std::to_string(stepId) + "/" + std::to_string(maxSteps) +
                 "</b></color>");
    setLabel(tutorialText.get(), l->GetText("Help_text_" + std::to_string(stepId)));
    setLabel(encyclopediaHint.get(), l->GetTextWithEnglishFallback("encyclopedia_tutorial_hint"));
    setLabel(encyclopediaButtonLabel.get(), EncyclopediaWindow::Title());

    // The sync carries the value from before this page.
    if (!G::O || !G::O->Metrics) return;
    const int last = storedInt("tutorial_last");
    if (PlayerData* p = G::O->PlayerData.get()) p->UpdateServerData();
    // The stored page only ever rises here: opening page 1 again after page 3 leaves 3.
    if (last < stepId) G::O->Metrics->SetVariable<int>("tutorial_last", stepId);
}

void TutorialController::ShowEncyclopedia() {
    GameObject* view = tutorialView.get();
    if (isClosing() || !view) return;
    EncyclopediaWindow::OpenFromButton(*view, encyclopediaPrefab);
}

// The close button lies on the root and not inside the page, so it does not vanish with the page
// by itself. This copies the page's state to it every frame, and touches it only when the two
// differ.
void TutorialController::lateUpdate() {
    GameObject* view = tutorialView.get();
    GameObject* close = closeButton.get();
    if (view && close && close->activeSelf() != view->activeSelf()) close->setActive(view->activeSelf());
}

// Hides the window without showing a marker or another page. Taps are ignored while the page is
// not visible or the window is already closing.
void TutorialController::SkipAction() {
    GameObject* view = tutorialView.get();
    if (isClosing() || !view || !view->activeInHierarchy()) return;
    Hide();
}

void TutorialController::CloseAction() {
    GameObject* view = tutorialView.get();
    if (isClosing() || !view || !view->activeInHierarchy()) return;
    // A page's marker replaces an earlier one, never a later one.
    if (const int marker = markerOfPage(currentStep);
        marker >= 0 && marker + 1 > TutorialGameplayController::tutorialInGameStep) {
        // The counter is compared with the marker's number plus one: page 2 has marker 2, so it
        // shows only while the counter is below 3. The old marker is hidden first so that two do
        // not stand side by side.
        TutorialGameplayController::HideSteps();
        TutorialGameplayController::ShowStep(marker);
    }
    // Pages 14 and 10 lead on to 13 and 12 in the same window; every other page closes it. As 12
    // and 13 lead nowhere further, such a chain ends after one more tap.
    if (currentStep == 14) {
        StartStep(13);
    } else if (currentStep == 10) {
        StartStep(12);
    } else {
        SkipAction();
    }
}

// ---------------------------------------------------------------- template

namespace {

void buildTutorialWindow(GameObject& root) {
    using namespace window_style;
    auto& tutorial = root.addComponent<TutorialController>();
    tutorial.encyclopediaPrefab = engine::TemplateRef{kEncyclopediaTemplate};
    engine::Ref<TutorialController> self = &tutorial;
    // Turns a method of the controller into a click handler. The reference is checked on each
    // click, so a click after the controller is gone does nothing.
    auto act = [self](void (TutorialController::*fn)()) {
        return [self, fn] {
            if (TutorialController* t = self.get()) (t->*fn)();
        };
    };

    constexpr float kWidth = 1360, kHeight = 2160, kMargin = 70, kBottomMargin = 60, kCloseHeight = 170;
    ui::El panel = rootPanel(root, kWidth, kHeight);
    ui::El view = ui::vstack(panel, "Page", 34);
    view.stretch().padding({kMargin, kMargin, 60, kBottomMargin});
    tutorial.tutorialView = &view.object();

    ui::El stepRow = ui::panel(view, "StepRow");
    stepRow.preferred(-1, 110);
    tutorial.stepText = &label(stepRow, "StepText", "", 64, TextAnchor::MiddleLeft)
                             .stretch(0, 0, 150, 0)
                             .autoSize(32, 64)
                             .object();
    ui::El skip = actionButton(stepRow, "SkipButton", "Ui/Icons/Close", act(&TutorialController::SkipAction));
    skip.anchor({1, 0.5f}).pivot({1, 0.5f}).size(110, 110).pos(0, 0).preserveAspect();

    ui::El pages = ui::image(view, "Pictures", "", kRow);
    pages.preferred(-1, 610).raycast(false);
    // Sized before the loop, since the pictures are stored by page number and the numbers have
    // gaps.
    tutorial.tutorialSteps.resize(kLastPage + 1);
    for (int page : kPages) {
        ui::El picture =
            ui::image(pages, "Page" + std::to_string(page), "Ui/Tutorial/Page" + std::to_string(page));
        picture.stretch(10, 10, 10, 10).preserveAspect().raycast(false).active(false);
        tutorial.tutorialSteps[static_cast<std::size_t>(page)] = &picture.object();
    }

    ui::El help = paragraph(view, "HelpText", "", 60);
    // The one row that stretches. The other rows take 1110, the five gaps 170 and the padding 120,
    // which leaves 760 of the 2160 for the help text.
    help.flexible(-1, 1);
    tutorial.tutorialText = &help.object();

    ui::El hint = paragraph(view, "EncyclopediaHint", "", 46, TextAnchor::MiddleLeft);
    hint.get<engine::Text>().color = kDim;
    hint.preferred(-1, 70);
    tutorial.encyclopediaHint = &hint.object();
    ui::El encyclopedia =
        actionButton(view, "EncyclopediaButton", "", act(&TutorialController::ShowEncyclopedia));
    encyclopedia.color(kRow).preferred(-1, 150);
    ui::image(encyclopedia, "Icon", "Ui/Icons/Encyclopedia")
        .anchor({0, 0.5f})
        .pivot({0, 0.5f})
        .size(110, 110)
        .pos(24, 0)
        .preserveAspect()
        .raycast(false);
    tutorial.encyclopediaButtonLabel = &label(encyclopedia, "Label", "", 56, TextAnchor::MiddleLeft)
                                            .stretch(160, 10, 30, 10)
                                            .autoSize(28, 56)
                                            .object();

    // The close button sits on the page's last row but lies on the popup's root, where every popup
    // keeps its "CloseButton" (scripts reach it by that path).
    ui::panel(view, "CloseRow").preferred(-1, kCloseHeight);
    ui::El close =
        captionButton(root, "CloseButton", text("tutorial_ok"), kBuy, act(&TutorialController::CloseAction));
    // Repeats the page's margins so that the button lands on the empty CloseRow: 1360 - 2 * 70 =
    // 1220 wide and 60 above the bottom. A change to the padding has to go through the shared
    // constants.
    close.anchor({0.5f, 0}).pivot({0.5f, 0}).size(kWidth - 2 * kMargin, kCloseHeight).pos(0, kBottomMargin);
    tutorial.closeButton = &close.object();
}

// An orange arrow beside a HUD button, pointing at it; hidden until its step comes.
GameObject* arrowOn(GameObject& factoryUi, const std::string& buttonPath, bool fromLeft) {
    // A button that is not found costs only its arrow: the null result is stored as the step's
    // marker and the rest of the HUD is set up as usual.
    GameObject* button = factoryUi.findChild(buttonPath);
    if (!button) {
        engine::logWarning("Tutorial marker: no HUD button at '{}'", buttonPath);
        return nullptr;
    }
    ui::El arrow =
        ui::image(*button, "TutorialArrow", fromLeft ? "Ui/Tutorial/ArrowRight" : "Ui/Tutorial/ArrowDown");
    // The arrow is a child of the button, so it moves along with it. It must not catch taps meant
    // for the button, nor be placed by a layout on it.
    arrow.size(130, 130).raycast(false).ignoreLayout();
    // The pivot is the side the arrow points with: its right edge stops 6 left of the button, or
    // its lower edge 6 above it.
    if (fromLeft)
        arrow.anchor({0, 0.5f}).pivot({1, 0.5f}).pos(-6, 0);
    else
        arrow.anchor({0.5f, 1}).pivot({0.5f, 0}).pos(0, 6);
    arrow.active(false);
    return &arrow.object();
}

} // namespace

// Registers the window once; a name that is already taken is left alone.
void registerTutorialTemplate(engine::World& world, const std::string& name) {
    if (!world.hasTemplate(name)) world.registerTemplate(name, buildTutorialWindow);
}

void addHudTutorialMarkers(GameObject& factoryUi, TutorialGameplayController& tutorial) {
    struct Marker {
        std::size_t step;
        const char* button;
        bool fromLeft;
    };
    const Marker markers[] = {{2, "HUD/BottomBar/BuildButton", false},
                              {4, "HUD/ConstructionBar/Confirm", false},
                              {5, "HUD/RightButtons/QuestsButton", true}};
    for (const Marker& m : markers) {
        // The list only grows, so entries set before are kept. Starting from an empty list it
        // reaches 3, 5 and then 6 entries, with 0, 1 and 3 left empty.
        if (tutorial.steps.size() <= m.step) tutorial.steps.resize(m.step + 1);
        tutorial.steps[m.step] = arrowOn(factoryUi, m.button, m.fromLeft);
    }
}
