/*
 * Moves a button's face off its resting position and holds the click back until a routine has
 * raised it again. Left clicks and submits both enter through Activate, which ignores them while
 * that routine runs.
 */
#include "engine/ui/press_animated_button.hpp"

#include "engine/core/world.hpp"

namespace engine {

void PressAnimatedButton::onCreated() {
    Button::onCreated();
    if (RectTransform* f = face.get()) restingPosition = f->anchoredPosition();
}

void PressAnimatedButton::SetPressDepth(float distance) {
    if (RectTransform* f = face.get()) f->setAnchoredPosition(restingPosition + glm::vec2(0.0f, -distance));
}

void PressAnimatedButton::doStateTransition(SelectionState state) {
    Button::doStateTransition(state);
    // The routine owns the face's position while it runs.
    if (activation.running()) return;
    SetPressDepth(state == SelectionState::Pressed ? PressDepth : 0.0f);
}

void PressAnimatedButton::onPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) Activate();
}

void PressAnimatedButton::onSubmit() {
    Activate();
}

void PressAnimatedButton::Activate() {
    if (activation.running() || !isInteractable()) return;
    activation = startRoutine(ReleaseAndClick());
}

Routine PressAnimatedButton::ReleaseAndClick() {
    float elapsed = 0.0f;
    while (elapsed < ReleaseDuration) {
        const float left = 1.0f - elapsed / ReleaseDuration;
        // Halfway through, left is 0.5, so the face is 8 * 0.25 = 2 units down.
        SetPressDepth(PressDepth * left * left);
        co_await nextFrame();
        elapsed += world().time().unscaledDeltaTime;
    }
    SetPressDepth(0.0f);
    activation = RoutineHandle();
    // Asked again because the button may have been turned off during the animation.
    if (isInteractable()) onClick.invoke(&gameObject());
}

void PressAnimatedButton::onDisable() {
    activation.stop();
    // The stopped routine can no longer raise the face.
    SetPressDepth(0.0f);
    Button::onDisable();
}

} // namespace engine
