#pragma once

#include "engine/core/object.hpp"
#include "engine/render/types.hpp"

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

class Canvas;

// A rectangle in a rect transform's own space (origin at its pivot) or in canvas units.
// Canvas units have y up, origin at the canvas's bottom-left, like the anchors.
struct UiRect {
    float x = 0; // left
    float y = 0; // bottom
    float width = 0;
    float height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

enum class Axis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left, Right, Top, Bottom };

// Nine positions in a box, used by text alignment and layout groups.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// The layout rectangle of a UI element. Positions are in the parent rectangle's units (canvas units
// under a canvas); y is up. The element's corners are
//   lower-left  = parent point at anchorMin + offsetMin
//   upper-right = parent point at anchorMax + offsetMax
// and anchoredPosition is where the pivot sits relative to the anchor reference point.
// The object's Transform::localScale (x, y) scales the element about its pivot, and
// Transform::localPosition (x, y) moves it on top of its anchored position (window tweens use both).
//
// Every setter marks the canvas above for a layout pass. The rectangles in canvas units and on screen
// are kept from one computation to the next, until a setter, a change of the tree, a move or scale of
// the transforms above or a new screen size makes them stale.
class RectTransform : public Component {
public:
    ~RectTransform() override;

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(glm::vec2 value);
    void setAnchorMax(glm::vec2 value);
    void setAnchors(glm::vec2 min, glm::vec2 max);
    void setPivot(glm::vec2 value);
    void setAnchoredPosition(glm::vec2 value);
    void setSizeDelta(glm::vec2 value);

    glm::vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    glm::vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
    void setOffsetMin(glm::vec2 value);
    void setOffsetMax(glm::vec2 value);
    // Lower-left offset (left, bottom), upper-right offset (-right, -top); anchors unchanged.
    void setRect(float left, float top, float right, float bottom);
    // Anchors over the whole parent, then setRect with the insets.
    void stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
    // Keeps the anchors and makes the rectangle `size` long on the axis.
    void setSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to the parent's edge and places the element inset from it with that size.
    void setInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // The rectangle in its own space: origin at the pivot, not scaled.
    UiRect rect() const;
    glm::vec2 size() const { return rect().size(); }
    float width() const { return rect().width; }
    float height() const { return rect().height; }

    // The rectangle in canvas units with every parent's position and scale applied.
    UiRect canvasRect() const { return geometry().canvasRect; }
    // The same in screen pixels (origin top-left); empty when there is no canvas above.
    ScreenRect screenRect() const { return geometry().screenRect; }
    glm::vec2 screenCentre() const;
    // Canvas units per local unit on each axis (the product of the local scales up to the canvas).
    glm::vec2 lossyScale() const { return geometry().scale; }
    // Local point (relative to the pivot) under a screen point, and back.
    glm::vec2 screenToLocal(glm::vec2 screen) const;
    glm::vec2 localToScreen(glm::vec2 local) const;
    bool containsScreenPoint(glm::vec2 screen) const;

    // The rect transform of the parent object, or null at the top of the UI tree.
    RectTransform* parentRect() const;
    // The nearest canvas at or above this element, or null.
    Canvas* canvas() const;

    // Where the pivot sits in the parent's space (relative to the parent's pivot), without the scale.
    glm::vec2 pivotInParent() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void onHierarchyChanged(GameObject* oldParent) override;

private:
    friend void updateRects(GameObject& root);

    // Where the element lands: local points (relative to the pivot) map to canvas units as
    // origin + scale * point. Kept with what it was computed from, to tell when it is stale.
    struct Geometry {
        std::uint64_t generation = 0;
        const RectTransform* parent = nullptr;
        glm::vec2 localPosition{0.0f};
        glm::vec2 localScale{1.0f};
        glm::vec2 screenSize{0.0f}; // of the root canvas, on the element that holds it
        Canvas* ownRootCanvas = nullptr;
        Canvas* rootCanvas = nullptr;
        UiRect local;
        glm::vec2 origin{0.0f};
        glm::vec2 scale{1.0f};
        UiRect canvasRect;
        ScreenRect screenRect;
    };

    // The geometry, computed again when stale.
    const Geometry& geometry() const;
    bool fresh() const;
    // Whether this element's own inputs (transform, screen size) differ from the kept ones.
    bool ownInputsMoved() const;
    // From the parent's geometry, which must be fresh (null at the top of the tree).
    void compute(const RectTransform* parent) const;
    void changed();

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.0f, 0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    mutable Geometry geometry_;
};

// Computes the rectangles of the tree under root from the top down.
void updateRects(GameObject& root);

// While one is alive, changed rectangles mark no canvas for layout: they are the layout pass's own.
class LayoutPassScope {
public:
    LayoutPassScope();
    ~LayoutPassScope();
    LayoutPassScope(const LayoutPassScope&) = delete;
    LayoutPassScope& operator=(const LayoutPassScope&) = delete;
};

// Adds a rect transform to the object when it has none.
RectTransform& ensureRect(GameObject& object);

// The root of a UI tree. Its rectangle covers the screen in canvas units: the reference
// resolution scaled to the screen, matched on width (or height, or a blend of both).
class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1440.0f, 2560.0f};
    // 0 matches the width, 1 the height, between blends the two logarithmically.
    float matchWidthOrHeight = 0.0f;
    // Higher orders draw on top and get the pointer first.
    int sortingOrder = 0;
    // Screen pixels of the canvas; (0, 0) takes Input's screen size.
    glm::vec2 screenSizeOverride{0.0f, 0.0f};

    glm::vec2 screenSize() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas's size in canvas units.
    glm::vec2 size() const;
    glm::vec2 canvasToScreen(glm::vec2 canvasPoint) const;
    glm::vec2 screenToCanvas(glm::vec2 screen) const;
    // The root canvas (this one, unless it sits inside another).
    bool isRootCanvas() const;

    // A root canvas whose elements changed since its last layout pass (or whose screen size did).
    bool needsLayout() const { return layoutDirty_ || screenSize() != laidOutScreenSize_; }
    void markLayoutDirty() { layoutDirty_ = true; }
    void markLaidOut();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    bool layoutDirty_ = true;
    glm::vec2 laidOutScreenSize_{0.0f};
    // The scale factor of the screen size it was computed for.
    mutable glm::vec2 scaledFor_{-1.0f};
    mutable glm::vec2 scaledReference_{0.0f};
    mutable float scaledMatch_ = 0.0f;
    mutable float scale_ = 1.0f;
};

// The root canvas of the tree that holds the object, or null.
Canvas* rootCanvasAbove(const GameObject& object);
// Marks the root canvas above the object for a layout pass (what the setters of rectangles, texts
// and layout settings do, and showing, hiding, adding or removing elements).
void markLayoutDirty(const GameObject& object);

// Alpha and interaction of a subtree. Alpha multiplies down the tree; a group with blocksRaycasts
// false lets the pointer pass through its elements; interactable false disables controls below.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the groups above from applying to this subtree.
    bool ignoreParentGroups = false;
};

// Product of the active canvas groups' alpha from the object up.
float groupAlpha(const GameObject& object);
// Whether every canvas group from the object up lets the pointer hit it / lets controls act.
bool groupBlocksRaycasts(const GameObject& object);
bool groupInteractable(const GameObject& object);

} // namespace engine
