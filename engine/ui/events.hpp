#pragma once

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

#include <glm/vec2.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class PointerButton { Left, Right, Middle };

// One pointer's state as the event system sees it; handlers get it by reference.
struct PointerEventData {
    glm::vec2 position{0.0f};      // screen pixels
    glm::vec2 delta{0.0f};         // movement this tick
    glm::vec2 pressPosition{0.0f}; // where the press went down
    glm::vec2 scrollDelta{0.0f};   // wheel (y > 0 rolls away from the user)
    PointerButton button = PointerButton::Left;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    Ref<GameObject> pointerEnter;    // the topmost hit at the last press, release, drag move or wheel
    Ref<GameObject> rawPointerPress; // what was hit when the press went down
    Ref<GameObject> pointerPress;    // the object that took the press (gets up and click)
    Ref<GameObject> pointerDrag;     // the object that takes the drag
    bool used = false;
};

// Handlers: components implement these; the event system calls every enabled component of the
// target object that implements the interface.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void onDrop(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void onScroll(PointerEventData& e) = 0;
};
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void onSubmit() = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void onSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void onDeselect() = 0;
};

// std::function hooks for any object: set the ones wanted. Each hook set makes the object a handler
// of that event (so a drag hook takes drags from the elements inside it).
class UiEventHooks : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler,
                     public ISubmitHandler {
public:
    std::function<void(PointerEventData&)> pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag,
        scroll;
    std::function<void()> submit;

    void onPointerDown(PointerEventData& e) override {
        if (pointerDown) pointerDown(e);
    }
    void onPointerUp(PointerEventData& e) override {
        if (pointerUp) pointerUp(e);
    }
    void onPointerClick(PointerEventData& e) override {
        if (pointerClick) pointerClick(e);
    }
    void onBeginDrag(PointerEventData& e) override {
        if (beginDrag) beginDrag(e);
    }
    void onDrag(PointerEventData& e) override {
        if (drag) drag(e);
    }
    void onEndDrag(PointerEventData& e) override {
        if (endDrag) endDrag(e);
    }
    void onScroll(PointerEventData& e) override {
        if (scroll) scroll(e);
    }
    void onSubmit() override {
        if (submit) submit();
    }
    // Which interfaces count for this object: only those whose hook is set.
    bool handles(const void* iface) const;
};

// Keys the UI reacts to (the app maps its key events to these).
enum class KeyCode {
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Enter,
    Escape,
    Tab,
    SelectAll,
};

// Text and key input for the focused field. The app feeds these at any time (from its text input
// and key events); they are applied at the next event system step. Main thread only.
class UiEvents {
public:
    // UTF-8 typed or pasted text.
    static void textInput(std::string_view utf8);
    static void key(KeyCode key, bool shift = false);
    // True while an input field has the focus: the app turns its text input on while it is.
    static bool wantsTextInput();
    // Drops everything queued (for tests).
    static void reset();

    struct Queued {
        bool isText;
        std::string text;
        KeyCode key;
        bool shift;
    };
    static std::vector<Queued> take();
    static void setWantsTextInput(bool on);
};

class TouchCameraController;

// Sends the primary pointer's presses, drags and wheel to the UI. Install it into a world after
// Input (it runs at the input stage, after Input's step): each tick it lays out the canvases that
// changed and, on a press, a release, a move while pressed or a wheel step, finds the topmost element
// under the pointer and sends
//   pointer down (to the nearest down handler above the hit, else the nearest click handler),
//   pointer up (to the object that took the press), click (when the pointer is released over the
//   same handler and never travelled past dragThreshold), begin-drag / drag / end-drag (to the
//   nearest drag handler above the hit, e.g. a scroll view behind a button), drop (when a drag ends,
//   to the nearest drop handler above what lies under the pointer, before end-drag), scroll (wheel)
//   and submit (Enter, to the selected object).
// While the UI has a press, the event system blocks every touch camera controller's input on its
// own behalf (TouchCameraController::blockInput) and releases its block on the release; a wheel over
// any element is taken (Input::takeWheel), so it never zooms a camera as well.
class UiEventSystem : public Component {
public:
    float dragThreshold = 10.0f; // screen pixels

    // Creates the object "EventSystem" (kept across scene loads) and its tick step.
    static UiEventSystem& install(World& world);
    // The event system of World::current(), or null.
    static UiEventSystem* current();

    // Hit test the floor asks before it takes a tap: is a raycast target under the point?
    bool isPointerOverUi() const;
    bool isPointerOverUi(glm::vec2 screen) const;
    // The current (or last) press went down on the UI.
    bool pressTakenByUi() const { return pressOnUi_; }
    // The topmost raycast target under the point (sort order, tree order, groups, masks), or null;
    // the canvases that changed are laid out first.
    GameObject* raycast(glm::vec2 screen) const;
    // Every target under the point, topmost first.
    std::vector<GameObject*> raycastAll(glm::vec2 screen) const;

    GameObject* selected() const { return selected_.get(); }
    // Moves the selection, sending deselect and select.
    void setSelected(GameObject* object);

    const PointerEventData& pointer() const { return data_; }

    // The step run each tick; tests without Input's stage may call it.
    void process();

protected:
    void onDestroyed() override;

private:
    void processPress();
    void processRelease();
    void processDrag();
    void processKeys();
    void blockCameras(bool on);

    PointerEventData data_;
    Ref<GameObject> selected_;
    bool pressOnUi_ = false;
    bool pressActive_ = false;
    int systemId_ = 0;
};

// The nearest object at or above `from` with an enabled component implementing Iface; null if none.
template <class Iface> GameObject* uiHandlerFor(GameObject* from);
// Calls fn on every enabled component of `target` implementing Iface (each call guarded); false
// when there was none.
template <class Iface> bool uiExecute(GameObject* target, const std::function<void(Iface&)>& fn);

namespace detail {
bool uiComponentHandles(Component& c, const void* iface);
}

template <class Iface> GameObject* uiHandlerFor(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent()) {
        if (!o->activeInHierarchy() || o->pendingDestroy()) continue;
        for (auto& c : o->components())
            if (c->isActiveAndEnabled())
                if (auto* h = dynamic_cast<Iface*>(c.get()))
                    if (detail::uiComponentHandles(*c, h)) return o;
    }
    return nullptr;
}

template <class Iface> bool uiExecute(GameObject* target, const std::function<void(Iface&)>& fn) {
    if (!target) return false;
    std::vector<Ref<Component>> hits;
    for (auto& c : target->components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<Iface*>(c.get()))
                if (detail::uiComponentHandles(*c, h)) hits.emplace_back(c.get());
    for (auto& r : hits)
        if (Component* c = r.get())
            if (c->isActiveAndEnabled())
                World::guarded("UI handler", target, [&] { fn(*dynamic_cast<Iface*>(c)); });
    return !hits.empty();
}

} // namespace engine
