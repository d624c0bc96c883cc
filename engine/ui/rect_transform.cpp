/*
 * Turns anchors, pivots, offsets and sizes into rectangles in canvas and screen space, and tracks
 * when a kept result is out of date. Setters raise one shared generation number and, outside a
 * layout pass, mark the root canvas above for layout. geometry() recomputes a stale element after
 * its parents, while updateRects does a whole tree in one walk. The root canvas supplies the size
 * and the scale from canvas units to pixels. The CanvasGroup functions at the end combine settings
 * by climbing the parents.
 */
#include "engine/ui/rect_transform.hpp"

#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Raised by every change that can move a rectangle; a kept geometry of an older generation is stale.
std::uint64_t gGeneration = 1;
// Set while a layout pass runs: its own changes need no further pass.
int gLayoutDepth = 0;

// A canvas is a root when its direct parent is missing or has no RectTransform. One placed inside
// another element gives null here and is sized like any other rectangle.
Canvas* rootCanvasOf(const GameObject& o) {
    if (auto* c = o.getComponent<Canvas>())
        if (!o.parent() || !o.parent()->getComponent<RectTransform>()) return c;
    return nullptr;
}

glm::vec2 xy(const glm::vec3& v) {
    return {v.x, v.y};
}

} // namespace

LayoutPassScope::LayoutPassScope() {
    // A counter rather than a flag, so that an inner scope ending does not end the outer one.
    ++gLayoutDepth;
}

LayoutPassScope::~LayoutPassScope() {
    --gLayoutDepth;
}

// Elements below may keep a pointer to this one in their geometry.
RectTransform::~RectTransform() {
    ++gGeneration;
}

void RectTransform::setAnchorMin(glm::vec2 value) {
    anchorMin_ = value;
    changed();
}

void RectTransform::setAnchorMax(glm::vec2 value) {
    anchorMax_ = value;
    changed();
}

void RectTransform::setAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    changed();
}

void RectTransform::setPivot(glm::vec2 value) {
    pivot_ = value;
    changed();
}

void RectTransform::setAnchoredPosition(glm::vec2 value) {
    anchoredPosition_ = value;
    changed();
}

void RectTransform::setSizeDelta(glm::vec2 value) {
    sizeDelta_ = value;
    changed();
}

// Moves the lower-left corner and keeps the upper-right one still. With pivot 0.5, raising an
// offset by 10 takes 10 from the size and moves the position by 5, so the far edge shifts by 5 - 5
// = 0. setOffsetMax mirrors this.
void RectTransform::setOffsetMin(glm::vec2 value) {
    const glm::vec2 offset = value - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (glm::vec2(1.0f) - pivot_);
    changed();
}

void RectTransform::setOffsetMax(glm::vec2 value) {
    const glm::vec2 offset = value - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    changed();
}

void RectTransform::setRect(float left, float top, float right, float bottom) {
    // The arguments are distances inwards from the edges, so right and top are negated to become
    // offsets.
    setOffsetMin({left, bottom});
    setOffsetMax({-right, -top});
}

void RectTransform::stretch(float left, float top, float right, float bottom) {
    setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    setRect(left, top, right, bottom);
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const RectTransform* p = parentRect();
    const float parentSize = p ? p->rect().size()[i] : 0.0f;
    // Solves rect()'s size formula for sizeDelta: a size of 150 in a parent of 200 with anchors at
    // 0 and 1 is stored as -50. The anchored position stays, so the element grows around its
    // pivot.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    changed();
}

void RectTransform::setInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // The position is that of the pivot, measured from the edge. With inset 10, size 40 and pivot
    // 0.5 the left edge gives 30, and the top edge gives -30 because y points up.
    anchoredPosition_[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    changed();
}

void RectTransform::changed() {
    ++gGeneration;
    // The generation goes up even inside a layout pass, since rectangles do move then; only the
    // request for another pass is held back.
    if (gLayoutDepth == 0) markLayoutDirty(gameObject());
}

void RectTransform::onEnable() {
    changed();
}

void RectTransform::onDisable() {
    changed();
}

void RectTransform::onHierarchyChanged(GameObject* oldParent) {
    // The groups that held this element before have to close the gap, and they may belong to
    // another canvas than the new parent.
    if (oldParent) markLayoutDirty(*oldParent);
    changed();
}

// Works straight from the current fields up through the parents without the kept geometry, so the
// layout pass reads sizes it has just set. The rectangle is relative to the pivot: a width of 100
// with pivot 0.5 starts at -50.
UiRect RectTransform::rect() const {
    glm::vec2 size = sizeDelta_;
    if (Canvas* c = rootCanvasOf(gameObject())) {
        size = c->size();
    } else if (const RectTransform* p = parentRect()) {
        size += p->rect().size() * (anchorMax_ - anchorMin_);
    }
    return {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
}

glm::vec2 RectTransform::pivotInParent() const {
    const RectTransform* p = parentRect();
    if (!p) return anchoredPosition_;
    const UiRect pr = p->rect();
    // Turns the anchors into points inside the parent's rectangle; the pivot then picks a spot
    // between them, and the anchored position is added to it.
    const glm::vec2 aMin = pr.min() + pr.size() * anchorMin_;
    const glm::vec2 aMax = pr.min() + pr.size() * anchorMax_;
    return aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
}

bool RectTransform::ownInputsMoved() const {
    const Geometry& g = geometry_;
    const Transform& t = transform();
    // Position, scale and screen size are compared by value because nothing here raises the
    // generation when they change.
    if (xy(t.localPosition) != g.localPosition || xy(t.localScale) != g.localScale) return true;
    return g.ownRootCanvas && g.ownRootCanvas->screenSize() != g.screenSize;
}

bool RectTransform::fresh() const {
    // Climbs by the parent pointers kept in the geometry. The generation is checked before a
    // pointer is followed, and the destructor raises the generation, so a pointer to a destroyed
    // parent is not reached.
    for (const RectTransform* r = this; r; r = r->geometry_.parent)
        if (r->geometry_.generation != gGeneration || r->ownInputsMoved()) return false;
    return true;
}

const RectTransform::Geometry& RectTransform::geometry() const {
    if (!fresh()) {
        // What was computed below this element from its old place is stale too.
        if (geometry_.generation != 0 && ownInputsMoved()) ++gGeneration;
        const RectTransform* p = parentRect();
        // The parent has to be current first, because compute reads its kept values. This call may
        // raise the generation again; compute runs afterwards and stamps the latest one.
        if (p) p->geometry();
        compute(p);
    }
    return geometry_;
}

// The same sums as rect() and pivotInParent(), from the parent's kept rectangle.
void RectTransform::compute(const RectTransform* parentRect) const {
    Geometry& g = geometry_;
    const Geometry* parent = parentRect ? &parentRect->geometry_ : nullptr;
    const Transform& t = transform();
    g.generation = gGeneration;
    g.parent = parentRect;
    g.localPosition = xy(t.localPosition);
    g.localScale = xy(t.localScale);
    g.ownRootCanvas = rootCanvasOf(gameObject());
    if (Canvas* c = g.ownRootCanvas) {
        g.screenSize = c->screenSize();
        const glm::vec2 size = c->size();
        g.local = {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
        // Puts the canvas's lower-left corner at (0, 0) whatever its pivot is. The canvas's own
        // position and scale play no part.
        g.origin = size * pivot_;
        g.scale = glm::vec2(1.0f);
        g.rootCanvas = c;
    } else if (!parent) {
        g.local = {-sizeDelta_.x * pivot_.x, -sizeDelta_.y * pivot_.y, sizeDelta_.x, sizeDelta_.y};
        g.origin = g.localPosition;
        g.scale = glm::vec2(1.0f);
        g.rootCanvas = nullptr;
    } else {
        const UiRect& pr = parent->local;
        const glm::vec2 size = sizeDelta_ + pr.size() * (anchorMax_ - anchorMin_);
        g.local = {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
        const glm::vec2 aMin = pr.min() + pr.size() * anchorMin_;
        const glm::vec2 aMax = pr.min() + pr.size() * anchorMax_;
        // The transform's localPosition is added on top of the anchored position, so it shifts the
        // element without changing its layout values.
        const glm::vec2 local = aMin + (aMax - aMin) * pivot_ + anchoredPosition_ + g.localPosition;
        // The offset is scaled by the parent's accumulated scale; the element's own scale affects
        // only its rectangle and what lies below it.
        g.origin = parent->origin + parent->scale * local;
        g.scale = parent->scale * g.localScale;
        g.rootCanvas = parent->rootCanvas;
    }
    const glm::vec2 a = g.origin + g.scale * g.local.min();
    const glm::vec2 b = g.origin + g.scale * g.local.max();
    // A negative scale swaps the corners, so they are sorted to keep width and height positive.
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    g.canvasRect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    if (Canvas* c = g.rootCanvas) {
        const UiRect& r = g.canvasRect;
        const float s = c->scaleFactor();
        const float screenH = c->screenSize().y;
        // Canvas y runs up from the bottom and screen y down from the top. At scale 2 on a screen
        // 1080 high, a rectangle at y 10 with height 40 has its top at 1080 - 100 = 980.
        g.screenRect = {r.x * s, screenH - (r.y + r.height) * s, r.width * s, r.height * s};
    } else {
        g.screenRect = {};
    }
}

void updateRects(GameObject& root) {
    if (!root.activeInHierarchy() || root.pendingDestroy()) return;
    // One new generation for the whole walk: every element below is computed again in it.
    ++gGeneration;
    auto walk = [](auto& self, GameObject& o, const RectTransform* parent) -> void {
        RectTransform* rt = o.getComponent<RectTransform>();
        if (rt) rt->compute(parent);
        // Below an object without a RectTransform the parent passed on is null, the same answer
        // parentRect() gives.
        for (GameObject* c : o.children())
            if (c->activeSelf() && !c->pendingDestroy()) self(self, *c, rt);
    };
    RectTransform* rt = root.getComponent<RectTransform>();
    const RectTransform* parent = rt ? rt->parentRect() : nullptr;
    // The walk starts at root, so the rectangle above it is brought up to date separately before
    // it is read.
    if (parent) parent->geometry();
    walk(walk, root, parent);
}

glm::vec2 RectTransform::screenCentre() const {
    const ScreenRect r = screenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

glm::vec2 RectTransform::screenToLocal(glm::vec2 screen) const {
    const Geometry& g = geometry();
    if (!g.rootCanvas) return screen;
    const glm::vec2 c = g.rootCanvas->screenToCanvas(screen);
    glm::vec2 s = g.scale;
    // A scale of zero has no inverse; the tiny divisor avoids dividing by zero.
    if (s.x == 0) s.x = 1e-6f;
    if (s.y == 0) s.y = 1e-6f;
    return (c - g.origin) / s;
}

glm::vec2 RectTransform::localToScreen(glm::vec2 local) const {
    const Geometry& g = geometry();
    if (!g.rootCanvas) return local;
    return g.rootCanvas->canvasToScreen(g.origin + g.scale * local);
}

bool RectTransform::containsScreenPoint(glm::vec2 screen) const {
    const ScreenRect r = screenRect();
    // All four edges count as inside, so two elements that share an edge both contain a point on
    // it.
    return screen.x >= r.x && screen.x <= r.x + r.w && screen.y >= r.y && screen.y <= r.y + r.h;
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    return gameObject().getComponentInParent<Canvas>();
}

RectTransform& ensureRect(GameObject& object) {
    if (auto* r = object.getComponent<RectTransform>()) return *r;
    return object.addComponent<RectTransform>();
}

glm::vec2 Canvas::screenSize() const {
    if (screenSizeOverride.x > 0 && screenSizeOverride.y > 0) return screenSizeOverride;
    return Input::instance().screenSize();
}

float Canvas::scaleFactor() const {
    const glm::vec2 screen = screenSize();
    // The factor is kept until one of its three inputs changes, which spares the logarithms on
    // repeated calls.
    if (screen != scaledFor_ || referenceResolution != scaledReference_ ||
        matchWidthOrHeight != scaledMatch_) {
        scaledFor_ = screen;
        scaledReference_ = referenceResolution;
        scaledMatch_ = matchWidthOrHeight;
        if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) {
            scale_ = 1.0f;
        } else {
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            const float lw = std::log2(screen.x / referenceResolution.x);
            const float lh = std::log2(screen.y / referenceResolution.y);
            // Blends the width and height ratios as powers of two: 0 follows the width, 1 the
            // height. A 2000 by 1000 screen with a 1000 by 1000 reference and a match of 0.5 gives
            // 2^0.5, about 1.41.
            scale_ = std::exp2(lw + (lh - lw) * m);
        }
    }
    return scale_;
}

glm::vec2 Canvas::size() const {
    // The size in canvas units: a screen 1920 wide at scale 2 is 960 units wide.
    return screenSize() / scaleFactor();
}

glm::vec2 Canvas::canvasToScreen(glm::vec2 p) const {
    const float s = scaleFactor();
    return {p.x * s, screenSize().y - p.y * s};
}

glm::vec2 Canvas::screenToCanvas(glm::vec2 screen) const {
    const float s = scaleFactor();
    return {screen.x / s, (screenSize().y - screen.y) / s};
}

bool Canvas::isRootCanvas() const {
    return rootCanvasOf(gameObject()) == this;
}

void Canvas::markLaidOut() {
    layoutDirty_ = false;
    laidOutScreenSize_ = screenSize();
}

void Canvas::onEnable() {
    // Rectangles below take their size and scale from the canvas, so what was computed for them
    // goes stale with it.
    ++gGeneration;
    layoutDirty_ = true;
}

void Canvas::onDisable() {
    ++gGeneration;
}

Canvas* rootCanvasAbove(const GameObject& object) {
    // Nested canvases are passed over, so a change anywhere in the tree marks the root, which is
    // the one updateLayout checks.
    for (const GameObject* o = &object; o; o = o->parent())
        if (Canvas* c = rootCanvasOf(*o)) return c;
    return nullptr;
}

void markLayoutDirty(const GameObject& object) {
    if (Canvas* c = rootCanvasAbove(object)) c->markLayoutDirty();
}

float groupAlpha(const GameObject& object) {
    float a = 1.0f;
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled()) {
            // Alphas multiply up the chain: 0.5 inside 0.5 gives 0.25. A group that ignores its
            // parents still applies its own value before the climb stops.
            a *= std::clamp(g->alpha, 0.0f, 1.0f);
            if (g->ignoreParentGroups) break;
        }
    }
    return a;
}

bool groupBlocksRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled()) {
            // A single enabled group that says no decides the answer. Its own flag is read before
            // ignoreParentGroups, which only shields it from the groups above; groupInteractable
            // follows the same order.
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

bool groupInteractable(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

} // namespace engine
