/*
 * Shuts off a window's input once: the first call sets the closing flag and disables the canvas
 * group, which is added when the object has none.
 */
#include "game/gui/gui_window.hpp"

#include "engine/ui/rect_transform.hpp"

bool GuiWindow::beginClosing() {
    if (closing_) return false;
    closing_ = true;
    auto* group = gameObject().getComponent<engine::CanvasGroup>();
    if (!group) group = &gameObject().addComponent<engine::CanvasGroup>();
    group->interactable = false;
    return true;
}
