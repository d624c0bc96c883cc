#include "game/gui/gui_window.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/window_animator.hpp"

void GuiWindow::playWindowState(std::string_view state) {
    engine::WindowAnimator* anim = gameObject().getComponent<engine::WindowAnimator>();
    if (!anim) anim = &gameObject().addComponent<engine::WindowAnimator>();
    anim->play(state);
    engine::logInfo("PLAY: {}", state);
}

bool GuiWindow::beginClosing() {
    if (closing_) return false;
    closing_ = true;
    auto* group = gameObject().getComponent<engine::CanvasGroup>();
    if (!group) group = &gameObject().addComponent<engine::CanvasGroup>();
    group->interactable = false;
    return true;
}
