#pragma once

#include "engine/ui/rect_transform.hpp"

#include <glm/vec2.hpp>

namespace engine {

class World;

// Inner margins of a layout group in local units.
struct Padding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// A component the layout pass reads: adding, enabling, disabling or removing it marks the canvas
// above for a layout pass. A change of its settings after the element was built needs
// markLayoutDirty (the ui builder's setters call it).
class LayoutInput : public Component {
protected:
    void onEnable() override { markLayoutDirty(gameObject()); }
    void onDisable() override { markLayoutDirty(gameObject()); }
};

// Overrides of an element's layout sizes; a negative value keeps what the element reports itself.
class LayoutElement : public LayoutInput {
public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

// Base of the layout groups: places the active children that do not ignore layout.
class LayoutGroup : public LayoutInput {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Sizes this group asks for on an axis, computed by the layout pass.
    float minSize(Axis axis) const { return min_[static_cast<int>(axis)]; }
    float preferredSize(Axis axis) const { return preferred_[static_cast<int>(axis)]; }
    float flexibleSize(Axis axis) const { return flexible_[static_cast<int>(axis)]; }

    // Layout pass steps; called by updateLayout.
    virtual void calculate(Axis axis) = 0;
    virtual void arrange(Axis axis) = 0;

protected:
    std::vector<RectTransform*> layoutChildren() const;
    // Where content of `required` size (without padding) starts on the axis, by the alignment.
    float startOffset(Axis axis, float requiredWithoutPadding) const;
    float alignmentOn(Axis axis) const;
    void setChild(RectTransform& child, Axis axis, float pos, float size) const;
    void setChildPos(RectTransform& child, Axis axis, float pos) const;

    float min_[2] = {0, 0};
    float preferred_[2] = {0, 0};
    float flexible_[2] = {0, 0};
};

// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void calculate(Axis axis) override;
    void arrange(Axis axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    void childSizes(RectTransform& child, Axis axis, bool control, bool expand, float& min, float& pref,
                    float& flex) const;
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in cells of a fixed size, row by row from the top-left.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    enum class StartAxis { Horizontal, Vertical };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void calculate(Axis axis) override;
    void arrange(Axis axis) override;

private:
    int columns(float width, int count) const;
};

// Resizes its own rectangle to the minimum or preferred size of its content.
class ContentSizeFitter : public LayoutInput {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

// Keeps its rectangle at a width-to-height ratio.
class AspectRatioFitter : public LayoutInput {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1.0f; // width / height
};

// Layout sizes of an element (what a parent group sees), after LayoutElement overrides.
float layoutMinSize(RectTransform& rect, Axis axis);
float layoutPreferredSize(RectTransform& rect, Axis axis);
float layoutFlexibleSize(RectTransform& rect, Axis axis);

// The layout pass over every active root canvas of the world that needs one (see
// Canvas::needsLayout): widths first (sizes up the tree, then placement down it), then heights, then
// the rectangles from the top down. Runs each tick in the event system, before each hit test and
// before each draw.
void updateLayout(World& world);
// Runs the layout pass now over the tree that holds `root` (e.g. after changing a layout setting,
// before reading the rectangles).
void forceRebuild(GameObject& root);
void forceRebuild(RectTransform& root);

} // namespace engine
