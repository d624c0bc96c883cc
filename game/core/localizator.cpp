/*
 * Passes a text from the global localization manager to the UITextTarget on the same object.
 */
#include "game/core/localizator.hpp"

#include "engine/core/log.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/ui_text_target.hpp"

void Localizator::start() {
    if (!genericTextID) return;
    auto* text = gameObject().getComponent<UITextTarget>();
    if (!text) return;
    // Without a manager the start ends silently; only a LocalizationManagerException is logged.
    if (!G::O || !G::O->L10n) return;
    try {
        // GetText runs first, so its exception skips setText.
        text->setText(G::O->L10n->GetText(*genericTextID));
    } catch (const LocalizationManagerException& e) {
        engine::logWarning("Localizator on '{}': no text for key '{}': {}", gameObject().name(),
                           *genericTextID, e.what());
    }
}
