#pragma once

#include "engine/ui/events.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"

#include <glm/vec2.hpp>

#include <string>

namespace engine {

// Base of the controls: interactable state (with the canvas groups above) and an optional tint of
// a target graphic by state.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::None;
    Ref<Graphic> targetGraphic;
    Rgba normalColor = colors::kWhite;
    Rgba pressedColor{200, 200, 200, 255};
    Rgba disabledColor{200, 200, 200, 128};

    enum class SelectionState { Normal, Pressed, Disabled };

    // interactable, active and enabled, and every canvas group above allows interaction.
    bool isInteractable() const;
    bool isPressed() const { return pressed_; }

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;

protected:
    // Applies the state each late frame: the tint of the target graphic.
    virtual void doStateTransition(SelectionState state);
    void lateUpdate() override;
    void onDisable() override;

    bool pressed_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;

    void onPointerClick(PointerEventData& e) override;
    void onSubmit() override;
    // Runs the click handlers as a tap would (when interactable).
    void press();
};

class Toggle;

// Toggles of a group: at most one is on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void notifyToggleOn(Toggle& toggle);
    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    void setAllTogglesOff();

private:
    friend class Toggle;
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    // Shown while on (e.g. the check mark).
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void setGroup(ToggleGroup* group);
    ToggleGroup* group() const { return group_.get(); }

    void onPointerClick(PointerEventData& e) override;
    void onSubmit() override;

protected:
    void lateUpdate() override;

private:
    void set(bool on, bool notify);
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Resized to the value (anchor max along the axis); optional.
    Ref<RectTransform> fillRect;
    // Moved to the value (anchors along the axis); optional.
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void onPointerDown(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;

protected:
    void lateUpdate() override;

private:
    void set(float v, bool notify);
    void fromPointer(glm::vec2 screen);
    void updateVisuals();
    float value_ = 0.0f;
};

// A one-line (or multi-line) text entry. A tap focuses it; typed text (UiEvents::textInput) goes in
// at the caret, replacing the selection; characterLimit caps the length in characters (code
// points); Enter ends the edit (a new line in multi-line mode), Escape ends it too.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ISubmitHandler {
public:
    enum class LineType { SingleLine, MultiLine };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder; // shown while the text is empty
    int characterLimit = 0;   // 0: no limit
    LineType lineType = LineType::SingleLine;
    Rgba caretColor{50, 50, 50, 255};
    Rgba selectionColor{168, 206, 255, 192};

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmitText; // Enter in single-line mode, before onEndEdit

    const std::string& text() const { return text_; }
    // Cut to the character limit; notifies onValueChanged when it changed.
    void setText(std::string_view value);
    void setTextWithoutNotify(std::string_view value);

    bool isFocused() const { return focused_; }
    void activate();   // takes the focus (and the selection)
    void deactivate(); // ends the edit: onEndEdit
    // Caret and selection in characters (code points); the selection runs between anchor and caret.
    int caretPosition() const { return caret_; }
    void setCaretPosition(int pos);
    int selectionAnchor() const { return anchor_; }
    void selectAll();
    bool hasSelection() const { return anchor_ != caret_; }

    // Editing as typing does (used by the event system; public for tests and tools).
    void insert(std::string_view utf8);
    void keyPressed(KeyCode key, bool shift);

    void onPointerClick(PointerEventData& e) override;
    void onSelect() override;
    void onDeselect() override;
    void onSubmit() override;

protected:
    void lateUpdate() override;
    void onDisable() override;

private:
    void changed(bool notify);
    void deleteSelection();
    int length() const;
    std::string text_;
    int caret_ = 0;
    int anchor_ = 0;
    bool focused_ = false;
};

// Scrolls `content` inside `viewport` (its own rectangle when unset) by drags and the wheel.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    float elasticity = 0.1f; // seconds to spring back (Elastic)
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity left after one second
    // Canvas units per wheel step.
    float scrollSensitivity = 100.0f;
    Event<glm::vec2> onValueChanged; // normalized position

    glm::vec2 velocity() const { return velocity_; }
    void setVelocity(glm::vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {0.0f, 0.0f}; }
    bool isDragging() const { return dragging_; }

    // 0 shows the content's left / bottom edge, 1 its right / top edge.
    glm::vec2 normalizedPosition();
    void setNormalizedPosition(glm::vec2 n);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);
    // Swaps the scrolled content (e.g. a new page), stopping the motion.
    void setContent(RectTransform* newContent);
    // Moves the content back inside the limits now (Clamped and Elastic).
    void clampNow();

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;

protected:
    void lateUpdate() override;

private:
    RectTransform& viewRect();
    // Content position limits in the viewport's space: how far the content may be moved.
    glm::vec2 overshoot(glm::vec2 delta);
    void setContentPosition(glm::vec2 anchored);
    glm::vec2 screenToViewLocal(glm::vec2 screen);

    bool dragging_ = false;
    glm::vec2 dragStartLocal_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 prevPosition_{0.0f};
    glm::vec2 lastNotified_{-1.0f};
};

} // namespace engine
