/*
 * Builds the short scenes shown between others: each gets a loading picture and one worker
 * component that does the actual job. The picture needs no working managers, as its text has a
 * fallback.
 */
#include "game/scenes/transition_scenes.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/builder.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/player/factory_switch.hpp"

#include <exception>
#include <string>

namespace {

namespace ui = engine::ui;

// Tries the localized line first; a missing Global, a missing manager or a failed lookup all end
// in the English text, so the scene can always be drawn.
std::string loadingText() {
    if (G::O)
        if (LocalizationManager* l10n = G::O->L10n.get()) try {
                return l10n->GetText("loading");
            } catch (const std::exception&) {
            }
    return "Loading...";
}

// The picture the player sees while the scene waits: the game's backdrop, its emblem and the
// loading line.
void loadingPicture(engine::World& world) {
    ui::El root = ui::canvas(world, "LoadingPicture");
    ui::image(root, "Background", "", {24, 30, 44, 255}).stretch().raycast(false);
    ui::image(root, "Emblem", "Ui/Loading")
        .anchor({0.5f, 0.55f})
        .size(520, 520)
        .preserveAspect()
        .raycast(false);
    ui::text(root, "Label", loadingText(), 72)
        .align(engine::TextAnchor::MiddleCenter)
        .wrap(false)
        .anchor({0.5f, 0.4f})
        .size(1200, 120)
        .raycast(false);
}

// The lambda keeps the bare pointer, so name must outlive the registration; the string literals
// passed below do. It names both the scene and the worker's object.
template <class Worker> void registerTransition(engine::World& world, const char* name) {
    world.scenes().registerScene(name, [&world, name](engine::Scene&) {
        loadingPicture(world);
        world.createObject(name).addComponent<Worker>();
    });
}

} // namespace

void registerTransitionScenes(engine::World& world) {
    registerTransition<Janus>(world, "Janus");
    registerTransition<Adonis>(world, "Rebirth");
    registerTransition<AdonisChallenge>(world, "WipeChallenge");
}
