#pragma once

#include "engine/ui/controls.hpp"

#include <glm/vec2.hpp>

namespace engine {

// Sits on a horizontal scroll view that lies inside a vertical one and hands each drag to one of the
// two: once the drag has moved lockThreshold screen pixels, mostly up or down goes to the parent,
// anything else (a tie too) to the child, and the rest of that drag goes there. The scroll view on
// the same object then gets its drags only through the router.
class NestedScrollRectRouter : public Component,
                               public IBeginDragHandler,
                               public IDragHandler,
                               public IEndDragHandler {
public:
    Ref<ScrollRect> childHorizontalScroll;
    Ref<ScrollRect> parentVerticalScroll;
    float lockThreshold = 12.0f;
    bool directionLocked = false;
    bool routeToParent = false;
    glm::vec2 totalDelta{0.0f};

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;

private:
    ScrollRect* chosen() const;
};

} // namespace engine
