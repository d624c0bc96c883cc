/*
 * Paints the UI trees of a world and answers two kinds of question about them: which labels show,
 * and which object a path names. Drawing refreshes the layout first, then walks the root canvases
 * from the lowest sorting order up, parents before children. Alpha and clip go down the recursion
 * by value, so siblings don't affect each other, while the renderer's clip rectangle is shared
 * state that a clipping node must put back. The label search repeats the same alpha and clip walk
 * without painting, so a change to one walk usually belongs in the other. The path and label
 * searches don't refresh the layout themselves.
 */
#include "engine/ui/draw.hpp"

#include "engine/core/world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/layout.hpp"

#include <algorithm>

namespace engine {
namespace {

// An unset clip means unlimited, not empty. Rectangles that don't meet give a zero size instead of
// a negative one: x 0 to 100 against x 150 to 200 gives x0 = 150, x1 = 100 and width 0.
std::optional<ScreenRect> intersect(const std::optional<ScreenRect>& a, const ScreenRect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x);
    const float y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->w, b.x + b.w);
    const float y1 = std::min(a->y + a->h, b.y + b.h);
    return ScreenRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void applyClip(Renderer& r, const std::optional<ScreenRect>& clip) {
    if (clip)
        r.setClipRect(*clip);
    else
        r.clearClipRect();
}

// Caret and selection of a focused input field, over its text.
void drawInputOverlay(InputField& field, UiPaint& paint) {
    if (!field.isFocused()) return;
    Text* t = field.textComponent.get();
    if (!t) return;
    RectTransform* rt = t->rectTransform();
    if (!rt) return;
    const ScreenRect box = rt->screenRect();
    const TextLayout& l = t->layout();
    // With no laid-out lines the bars start at the top left of the box and take the scaled font
    // size as height, so the caret still has a size.
    const float lineTop = l.lines.empty() ? 0.0f : l.lines.front().top;
    const float lineH = l.lines.empty() ? t->fontSize * paint.scale : l.lines.front().height;
    const float left = l.lines.empty() ? 0.0f : l.lines.front().left;
    // Measures where a caret position lies by laying out the text before it. Positions count code
    // points while the string holds UTF-8 bytes, so the loop first turns the count into a byte
    // offset.
    auto xAt = [&](int cp) {
        std::string prefix;
        int count = 0;
        const std::string& s = field.text();
        std::size_t i = 0;
        while (i < s.size() && count < cp) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            // The lead byte gives the length of the sequence: 0xC3 >> 5 is 6, so two bytes, and
            // 0xE2 >> 4 is 14, so three.
            const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            i += n;
            ++count;
        }
        prefix = s.substr(0, std::min(i, s.size()));
        TextStyle st;
        st.fontSize = t->fontSize * paint.scale;
        st.bold = t->bold;
        // Wrapping would fold a long prefix and shorten its width, and rich text would swallow
        // typed tags that the caret has to step over.
        st.wrap = false;
        st.richText = false;
        return left + layoutText(prefix, st, {0, 0}).size.x;
    };
    const float caretX = box.x + xAt(field.caretPosition());
    if (field.hasSelection()) {
        const float ax = box.x + xAt(field.selectionAnchor());
        Rgba c = field.selectionColor;
        // The clamp keeps the product within a byte: an alpha of 192 in a group at 0.5 becomes 96.
        c.a = static_cast<std::uint8_t>(c.a * std::clamp(paint.alpha, 0.0f, 1.0f));
        // The anchor may lie on either side of the caret, hence the smaller x and the absolute
        // width.
        paint.renderer.drawRect({std::min(ax, caretX), box.y + lineTop, std::abs(caretX - ax), lineH}, c);
    }
    Rgba c = field.caretColor;
    c.a = static_cast<std::uint8_t>(c.a * std::clamp(paint.alpha, 0.0f, 1.0f));
    paint.renderer.drawRect({caretX, box.y + lineTop, std::max(1.0f, paint.scale * 3.0f), lineH}, c);
}

void drawNode(Renderer& renderer, GameObject& o, float alpha, std::optional<ScreenRect> clip) {
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    // Nested groups multiply, so 0.5 inside 0.5 gives 0.25; a group that ignores its parents
    // starts again from 1 and gives 0.5.
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled())
        alpha = (g->ignoreParentGroups ? 1.0f : alpha) * std::clamp(g->alpha, 0.0f, 1.0f);
    // This ends the whole subtree, including any child group set to ignore its parents.
    if (alpha <= 0.0f) return;
    RectTransform* rt = o.getComponent<RectTransform>();
    if (rt) {
        if (clip && (clip->w <= 0 || clip->h <= 0)) return;
        const ScreenRect rect = rt->screenRect();
        const float scale = rt->lossyScale().y * (rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f);
        const Mask* mask = o.getComponent<Mask>();
        // Rows scrolled out of a mask cost nothing.
        const bool culled = clip && (rect.x > clip->x + clip->w || rect.x + rect.w < clip->x ||
                                     rect.y > clip->y + clip->h || rect.y + rect.h < clip->y);
        // Only the object's own graphics are skipped here. The children are still walked, because
        // a child may reach outside its parent's rectangle and into the clip.
        const bool hideOwn = culled || (mask && mask->enabled() && !mask->showMaskGraphic);
        UiPaint paint{renderer, rect, scale, alpha, clip};
        if (!hideOwn)
            for (auto* gr : o.getComponents<Graphic>())
                if (gr->enabled()) World::guarded("UI draw", &o, [&] { gr->draw(paint); });
        // Not tied to hideOwn, and painted before the children, so child graphics land on top of
        // it.
        if (auto* field = o.getComponent<InputField>(); field && field->enabled())
            drawInputOverlay(*field, paint);
        const bool clips = (mask && mask->enabled()) || [&] {
            auto* m = o.getComponent<RectMask>();
            return m && m->enabled();
        }();
        if (clips) {
            const std::optional<ScreenRect> inner = intersect(clip, rect);
            applyClip(renderer, inner);
            for (GameObject* c : o.children())
                drawNode(renderer, *c, alpha, inner);
            // Gives the next sibling the clip that was in force before this node; without it, the
            // sibling would be cut to this mask.
            applyClip(renderer, clip);
            return;
        }
    }
    for (GameObject* c : o.children())
        drawNode(renderer, *c, alpha, clip);
}

std::vector<Canvas*> sortedCanvases(World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->isRootCanvas()) out.push_back(c);
    // Stable, so canvases with equal sorting orders keep the order in which the world returned
    // them.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

} // namespace

void drawUi(Renderer& renderer, World& world) {
    updateLayout(world);
    // The clip set by the caller bounds every canvas and is put back at the end.
    const std::optional<ScreenRect> outer = renderer.clipRect();
    for (Canvas* c : sortedCanvases(world))
        drawNode(renderer, c->gameObject(), 1.0f, outer);
    applyClip(renderer, outer);
}

GameObject* findUi(World& world, std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    auto canvases = sortedCanvases(world);
    // Reversed drawing order, so the canvas painted last is searched first.
    std::reverse(canvases.begin(), canvases.end());
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Canvas* c : canvases) {
        GameObject& root = c->gameObject();
        GameObject* found = nullptr;
        // For "Canvas/HUD/Money", a root named Canvas is asked for "HUD/Money". If that finds
        // nothing active, the full path is tried below the root, which covers paths that leave out
        // the canvas name.
        if (root.name() == first)
            found = slash == std::string_view::npos ? &root : root.findChild(path.substr(slash + 1));
        if (!found || !found->activeInHierarchy()) found = root.findChild(path);
        if (found && found->activeInHierarchy() && !found->pendingDestroy()) return found;
    }
    return nullptr;
}

std::string uiPath(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        path = o->name() + "/" + path;
        // Stops after the name is added, so the root canvas's own name comes first in the path.
        if (const Canvas* c = o->getComponent<Canvas>(); c && c->isRootCanvas()) break;
    }
    return path;
}

namespace {

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Walks the tree as drawNode draws it.
void collectTexts(GameObject& o, float alpha, std::optional<ScreenRect> clip, std::vector<Text*>& out) {
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled())
        alpha = (g->ignoreParentGroups ? 1.0f : alpha) * std::clamp(g->alpha, 0.0f, 1.0f);
    if (alpha <= 0.0f) return;
    if (RectTransform* rt = o.getComponent<RectTransform>()) {
        const ScreenRect rect = rt->screenRect();
        // The object's own labels are tested against the clip from above, before its own mask
        // narrows it for the children.
        if (!clip || overlaps(rect, *clip))
            for (Text* t : o.getComponents<Text>())
                if (t->enabled() && t->color.a > 0 && !t->shownText().empty()) out.push_back(t);
        const Mask* mask = o.getComponent<Mask>();
        const RectMask* rectMask = o.getComponent<RectMask>();
        if ((mask && mask->enabled()) || (rectMask && rectMask->enabled())) {
            clip = intersect(clip, rect);
            if (clip->w <= 0 || clip->h <= 0) return;
        }
    }
    for (GameObject* c : o.children())
        collectTexts(*c, alpha, clip, out);
}

} // namespace

std::vector<Text*> visibleTexts(GameObject& root) {
    std::vector<Text*> out;
    // What lies above root: the screen, the masks' clips and the groups' alpha.
    std::optional<ScreenRect> clip;
    if (Canvas* canvas = rootCanvasAbove(root)) {
        const glm::vec2 screen = canvas->screenSize();
        clip = ScreenRect{0, 0, screen.x, screen.y};
    }
    // The walk may start in the middle of a tree, so the clips that drawNode would have gathered
    // on the way down are gathered here on the way up.
    for (GameObject* o = root.parent(); o; o = o->parent()) {
        const Mask* mask = o->getComponent<Mask>();
        const RectMask* rectMask = o->getComponent<RectMask>();
        if ((mask && mask->enabled()) || (rectMask && rectMask->enabled()))
            if (RectTransform* rt = o->getComponent<RectTransform>())
                clip = intersect(clip, rt->screenRect());
    }
    // Starts at the parent because collectTexts multiplies in root's own group.
    const float alpha = root.parent() ? groupAlpha(*root.parent()) : 1.0f;
    collectTexts(root, alpha, clip, out);
    return out;
}

std::optional<glm::vec2> locateUi(World& world, std::string_view path) {
    GameObject* o = findUi(world, path);
    if (!o) return std::nullopt;
    auto* rt = o->getComponent<RectTransform>();
    if (!rt) return std::nullopt;
    return rt->screenCentre();
}

} // namespace engine
