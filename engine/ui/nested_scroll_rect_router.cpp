/*
 * Sums the deltas of a drag until they show a direction, then forwards the drag to one scroll
 * view.
 */
#include "engine/ui/nested_scroll_rect_router.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace engine {

ScrollRect* NestedScrollRectRouter::chosen() const {
    return routeToParent ? parentVerticalScroll.get() : childHorizontalScroll.get();
}

void NestedScrollRectRouter::onBeginDrag(PointerEventData& /*e*/) {
    directionLocked = false;
    routeToParent = false;
    totalDelta = {0.0f, 0.0f};
}

void NestedScrollRectRouter::onDrag(PointerEventData& e) {
    totalDelta += e.delta;
    if (!directionLocked) {
        // Moves of (5, 4) and (4, 6) sum to (9, 10), about 13.5 long: past the default threshold,
        // and routed to the parent.
        if (glm::length(totalDelta) < lockThreshold) return;
        directionLocked = true;
        routeToParent = std::abs(totalDelta.y) > std::abs(totalDelta.x);
        // The chosen view gets its begin only now, just before its first move.
        if (ScrollRect* s = chosen()) s->onBeginDrag(e);
    }
    if (ScrollRect* s = chosen()) s->onDrag(e);
}

void NestedScrollRectRouter::onEndDrag(PointerEventData& e) {
    if (!directionLocked) return;
    if (ScrollRect* s = chosen()) s->onEndDrag(e);
}

} // namespace engine
