/*
 * A drag runs as begin, moves, end: the canvas group cached at creation stops taking raycasts at
 * the first and takes them again at the last, while each move adds the pointer's step to the local
 * position.
 */
#include "game/core/draggable.hpp"

void Draggable::onCreated() {
    canvasGroup = gameObject().getComponent<engine::CanvasGroup>();
}

void Draggable::onBeginDrag(engine::PointerEventData&) {
    if (engine::CanvasGroup* group = canvasGroup.get()) group->blocksRaycasts = false;
}

void Draggable::onDrag(engine::PointerEventData& eventData) {
    const glm::vec2 moved = pointerMovement(eventData);
    // A reference into the transform, so the two additions move the object; z stays as it was.
    glm::vec3& position = transform().localPosition;
    position.x += moved.x;
    position.y += moved.y;
    gameObject().setAsLastSibling();
}

void Draggable::onEndDrag(engine::PointerEventData&) {
    if (engine::CanvasGroup* group = canvasGroup.get()) group->blocksRaycasts = true;
}

// Subtracting two converted points cancels the parent's origin and leaves only the movement.
glm::vec2 Draggable::pointerMovement(const engine::PointerEventData& eventData) const {
    // In the parent's units, so that the object stays under the pointer at any canvas scale.
    if (auto* rect = gameObject().getComponent<engine::RectTransform>())
        if (engine::RectTransform* parent = rect->parentRect())
            return parent->screenToLocal(eventData.position) -
                   parent->screenToLocal(eventData.position - eventData.delta);
    // Screen pixels run down, positions up.
    return {eventData.delta.x, -eventData.delta.y};
}
