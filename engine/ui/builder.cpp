/*
 * Builds UI object trees in code. Free functions such as panel(), text() and vstack() create an
 * object under a parent and return an El, a light handle whose setters write to the object's
 * components and return the handle, so calls can be chained. Setters fetch a component or add it
 * when it is missing, except those for layout groups, which change only a group that already
 * exists. Changes that can affect measured sizes also mark the layout dirty. Order matters where a
 * setter looks at the components present at that moment, as color(), raycast(), padding() and
 * onClick() do.
 */
#include "engine/ui/builder.hpp"

#include "engine/core/world.hpp"

namespace engine::ui {
namespace {

// The common start of every parented element: the new object takes the parent's layer as it is now
// and gets a RectTransform before any other component is added.
GameObject& child(GameObject& parent, const std::string& name) {
    GameObject& o = parent.world().createObject(name, &parent);
    o.setLayer(parent.layer());
    ensureRect(o);
    return o;
}

// One LayoutElement is shared by all the size setters, so minSize(), preferred() and flexible()
// add up on the same component instead of stacking new ones.
LayoutElement& element(GameObject& o) {
    if (auto* e = o.getComponent<LayoutElement>()) return *e;
    return o.addComponent<LayoutElement>();
}

UiImage& imageOf(GameObject& o) {
    if (auto* i = o.getComponent<UiImage>()) return *i;
    return o.addComponent<UiImage>();
}

} // namespace

RectTransform& El::rect() const {
    return ensureRect(*object_);
}

El& El::anchors(glm::vec2 min, glm::vec2 max) {
    rect().setAnchors(min, max);
    return *this;
}
El& El::pivot(glm::vec2 p) {
    rect().setPivot(p);
    return *this;
}
El& El::pos(float x, float y) {
    rect().setAnchoredPosition({x, y});
    return *this;
}
El& El::size(float w, float h) {
    rect().setSizeDelta({w, h});
    return *this;
}
El& El::stretch(float left, float top, float right, float bottom) {
    rect().stretch(left, top, right, bottom);
    return *this;
}
El& El::insets(float left, float top, float right, float bottom) {
    rect().setRect(left, top, right, bottom);
    return *this;
}
El& El::offsets(glm::vec2 min, glm::vec2 max) {
    rect().setOffsetMin(min);
    rect().setOffsetMax(max);
    return *this;
}
El& El::scale(float s) {
    object_->transform().localScale = {s, s, 1.0f};
    return *this;
}
El& El::active(bool on) {
    object_->setActive(on);
    return *this;
}

// Only the sprite and colour are replaced; a type, border or fill set earlier on the same image
// stays.
El& El::image(std::string sprite, Rgba colour) {
    UiImage& i = imageOf(*object_);
    i.sprite = std::move(sprite);
    i.color = colour;
    return *this;
}
// Looks for any Graphic first, so an element that already has one is recoloured and no image is
// added. Only an object without a Graphic gets a new UiImage.
El& El::color(Rgba colour) {
    if (auto* g = object_->getComponent<Graphic>())
        g->color = colour;
    else
        imageOf(*object_).color = colour;
    return *this;
}
// The image type is a single field, so of sliced() and filled() the later call decides how the
// image is drawn.
El& El::sliced(glm::vec4 border, float ppu) {
    UiImage& i = imageOf(*object_);
    i.type = ImageType::Sliced;
    i.border = border;
    i.pixelsPerUnitMultiplier = ppu;
    return *this;
}
El& El::filled(FillMethod method, float amount, int origin) {
    UiImage& i = imageOf(*object_);
    i.type = ImageType::Filled;
    i.fillMethod = method;
    i.fillAmount = amount;
    i.fillOrigin = origin;
    return *this;
}
El& El::preserveAspect(bool on) {
    imageOf(*object_).preserveAspect = on;
    return *this;
}
El& El::mirror(bool x, bool y) {
    UiImage& i = imageOf(*object_);
    i.mirrorX = x;
    i.mirrorY = y;
    return *this;
}
// Reaches the graphics present now; one added later in the chain keeps its own setting, so call
// this after them.
El& El::raycast(bool on) {
    for (auto* g : object_->getComponents<Graphic>())
        g->raycastTarget = on;
    return *this;
}

// get() adds the Text when the object has none. Weight changes the width of the glyphs, so the
// layout has to be measured again.
El& El::bold(bool on) {
    get<Text>().bold = on;
    markLayoutDirty(*object_);
    return *this;
}
// Alignment only moves the text within its box, so the layout is not marked dirty, unlike in
// wrap() or fontSize().
El& El::align(TextAnchor a) {
    get<Text>().alignment = a;
    return *this;
}
El& El::wrap(bool on) {
    get<Text>().wrap = on;
    markLayoutDirty(*object_);
    return *this;
}
// Both bounds are replaced along with the switch, while the Text's own fontSize is left as it was.
El& El::autoSize(float min, float max) {
    Text& t = get<Text>();
    t.autoSize = true;
    t.fontSizeMin = min;
    t.fontSizeMax = max;
    markLayoutDirty(*object_);
    return *this;
}
El& El::ellipsis() {
    get<Text>().overflow = TextOverflow::Ellipsis;
    return *this;
}
El& El::fontSize(float size) {
    get<Text>().fontSize = size;
    markLayoutDirty(*object_);
    return *this;
}
El& El::family(FontFamily f) {
    get<Text>().family = f;
    markLayoutDirty(*object_);
    return *this;
}

El& El::minSize(float w, float h) {
    LayoutElement& e = element(*object_);
    e.minWidth = w;
    e.minHeight = h;
    markLayoutDirty(*object_);
    return *this;
}
El& El::preferred(float w, float h) {
    LayoutElement& e = element(*object_);
    e.preferredWidth = w;
    e.preferredHeight = h;
    markLayoutDirty(*object_);
    return *this;
}
El& El::flexible(float w, float h) {
    LayoutElement& e = element(*object_);
    e.flexibleWidth = w;
    e.flexibleHeight = h;
    markLayoutDirty(*object_);
    return *this;
}
El& El::ignoreLayout(bool on) {
    element(*object_).ignoreLayout = on;
    markLayoutDirty(*object_);
    return *this;
}
// Without a layout group on the object the padding is dropped, so this belongs after the group is
// added, as on the result of vstack() or hstack().
El& El::padding(Padding p) {
    if (auto* g = object_->getComponent<LayoutGroup>()) g->padding = p;
    markLayoutDirty(*object_);
    return *this;
}
El& El::childAlign(TextAnchor a) {
    if (auto* g = object_->getComponent<LayoutGroup>()) g->childAlignment = a;
    markLayoutDirty(*object_);
    return *this;
}
// Applies to horizontal and vertical groups only. stack() turns both flags on, so a call here
// overrides that start.
El& El::control(bool width, bool height) {
    if (auto* g = object_->getComponent<HorizontalOrVerticalLayoutGroup>()) {
        g->childControlWidth = width;
        g->childControlHeight = height;
    }
    markLayoutDirty(*object_);
    return *this;
}
// Replaces both flags chosen by stack(): to stretch children along a vstack too, pass true for
// height and keep true for width.
El& El::expand(bool width, bool height) {
    if (auto* g = object_->getComponent<HorizontalOrVerticalLayoutGroup>()) {
        g->childForceExpandWidth = width;
        g->childForceExpandHeight = height;
    }
    markLayoutDirty(*object_);
    return *this;
}
El& El::fit(ContentSizeFitter::FitMode horizontal, ContentSizeFitter::FitMode vertical) {
    ContentSizeFitter& f = get<ContentSizeFitter>();
    f.horizontalFit = horizontal;
    f.verticalFit = vertical;
    markLayoutDirty(*object_);
    return *this;
}

El& El::group(float alpha, bool interactable, bool blocksRaycasts) {
    CanvasGroup& g = get<CanvasGroup>();
    g.alpha = alpha;
    g.interactable = interactable;
    g.blocksRaycasts = blocksRaycasts;
    return *this;
}
El& El::mask(bool showGraphic) {
    get<Mask>().showMaskGraphic = showGraphic;
    return *this;
}
// The call is made for its side effect: get() adds the mask if the object has none.
El& El::rectMask() {
    get<RectMask>();
    return *this;
}
El& El::onClick(std::function<void()> fn) {
    Button& b = get<Button>();
    // The target is taken from the graphics present now and an earlier choice is kept. With no
    // graphic yet it stays empty, and a later onClick() looks again.
    if (!b.targetGraphic) b.targetGraphic = object_->getComponent<Graphic>();
    // Handlers are added, not replaced, so calling onClick() twice registers both functions.
    b.onClick.add(std::move(fn));
    return *this;
}

// The root of a UI tree: it is created without a parent, so unlike child() it copies no layer.
El canvas(World& world, const std::string& name, int sortingOrder) {
    GameObject& o = world.createObject(name);
    ensureRect(o);
    Canvas& c = o.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return El(o);
}

El panel(GameObject& parent, const std::string& name) {
    return El(child(parent, name));
}

El image(GameObject& parent, const std::string& name, std::string sprite, Rgba colour) {
    El e(child(parent, name));
    e.image(std::move(sprite), colour);
    return e;
}

El text(GameObject& parent, const std::string& name, std::string value, float fontSize, Rgba colour) {
    El e(child(parent, name));
    Text& t = e.get<Text>();
    t.text = std::move(value);
    t.fontSize = fontSize;
    t.color = colour;
    return e;
}

El button(GameObject& parent, const std::string& name, std::string sprite, std::function<void()> fn) {
    El e = image(parent, name, std::move(sprite));
    // The image has to exist before this call, because onClick() picks the button's target graphic
    // from what the object already has.
    e.onClick(std::move(fn));
    return e;
}

namespace {
// Shared by vstack() and hstack(), which differ only in the group type and in the axis that
// expands.
El stack(GameObject& parent, const std::string& name, float spacing, bool vertical) {
    El e(child(parent, name));
    HorizontalOrVerticalLayoutGroup* g;
    if (vertical)
        g = &e.object().addComponent<VerticalLayoutGroup>();
    else
        g = &e.object().addComponent<HorizontalLayoutGroup>();
    g->spacing = spacing;
    g->childControlWidth = true;
    g->childControlHeight = true;
    // Children fill the cross axis and keep their own length along the stack.
    g->childForceExpandWidth = vertical;
    // The two flags are opposites: a vstack expands width but not height, an hstack height but not
    // width.
    g->childForceExpandHeight = !vertical;
    return e;
}
} // namespace

El vstack(GameObject& parent, const std::string& name, float spacing) {
    return stack(parent, name, spacing, true);
}
El hstack(GameObject& parent, const std::string& name, float spacing) {
    return stack(parent, name, spacing, false);
}

El grid(GameObject& parent, const std::string& name, glm::vec2 cellSize, glm::vec2 spacing) {
    El e(child(parent, name));
    auto& g = e.object().addComponent<GridLayoutGroup>();
    g.cellSize = cellSize;
    g.spacing = spacing;
    return e;
}

// Builds two nested objects: the outer view clips and scrolls, and the inner "Content" stack holds
// the items and grows with them. Children belong under the returned content, since objects placed
// directly under the view are not what the ScrollRect moves.
ScrollView scrollView(GameObject& parent, const std::string& name, bool vertical, bool horizontal) {
    El view(child(parent, name));
    view.image("", colors::kTransparent).rectMask();
    El content = vstack(view, "Content");
    // The anchors differ only in x, from 0 to 1, so the content follows the view's width; the
    // pivot sits at the same edge in y, so a change of height extends the content away from that
    // edge.
    content.anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(0, 0).pos(0, 0);
    // The height comes from the stacked children's preferred size, while the width is left to the
    // anchors.
    content.fit(ContentSizeFitter::FitMode::Unconstrained, ContentSizeFitter::FitMode::PreferredSize);
    ScrollRect& s = view.get<ScrollRect>();
    // The ScrollRect keeps a plain pointer to the content's RectTransform, so the content object
    // has to stay in place as long as the view scrolls it.
    s.content = &content.rect();
    s.vertical = vertical;
    s.horizontal = horizontal;
    s.movementType = ScrollRect::MovementType::Clamped;
    return {view, content, s};
}

} // namespace engine::ui
