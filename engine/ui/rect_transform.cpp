#include "engine/ui/rect_transform.hpp"

#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Maps an element's local point (relative to its pivot) to canvas units: origin + scale * local.
struct UiXform {
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};
    Canvas* canvas = nullptr;
};

Canvas* rootCanvasOf(const GameObject& o) {
    if (auto* c = o.getComponent<Canvas>())
        if (!o.parent() || !o.parent()->getComponent<RectTransform>()) return c;
    return nullptr;
}

UiXform xformOf(const RectTransform& rt) {
    const GameObject& o = rt.gameObject();
    if (Canvas* c = rootCanvasOf(o)) {
        UiXform x;
        x.origin = c->size() * rt.pivot;
        x.canvas = c;
        return x;
    }
    RectTransform* parent = rt.parentRect();
    if (!parent) {
        UiXform x;
        x.origin = glm::vec2(o.transform().localPosition);
        return x;
    }
    UiXform px = xformOf(*parent);
    const glm::vec2 local = rt.pivotInParent() + glm::vec2(o.transform().localPosition);
    UiXform x;
    x.origin = px.origin + px.scale * local;
    x.scale = px.scale * glm::vec2(o.transform().localScale);
    x.canvas = px.canvas;
    return x;
}

} // namespace

void RectTransform::setOffsetMin(glm::vec2 value) {
    const glm::vec2 offset = value - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (glm::vec2(1.0f) - pivot);
}

void RectTransform::setOffsetMax(glm::vec2 value) {
    const glm::vec2 offset = value - offsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

void RectTransform::setRect(float left, float top, float right, float bottom) {
    setOffsetMin({left, bottom});
    setOffsetMax({-right, -top});
}

void RectTransform::stretch(float left, float top, float right, float bottom) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    setRect(left, top, right, bottom);
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const RectTransform* p = parentRect();
    const float parentSize = p ? p->rect().size()[i] : 0.0f;
    sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::setInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    anchorMin[axis] = anchor;
    anchorMax[axis] = anchor;
    sizeDelta[axis] = size;
    anchoredPosition[axis] = end ? -inset - size * (1.0f - pivot[axis]) : inset + size * pivot[axis];
}

UiRect RectTransform::rect() const {
    glm::vec2 size = sizeDelta;
    if (Canvas* c = rootCanvasOf(gameObject())) {
        size = c->size();
    } else if (const RectTransform* p = parentRect()) {
        size += p->rect().size() * (anchorMax - anchorMin);
    }
    return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

glm::vec2 RectTransform::pivotInParent() const {
    const RectTransform* p = parentRect();
    if (!p) return anchoredPosition;
    const UiRect pr = p->rect();
    const glm::vec2 aMin = pr.min() + pr.size() * anchorMin;
    const glm::vec2 aMax = pr.min() + pr.size() * anchorMax;
    return aMin + (aMax - aMin) * pivot + anchoredPosition;
}

UiRect RectTransform::canvasRect() const {
    const UiXform x = xformOf(*this);
    const UiRect r = rect();
    glm::vec2 a = x.origin + x.scale * r.min();
    glm::vec2 b = x.origin + x.scale * r.max();
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

ScreenRect RectTransform::screenRect() const {
    const UiXform x = xformOf(*this);
    if (!x.canvas) return {};
    const UiRect r = canvasRect();
    const float s = x.canvas->scaleFactor();
    const float screenH = x.canvas->screenSize().y;
    return {r.x * s, screenH - (r.y + r.height) * s, r.width * s, r.height * s};
}

glm::vec2 RectTransform::screenCentre() const {
    const ScreenRect r = screenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

glm::vec2 RectTransform::lossyScale() const {
    return xformOf(*this).scale;
}

glm::vec2 RectTransform::screenToLocal(glm::vec2 screen) const {
    const UiXform x = xformOf(*this);
    if (!x.canvas) return screen;
    const glm::vec2 c = x.canvas->screenToCanvas(screen);
    glm::vec2 s = x.scale;
    if (s.x == 0) s.x = 1e-6f;
    if (s.y == 0) s.y = 1e-6f;
    return (c - x.origin) / s;
}

glm::vec2 RectTransform::localToScreen(glm::vec2 local) const {
    const UiXform x = xformOf(*this);
    if (!x.canvas) return local;
    return x.canvas->canvasToScreen(x.origin + x.scale * local);
}

bool RectTransform::containsScreenPoint(glm::vec2 screen) const {
    const ScreenRect r = screenRect();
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
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

glm::vec2 Canvas::size() const {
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

float groupAlpha(const GameObject& object) {
    float a = 1.0f;
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled()) {
            a *= std::clamp(g->alpha, 0.0f, 1.0f);
            if (g->ignoreParentGroups) break;
        }
    }
    return a;
}

bool groupBlocksRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled()) {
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
