#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/gui/popup_controller.hpp"

#include <string>
#include <vector>

class TutorialGameplayController;

// One page of the tutorial: its picture, "STEP n/max", its text and a way into the encyclopedia.
// Closing a page shows the in-scene marker that goes with it; the highest page shown is kept in
// "tutorial_last". The popup's closing flag is GuiWindow's: from the first skip on, its buttons do
// nothing.
class TutorialController : public PopupController {
public:
    // The page pictures, indexed by the page number (an empty entry shows no picture).
    std::vector<engine::Ref<engine::GameObject>> tutorialSteps;
    engine::Ref<engine::GameObject> stepText;
    engine::Ref<engine::GameObject> tutorialText;
    // The page area, which the encyclopedia replaces while it is open.
    engine::Ref<engine::GameObject> tutorialView;
    engine::Ref<engine::GameObject> encyclopediaHint;
    engine::Ref<engine::GameObject> encyclopediaButtonLabel;
    // Shown with the page area: the encyclopedia open in its place hides it.
    engine::Ref<engine::GameObject> closeButton;
    engine::TemplateRef encyclopediaPrefab;
    int maxSteps = 1;
    int currentStep = 0;

    // Called by the opener before Show. A missing page text throws the localization's error.
    void StartStep(int stepId);
    void ShowEncyclopedia();
    void SkipAction();
    void CloseAction();

protected:
    void lateUpdate() override;
};

// Registers the tutorial popup's template under that name.
void registerTutorialTemplate(engine::World& world, const std::string& name);

// Puts the in-scene markers that point at the HUD (the build button, the build bar's confirm button
// and the quests button) on the factory interface and gives them to the scene's marker list.
void addHudTutorialMarkers(engine::GameObject& factoryUi, TutorialGameplayController& tutorial);
