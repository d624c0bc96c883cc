/*
 * Sizes and places UI elements in one pass over a tree, finishing widths before heights start.
 * layoutTree lists the active rectangles parent first. For each axis it walks the list backwards,
 * so that groups total up their children, then forwards, so that an element is fitted before it
 * arranges its children. calculate leaves its totals in min_, preferred_ and flexible_; a parent
 * group reads them through sizesOf and the row or column arrange reads them back, so calculate has
 * to come first on an axis.
 */
#include "engine/ui/layout.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/graphics.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int ax(Axis a) {
    return static_cast<int>(a);
}

// A disabled group counts as absent, so the element then reports the sizes of its graphics
// instead.
LayoutGroup* groupOf(const GameObject& o) {
    for (auto* g : o.getComponents<LayoutGroup>())
        if (g->enabled()) return g;
    return nullptr;
}

LayoutElement* elementOf(const GameObject& o) {
    for (auto* e : o.getComponents<LayoutElement>())
        if (e->enabled()) return e;
    return nullptr;
}

// The sizes an element reports itself, before LayoutElement overrides: a group's from its
// children, a graphic's preferred size.
void ownSizes(RectTransform& rect, Axis axis, float& min, float& pref, float& flex) {
    min = 0;
    pref = 0;
    flex = 0;
    GameObject& o = rect.gameObject();
    // These are the totals kept by the group's last calculate. During a pass they are current,
    // because children are calculated before their parents.
    if (LayoutGroup* g = groupOf(o)) {
        min = g->minSize(axis);
        pref = g->preferredSize(axis);
        flex = g->flexibleSize(axis);
        return;
    }
    for (auto* gr : o.getComponents<Graphic>()) {
        if (!gr->enabled()) continue;
        const float p = axis == Axis::Horizontal ? gr->preferredWidth() : gr->preferredHeight();
        // A negative size means the graphic has no preference. With several graphics the largest
        // wins, and min stays 0, so a parent group may shrink the element below its preferred
        // size.
        if (p >= 0) pref = std::max(pref, p);
    }
}

void sizesOf(RectTransform& rect, Axis axis, float& min, float& pref, float& flex) {
    ownSizes(rect, axis, min, pref, flex);
    if (LayoutElement* e = elementOf(rect.gameObject())) {
        const bool h = axis == Axis::Horizontal;
        const float m = h ? e->minWidth : e->minHeight;
        const float p = h ? e->preferredWidth : e->preferredHeight;
        const float f = h ? e->flexibleWidth : e->flexibleHeight;
        if (m >= 0) min = m;
        if (p >= 0) pref = p;
        if (f >= 0) flex = f;
    }
    // Keeps pref at or above min, which the interpolation in arrange relies on. A minimum of 50 on
    // an element that prefers 30 gives 50 for both.
    pref = std::max(pref, min);
}

void collect(GameObject& o, std::vector<RectTransform*>& out) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    // Pushed before its children, so the list runs parent first. An object without a RectTransform
    // is not listed, but its children are still visited.
    if (auto* r = o.getComponent<RectTransform>()) out.push_back(r);
    for (GameObject* c : o.children())
        collect(*c, out);
}

// Runs after the parent group has placed this element and before the element arranges its own
// children, so a fitted size replaces the one the parent gave and the children are placed inside
// it. With both fitters on one object, the aspect ratio is applied last.
void applyFitters(RectTransform& rect, Axis axis) {
    GameObject& o = rect.gameObject();
    const int i = ax(axis);
    if (auto* f = o.getComponent<ContentSizeFitter>(); f && f->enabled()) {
        const auto mode = axis == Axis::Horizontal ? f->horizontalFit : f->verticalFit;
        if (mode != ContentSizeFitter::FitMode::Unconstrained) {
            float min = 0, pref = 0, flex = 0;
            sizesOf(rect, axis, min, pref, flex);
            rect.setSizeWithCurrentAnchors(axis, mode == ContentSizeFitter::FitMode::MinSize ? min : pref);
        }
    }
    if (auto* a = o.getComponent<AspectRatioFitter>(); a && a->enabled()) {
        const float ratio = a->aspectRatio > 0 ? a->aspectRatio : 1.0f;
        using M = AspectRatioFitter::AspectMode;
        switch (a->aspectMode) {
        case M::None:
            break;
        case M::WidthControlsHeight:
            // Waits for the vertical step because the width is settled by then.
            if (axis == Axis::Vertical) rect.setSizeWithCurrentAnchors(Axis::Vertical, rect.width() / ratio);
            break;
        case M::HeightControlsWidth:
            if (axis == Axis::Horizontal)
                rect.setSizeWithCurrentAnchors(Axis::Horizontal, rect.height() * ratio);
            break;
        case M::FitInParent:
        case M::EnvelopeParent: {
            RectTransform* p = rect.parentRect();
            if (!p) break;
            const glm::vec2 ps = p->size();
            if (ps.x <= 0 || ps.y <= 0) break;
            // Starts from the full parent width and switches to the full parent height if that
            // suits the mode. In a 200 by 100 parent with ratio 1, the first try is 200 by 200,
            // which is too tall: FitInParent takes 100 by 100, while EnvelopeParent keeps 200 by
            // 200 and covers the parent.
            glm::vec2 size{ps.x, ps.x / ratio};
            const bool tooTall = size.y > ps.y;
            if (a->aspectMode == M::FitInParent ? tooTall : !tooTall) size = {ps.y * ratio, ps.y};
            glm::vec2 position = rect.anchoredPosition(), sizeDelta = rect.sizeDelta();
            position[i] = 0;
            // With anchors stretched over the parent, sizeDelta is the difference from the
            // parent's size: 100 wide in a 200 parent is stored as -100. Only the current axis is
            // written; the other one waits for its own step.
            sizeDelta[i] = size[i] - ps[i];
            rect.setAnchors({0, 0}, {1, 1});
            rect.setAnchoredPosition(position);
            rect.setSizeDelta(sizeDelta);
            break;
        }
        }
    }
}

void layoutTree(GameObject& root) {
    {
        // While this lives, the moves made by the pass raise the geometry generation but do not
        // mark the canvas for another pass.
        LayoutPassScope pass;
        std::vector<RectTransform*> nodes;
        collect(root, nodes);
        for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
            // Backwards through a parent-first list means children first, so a nested group has
            // its totals ready when the group around it asks for them.
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                if (LayoutGroup* g = groupOf((*it)->gameObject())) g->calculate(axis);
            // Forwards, so that an element's size is set by its parent before it divides that size
            // among its own children.
            for (RectTransform* r : nodes) {
                applyFitters(*r, axis);
                if (LayoutGroup* g = groupOf(r->gameObject())) g->arrange(axis);
            }
        }
    }
    updateRects(root);
    // Only a root canvas has a pending mark to clear; a tree whose top is a plain rectangle is
    // laid out without this step.
    if (auto* c = root.getComponent<Canvas>(); c && c->isRootCanvas()) c->markLaidOut();
}

} // namespace

// For an element with an enabled group, this and the two functions below return what the last
// calculate stored, so a change of the group's settings shows only after a layout pass.
float layoutMinSize(RectTransform& rect, Axis axis) {
    float m, p, f;
    sizesOf(rect, axis, m, p, f);
    return m;
}
float layoutPreferredSize(RectTransform& rect, Axis axis) {
    float m, p, f;
    sizesOf(rect, axis, m, p, f);
    return p;
}
float layoutFlexibleSize(RectTransform& rect, Axis axis) {
    float m, p, f;
    sizesOf(rect, axis, m, p, f);
    return f;
}

// Both calculate and arrange take their children from here, in hierarchy order, so they measure
// and place by the same rules.
std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (GameObject* c : gameObject().children()) {
        if (!c->activeInHierarchy() || c->pendingDestroy()) continue;
        auto* r = c->getComponent<RectTransform>();
        if (!r) continue;
        // The parent group neither measures nor moves such a child, but layoutTree still runs the
        // child's own fitters and groups.
        if (LayoutElement* e = elementOf(*c); e && e->ignoreLayout) continue;
        out.push_back(r);
    }
    return out;
}

// Reads the anchor's number as a cell of a 3 by 3 table: the remainder gives the column, the whole
// quotient the row. Value 5 gives 2 * 0.5 = 1 across and 1 * 0.5 = 0.5 down.
float LayoutGroup::alignmentOn(Axis axis) const {
    const int a = static_cast<int>(childAlignment);
    return axis == Axis::Horizontal ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::startOffset(Axis axis, float requiredWithoutPadding) const {
    const bool h = axis == Axis::Horizontal;
    const float required =
        requiredWithoutPadding + (h ? padding.left + padding.right : padding.top + padding.bottom);
    auto* self = gameObject().getComponent<RectTransform>();
    const float available = self ? self->rect().size()[ax(axis)] : 0.0f;
    // Shares out the free space by the alignment. With 100 available, 10 of left padding and
    // content of 50, the free 40 at alignment 0.5 gives 10 + 20 = 30. If the content is too large
    // the free space is negative, so centred content sticks out on both sides.
    return (h ? padding.left : padding.top) + (available - required) * alignmentOn(axis);
}

void LayoutGroup::setChild(RectTransform& child, Axis axis, float pos, float size) const {
    const int i = ax(axis);
    // This pins both anchors of the axis to the left or top edge, so vertical positions in the
    // groups count downwards from the top, and sizeDelta becomes the child's actual size.
    child.setInsetAndSizeFromParentEdge(axis == Axis::Horizontal ? RectEdge::Left : RectEdge::Top, pos, size);
    (void)i;
}

void LayoutGroup::setChildPos(RectTransform& child, Axis axis, float pos) const {
    // Passing sizeDelta back as the size leaves it unchanged, so repeated passes do not make the
    // child grow or shrink.
    setChild(child, axis, pos, child.sizeDelta()[ax(axis)]);
}

void HorizontalOrVerticalLayoutGroup::childSizes(RectTransform& child, Axis axis, bool control, bool expand,
                                                 float& min, float& pref, float& flex) const {
    if (!control) {
        // With min equal to pref and no flex, the child's current size goes into the totals as it
        // is.
        min = child.sizeDelta()[ax(axis)];
        pref = min;
        flex = 0;
    } else {
        sizesOf(child, axis, min, pref, flex);
    }
    // A weight of at least 1 gives the child a share of the surplus. For an uncontrolled child
    // only its cell grows, not the child itself.
    if (expand) flex = std::max(flex, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::calculate(Axis axis) {
    const bool h = axis == Axis::Horizontal;
    const float pad = h ? padding.left + padding.right : padding.top + padding.bottom;
    const bool control = h ? childControlWidth : childControlHeight;
    const bool expand = h ? childForceExpandWidth : childForceExpandHeight;
    // True when the measured axis runs across the stacking direction: widths in a column or
    // heights in a row. The group then needs room for its largest child instead of the sum of
    // them.
    const bool alongOther = vertical_ == h;
    float totalMin = pad, totalPref = pad, totalFlex = 0;
    const auto children = layoutChildren();
    for (RectTransform* c : children) {
        float min, pref, flex;
        childSizes(*c, axis, control, expand, min, pref, flex);
        if (alongOther) {
            totalMin = std::max(min + pad, totalMin);
            totalPref = std::max(pref + pad, totalPref);
            totalFlex = std::max(flex, totalFlex);
        } else {
            totalMin += min + spacing;
            totalPref += pref + spacing;
            totalFlex += flex;
        }
    }
    if (!alongOther && !children.empty()) {
        // The loop added one gap per child, but gaps lie only between children. With padding 10,
        // spacing 5 and children of 30 and 50: 10 + 35 + 55 - 5 = 95. An empty group skips this
        // and asks for its padding alone.
        totalMin -= spacing;
        totalPref -= spacing;
    }
    totalPref = std::max(totalMin, totalPref);
    min_[ax(axis)] = totalMin;
    preferred_[ax(axis)] = totalPref;
    flexible_[ax(axis)] = totalFlex;
}

void HorizontalOrVerticalLayoutGroup::arrange(Axis axis) {
    auto* self = gameObject().getComponent<RectTransform>();
    if (!self) return;
    const bool h = axis == Axis::Horizontal;
    const float size = self->rect().size()[ax(axis)];
    const bool control = h ? childControlWidth : childControlHeight;
    const bool expand = h ? childForceExpandWidth : childForceExpandHeight;
    const float align = alignmentOn(axis);
    const bool alongOther = vertical_ == h;
    const float pad = h ? padding.left + padding.right : padding.top + padding.bottom;
    const auto children = layoutChildren();

    if (alongOther) {
        const float inner = size - pad;
        for (RectTransform* c : children) {
            float min, pref, flex;
            childSizes(*c, axis, control, expand, min, pref, flex);
            const float required = std::clamp(inner, min, flex > 0 ? size : pref);
            const float start = startOffset(axis, required);
            if (control) {
                setChild(*c, axis, start, required);
            } else {
                // An uncontrolled child keeps its size and is aligned within its cell: a child of
                // 40 in a cell of 100 at alignment 0.5 moves in by 30.
                const float offsetInCell = (required - c->sizeDelta()[ax(axis)]) * align;
                setChildPos(*c, axis, start + offsetInCell);
            }
        }
        return;
    }

    float pos = h ? padding.left : padding.top;
    float itemFlexMultiplier = 0;
    // Measured against the total that calculate stored for this axis, which already includes
    // padding and gaps.
    const float surplus = size - preferred_[ax(axis)];
    if (surplus > 0) {
        // With no flexible child to take the surplus, the whole block is moved by the alignment.
        // Otherwise the surplus is split by weight: 60 spare over a total weight of 3 gives 20 per
        // unit.
        if (flexible_[ax(axis)] == 0)
            pos = startOffset(axis, preferred_[ax(axis)] - pad);
        else if (flexible_[ax(axis)] > 0)
            itemFlexMultiplier = surplus / flexible_[ax(axis)];
    }
    float minMaxLerp = 0;
    // Finds how far the group lies between its minimum and preferred totals: size 150 between 100
    // and 200 gives 0.5, so a child with min 20 and pref 60 gets 40. Equal totals skip the
    // division, and below the minimum the children keep their min and overflow.
    if (min_[ax(axis)] != preferred_[ax(axis)])
        minMaxLerp =
            std::clamp((size - min_[ax(axis)]) / (preferred_[ax(axis)] - min_[ax(axis)]), 0.0f, 1.0f);
    for (RectTransform* c : children) {
        float min, pref, flex;
        childSizes(*c, axis, control, expand, min, pref, flex);
        const float childSize = min + (pref - min) * minMaxLerp + flex * itemFlexMultiplier;
        if (control) {
            setChild(*c, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - c->sizeDelta()[ax(axis)]) * align;
            setChildPos(*c, axis, pos + offsetInCell);
        }
        // Advances by the cell rather than by the child's own size, so an uncontrolled child
        // smaller than its cell does not pull the next one closer.
        pos += childSize + spacing;
    }
}

int GridLayoutGroup::columns(float width, int count) const {
    // A count below 1 is treated as 1 here and in the other constraint branches, since the counts
    // are used as divisors.
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    if (constraint == Constraint::FixedRowCount)
        return std::max(1, (count + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
    const float step = cellSize.x + spacing.x;
    if (step <= 0) return std::max(1, count);
    // The last column needs no gap after it, hence the extra spacing. Three cells of 100 with gaps
    // of 10 need 320, and (320 + 10) / 110 is exactly 3; the 0.001 keeps float rounding from
    // dropping it to 2.
    return std::max(
        1, static_cast<int>(std::floor((width - padding.left - padding.right + spacing.x + 0.001f) / step)));
}

void GridLayoutGroup::calculate(Axis axis) {
    const int n = static_cast<int>(layoutChildren().size());
    if (axis == Axis::Horizontal) {
        int minCols = 1, prefCols = 1;
        if (constraint == Constraint::FixedColumnCount) {
            minCols = prefCols = std::max(1, constraintCount);
        } else if (constraint == Constraint::FixedRowCount) {
            minCols = prefCols =
                std::max(1, (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
        } else {
            // Prefers a roughly square grid: 10 children give 4 columns. The minimum stays at one
            // column, so a parent may squeeze the grid down to that.
            prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
        }
        const float pad = padding.left + padding.right;
        min_[0] = pad + cellSize.x * minCols + spacing.x * (minCols - 1);
        preferred_[0] = pad + cellSize.x * prefCols + spacing.x * (prefCols - 1);
        flexible_[0] = 0;
    } else {
        auto* self = gameObject().getComponent<RectTransform>();
        const float width = self ? self->width() : 0.0f;
        // Uses the width set by the horizontal step, so the height matches the columns that really
        // fit. Rows round up: 10 children in 4 columns take 3. An empty grid still asks for one
        // row.
        const int cols = columns(width, n);
        const int rows = std::max(1, (n + cols - 1) / cols);
        const float v = padding.top + padding.bottom + cellSize.y * rows + spacing.y * (rows - 1);
        min_[1] = preferred_[1] = v;
        flexible_[1] = 0;
    }
}

void GridLayoutGroup::arrange(Axis axis) {
    // Cells are placed on both axes once widths are known.
    if (axis != Axis::Vertical) return;
    auto* self = gameObject().getComponent<RectTransform>();
    if (!self) return;
    const auto children = layoutChildren();
    const int n = static_cast<int>(children.size());
    // Without children the clamps below would get an upper bound of 0 under a lower bound of 1.
    if (n == 0) return;
    const glm::vec2 size = self->size();
    int cellsX = columns(size.x, n);
    int cellsY;
    if (constraint == Constraint::FixedRowCount) {
        cellsY = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedColumnCount) {
        cellsY = (n + cellsX - 1) / cellsX;
    } else {
        const float step = cellSize.y + spacing.y;
        cellsY = step <= 0
                     ? n
                     : std::max(1, static_cast<int>(std::floor(
                                       (size.y - padding.top - padding.bottom + spacing.y + 0.001f) / step)));
    }
    // perMain is the number of cells in one line along the start axis. actualX and actualY are the
    // cells counted for alignment, so 2 children in a grid with room for 5 columns are centred as
    // a block of 2. Rows beyond those that fit are not counted and run past the end.
    int perMain, actualX, actualY;
    if (startAxis == StartAxis::Horizontal) {
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, (n + perMain - 1) / perMain);
    }
    const glm::vec2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                             actualY * cellSize.y + (actualY - 1) * spacing.y};
    const glm::vec2 start{startOffset(Axis::Horizontal, required.x), startOffset(Axis::Vertical, required.y)};
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == StartAxis::Horizontal) {
            // With 3 cells to a line, child 5 lands in column 2 of row 1; filling by columns
            // instead puts it in column 1, row 2.
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        setChild(*children[i], Axis::Horizontal, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        setChild(*children[i], Axis::Vertical, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

void updateLayout(World& world) {
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->isRootCanvas() && c->needsLayout()) layoutTree(c->gameObject());
}

void forceRebuild(GameObject& root) {
    GameObject* top = &root;
    // Climbs the whole chain and keeps the highest object with a RectTransform, because a size
    // changed below can alter the groups above it. If there is none, the given object is used.
    for (GameObject* o = &root; o; o = o->parent())
        if (o->getComponent<RectTransform>()) top = o;
    layoutTree(*top);
}

void forceRebuild(RectTransform& root) {
    forceRebuild(root.gameObject());
}

} // namespace engine
