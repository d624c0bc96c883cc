#pragma once

#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

#include <functional>
#include <string>

// Small fluent helpers so a window template reads as a tree:
//   auto win = ui::panel(parent, "Window").stretch(40, 200, 40, 200).image("Ui/Panel").sliced({32, 32, 32,
//   32}); auto col = ui::vstack(win, "Rows", 14).stretch(20, 20, 20, 20).padding({10, 10, 10, 10});
//   ui::text(col, "Title", "Hello", 60).bold().align(engine::TextAnchor::MiddleCenter).preferred(-1, 80);
//   ui::button(col, "Ok", "Ui/Button", [] { ... }).preferred(-1, 120);
namespace engine::ui {

// A handle on one element; every setter returns *this.
class El {
public:
    explicit El(GameObject& object) : object_(&object) {}

    GameObject& object() const { return *object_; }
    operator GameObject&() const { return *object_; }
    RectTransform& rect() const;
    template <class T> T& get() const {
        if (T* t = object_->getComponent<T>()) return *t;
        return object_->addComponent<T>();
    }

    // Rect transform.
    El& anchors(glm::vec2 min, glm::vec2 max);
    El& anchor(glm::vec2 both) { return anchors(both, both); }
    El& pivot(glm::vec2 p);
    El& pos(float x, float y);
    El& size(float w, float h);
    // Anchors over the whole parent with insets (left, top, right, bottom).
    El& stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
    // Offsets only: lower-left (left, bottom), upper-right (-right, -top).
    El& insets(float left, float top, float right, float bottom);
    El& offsets(glm::vec2 min, glm::vec2 max);
    El& scale(float s);
    El& active(bool on);

    // Image (added when missing).
    El& image(std::string sprite, Rgba colour = colors::kWhite);
    El& color(Rgba colour);
    El& sliced(glm::vec4 border, float pixelsPerUnitMultiplier = 1.0f);
    El& filled(FillMethod method, float amount, int origin = 0);
    El& preserveAspect(bool on = true);
    El& mirror(bool x, bool y = false);
    // Whether the element's graphic catches the pointer.
    El& raycast(bool on);

    // Text (on a Text element).
    El& bold(bool on = true);
    El& align(TextAnchor a);
    El& wrap(bool on);
    El& autoSize(float min, float max);
    El& ellipsis();
    El& fontSize(float size);
    El& family(FontFamily family);

    // Layout element (added when missing); negative keeps a value unset.
    El& minSize(float w, float h);
    El& preferred(float w, float h);
    El& flexible(float w, float h);
    El& ignoreLayout(bool on = true);
    // Layout group on this element.
    El& padding(Padding p);
    El& childAlign(TextAnchor a);
    // Vertical/horizontal groups: which child sizes the group controls and expands.
    El& control(bool width, bool height);
    El& expand(bool width, bool height);
    El& fit(ContentSizeFitter::FitMode horizontal, ContentSizeFitter::FitMode vertical);

    El& group(float alpha, bool interactable = true, bool blocksRaycasts = true);
    El& mask(bool showGraphic = true);
    El& rectMask();
    El& onClick(std::function<void()> fn);

private:
    GameObject* object_;
};

// A root canvas object (reference 1440 x 2560, matched on width).
El canvas(World& world, const std::string& name, int sortingOrder = 0);
// An empty element under parent (centred, 100 x 100 until told otherwise).
El panel(GameObject& parent, const std::string& name);
El image(GameObject& parent, const std::string& name, std::string sprite, Rgba colour = colors::kWhite);
El text(GameObject& parent, const std::string& name, std::string value, float fontSize,
        Rgba colour = colors::kWhite);
// An image that catches taps with a Button running fn.
El button(GameObject& parent, const std::string& name, std::string sprite, std::function<void()> fn);
// Layout groups: children's widths and heights controlled; they fill the cross axis and are not
// stretched along the stack.
El vstack(GameObject& parent, const std::string& name, float spacing = 0);
El hstack(GameObject& parent, const std::string& name, float spacing = 0);
El grid(GameObject& parent, const std::string& name, glm::vec2 cellSize, glm::vec2 spacing = {0, 0});

// A scroll view: the element (viewport, clipped, catching drags) and its content, anchored to the
// top and growing to its preferred height with a vertical layout.
struct ScrollView {
    El view;
    El content;
    ScrollRect& scroll;
};
ScrollView scrollView(GameObject& parent, const std::string& name, bool vertical = true,
                      bool horizontal = false);

} // namespace engine::ui
