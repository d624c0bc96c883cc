#pragma once

#include "engine/ui/events.hpp"
#include "engine/ui/rect_transform.hpp"

// Moves its object with the pointer while it is dragged and draws it above its siblings. While the
// drag lasts its UI group lets the pointer through, so that a drop target under it gets the drop.
class Draggable : public engine::Component,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void onBeginDrag(engine::PointerEventData& eventData) override;
    void onDrag(engine::PointerEventData& eventData) override;
    void onEndDrag(engine::PointerEventData& eventData) override;

protected:
    void onCreated() override;

private:
    glm::vec2 pointerMovement(const engine::PointerEventData& eventData) const;
};
