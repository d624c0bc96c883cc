/*
 * Turns the pointer, the wheel and queued text and keys into handler calls on UI objects, once per
 * tick in the input stage. A tick refreshes the layout, empties the key queue, then handles
 * release, press, drag and wheel in that order. The press looks up its targets and keeps
 * references to them in data_; later drag and release steps act on those references, not on
 * whatever lies under the pointer by then. The queue and the text-wanted flag are static and
 * shared by all worlds, so they outlive any one event system. While a press that began on the UI
 * lasts, the touch cameras are blocked.
 */
#include "engine/ui/events.hpp"

#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/nested_scroll_rect_router.hpp"

#include <algorithm>

namespace engine {

// ---- Text and key queue

namespace {
std::vector<UiEvents::Queued>& queue() {
    static std::vector<UiEvents::Queued> q;
    return q;
}
bool& wantsText() {
    static bool on = false;
    return on;
}

// Edges count as inside, so a point on the border shared by two rectangles hits both.
bool inside(const ScreenRect& r, glm::vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

bool clipsChildren(const GameObject& o) {
    if (auto* m = o.getComponent<Mask>(); m && m->enabled()) return true;
    if (auto* m = o.getComponent<RectMask>(); m && m->enabled()) return true;
    return false;
}

// Collects hits in drawing order (bottom first).
void collectHits(GameObject& o, glm::vec2 point, bool blocks, bool clipped, std::vector<GameObject*>& out) {
    if (!o.activeInHierarchy() || o.pendingDestroy()) return;
    // Blocking must hold in every group on the way down, unless a group ignores its parents; then
    // its own flag alone decides for it and its children.
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled())
        blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    auto* rt = o.getComponent<RectTransform>();
    bool over = false;
    if (rt) over = inside(rt->screenRect(), point);
    if (blocks && !clipped && over) {
        for (auto* gr : o.getComponents<Graphic>())
            if (gr->enabled() && gr->raycastTarget) {
                out.push_back(&o);
                // One entry per object, however many of its graphics could take the hit.
                break;
            }
    }
    // Set after the object's own test, and passed down so that the whole subtree stays clipped.
    // Without a mask, a point outside the parent can still hit a child that reaches beyond it.
    if (rt && clipsChildren(o) && !over) clipped = true;
    for (GameObject* c : o.children())
        collectHits(*c, point, blocks, clipped, out);
}

std::vector<Canvas*> rootCanvases(World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

} // namespace

void UiEvents::textInput(std::string_view utf8) {
    // The key in a text entry is only a filler; isText decides which field is read. Empty text is
    // dropped.
    if (!utf8.empty()) queue().push_back({true, std::string(utf8), KeyCode::Enter, false});
}
void UiEvents::key(KeyCode key, bool shift) {
    queue().push_back({false, {}, key, shift});
}
bool UiEvents::wantsTextInput() {
    return wantsText();
}
void UiEvents::setWantsTextInput(bool on) {
    wantsText() = on;
}
void UiEvents::reset() {
    queue().clear();
    wantsText() = false;
}
// Swapping empties the queue before any entry is handled, so input queued by a handler waits for
// the next call.
std::vector<UiEvents::Queued> UiEvents::take() {
    std::vector<Queued> out;
    out.swap(queue());
    return out;
}

// Each interface is a separate base with its own address inside the object, so comparing iface
// with the converted this pointer tells which one is meant. An interface whose hook is unset
// counts as not handled.
bool UiEventHooks::handles(const void* iface) const {
    if (iface == static_cast<const IPointerDownHandler*>(this)) return bool(pointerDown);
    if (iface == static_cast<const IPointerUpHandler*>(this)) return bool(pointerUp);
    if (iface == static_cast<const IPointerClickHandler*>(this)) return bool(pointerClick);
    if (iface == static_cast<const IBeginDragHandler*>(this)) return bool(beginDrag);
    if (iface == static_cast<const IDragHandler*>(this)) return bool(drag);
    if (iface == static_cast<const IEndDragHandler*>(this)) return bool(endDrag);
    if (iface == static_cast<const IScrollHandler*>(this)) return bool(scroll);
    if (iface == static_cast<const ISubmitHandler*>(this)) return bool(submit);
    // Interfaces without a check above count as handled.
    return true;
}

namespace detail {
bool uiComponentHandles(Component& c, const void* iface) {
    if (auto* h = dynamic_cast<UiEventHooks*>(&c)) return h->handles(iface);
    // A router on a scroll view's object chooses who gets its drags.
    if (auto* s = dynamic_cast<ScrollRect*>(&c))
        if (s->gameObject().getComponent<NestedScrollRectRouter>() &&
            (iface == static_cast<const IBeginDragHandler*>(s) ||
             iface == static_cast<const IDragHandler*>(s) || iface == static_cast<const IEndDragHandler*>(s)))
            return false;
    return true;
}
} // namespace detail

// ---- Event system

UiEventSystem& UiEventSystem::install(World& world) {
    // A repeated install returns the existing system, so the tick callback isn't registered twice.
    if (auto* existing = world.findObjectOfType<UiEventSystem>(true)) return *existing;
    GameObject& o = world.createObject("EventSystem");
    world.dontDestroyOnLoad(o);
    auto& es = o.addComponent<UiEventSystem>();
    Ref<UiEventSystem> ref(es);
    // The callback holds a Ref and checks it on each tick, since the component may be destroyed
    // before the callback is removed. While the system is disabled, process doesn't run and queued
    // keys stay in the queue.
    es.systemId_ = world.addSystem(TickStage::Input, [ref] {
        if (UiEventSystem* s = ref.get())
            if (s->isActiveAndEnabled()) s->process();
    });
    return es;
}

UiEventSystem* UiEventSystem::current() {
    if (!World::hasCurrent()) return nullptr;
    return World::current().findObjectOfType<UiEventSystem>();
}

void UiEventSystem::onDestroyed() {
    // The cameras were blocked in this object's name, so the block is released before the object
    // goes away.
    blockCameras(false);
    if (systemId_) world().removeSystem(systemId_);
    systemId_ = 0;
}

std::vector<GameObject*> UiEventSystem::raycastAll(glm::vec2 screen) const {
    updateLayout(world());
    std::vector<GameObject*> out;
    for (Canvas* c : rootCanvases(world())) {
        std::vector<GameObject*> hits;
        collectHits(c->gameObject(), screen, true, false, hits);
        out.insert(out.end(), hits.begin(), hits.end());
    }
    // Hits were gathered from the lowest canvas up, each in drawing order, so one reversal puts
    // the topmost first: a1, a2 from a lower canvas and b1 from a higher one become b1, a2, a1.
    std::reverse(out.begin(), out.end());
    return out;
}

GameObject* UiEventSystem::raycast(glm::vec2 screen) const {
    auto all = raycastAll(screen);
    return all.empty() ? nullptr : all.front();
}

bool UiEventSystem::isPointerOverUi() const {
    return isPointerOverUi(Input::instance().pointer().position());
}
bool UiEventSystem::isPointerOverUi(glm::vec2 screen) const {
    return raycast(screen) != nullptr;
}

void UiEventSystem::setSelected(GameObject* object) {
    GameObject* old = selected_.get();
    // Selecting the same object again sends no callbacks.
    if (old == object) return;
    // The new selection is stored before the callbacks run, so onDeselect already sees it. If that
    // handler selects something else, the check below keeps onSelect from reaching an object that
    // is no longer selected.
    selected_ = object ? object->ref() : Ref<GameObject>();
    if (old) uiExecute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.onDeselect(); });
    if (object && selected_.get() == object)
        uiExecute<ISelectHandler>(object, [](ISelectHandler& h) { h.onSelect(); });
}

void UiEventSystem::blockCameras(bool on) {
    for (auto* cam : world().findObjectsOfType<TouchCameraController>(true)) {
        if (on)
            cam->blockInput(*this);
        else
            cam->releaseInput(*this);
    }
}

void UiEventSystem::process() {
    updateLayout(world());
    processKeys();
    const Pointer& p = Input::instance().pointer();
    data_.position = p.position();
    data_.delta = p.delta();
    // A release counts only when this system handled the press, so one whose press came while the
    // system was disabled is ignored.
    const bool release = p.releasedThisTick() && pressActive_;
    const bool press = p.pressedThisTick();
    const bool dragMove = pressActive_ && p.held() && data_.delta != glm::vec2(0.0f);
    const float wheel = Input::instance().wheelDelta();
    // The hit test lays out and walks every root canvas, so it runs only on ticks that need it. On
    // other ticks, plain hovering included, pointerEnter keeps its last object.
    GameObject* hit = data_.pointerEnter.get();
    if (release || press || dragMove || wheel != 0) {
        hit = raycast(data_.position);
        data_.pointerEnter = hit ? hit->ref() : Ref<GameObject>();
    }

    // Release goes before press, so when both fall in one tick the old gesture is finished before
    // its data is overwritten.
    if (release) processRelease();
    if (press) processPress();
    if (pressActive_ && p.held()) processDrag();

    if (wheel != 0 && hit) {
        // A copy, so the scroll amount doesn't linger in the data that later press and drag calls
        // receive.
        PointerEventData e = data_;
        e.scrollDelta = {0.0f, wheel};
        uiExecute<IScrollHandler>(uiHandlerFor<IScrollHandler>(hit),
                                  [&](IScrollHandler& h) { h.onScroll(e); });
        // The wheel is used up whenever the pointer is over the UI, even if nothing there scrolls;
        // over the bare world it is left alone.
        Input::instance().takeWheel();
    }
}

void UiEventSystem::processPress() {
    const Pointer& p = Input::instance().pointer();
    GameObject* hit = data_.pointerEnter.get();
    data_.pressPosition = p.pressPosition();
    data_.position = p.position();
    data_.delta = {0.0f, 0.0f};
    data_.eligibleForClick = true;
    data_.dragging = false;
    data_.used = false;
    data_.rawPointerPress = hit ? hit->ref() : Ref<GameObject>();
    pressActive_ = true;
    pressOnUi_ = hit != nullptr;

    // A press where no select handler is found clears the selection.
    setSelected(uiHandlerFor<ISelectHandler>(hit));

    GameObject* pressed = uiHandlerFor<IPointerDownHandler>(hit);
    if (pressed)
        uiExecute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.onPointerDown(data_); });
    else
        pressed = uiHandlerFor<IPointerClickHandler>(hit);
    // Without a down handler the click handler's object is kept instead, because processRelease
    // sends no click when pointerPress is empty.
    data_.pointerPress = pressed ? pressed->ref() : Ref<GameObject>();

    GameObject* drag = uiHandlerFor<IDragHandler>(hit);
    data_.pointerDrag = drag ? drag->ref() : Ref<GameObject>();
    // Runs at the press itself, before any movement, so it may not be followed by a drag.
    if (drag)
        uiExecute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.onInitializePotentialDrag(data_); });

    if (pressOnUi_) blockCameras(true);
}

void UiEventSystem::processDrag() {
    const glm::vec2 moved = data_.position - data_.pressPosition;
    // Compares squares, which avoids a square root. With a threshold of 10, a move of (6, 8) gives
    // 36 + 64 = 100 and just counts as past.
    const bool past = moved.x * moved.x + moved.y * moved.y >= dragThreshold * dragThreshold;
    // Applies even with nothing to drag, and moving back doesn't restore the click, since only a
    // new press sets the flag again.
    if (past) data_.eligibleForClick = false;
    GameObject* drag = data_.pointerDrag.get();
    if (!drag) return;
    if (!data_.dragging && past) {
        uiExecute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.onBeginDrag(data_); });
        // Set after the call, so onBeginDrag still sees dragging as false.
        data_.dragging = true;
    }
    if (!data_.dragging) return;
    // A control that takes both the press and the drag keeps its press until the release.
    if (GameObject* pressed = data_.pointerPress.get(); pressed && pressed != drag) {
        // The drag takes the press over: the pressed control lets go without a click.
        uiExecute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(data_); });
        data_.pointerPress = nullptr;
    }
    // pointerDrag is read again because the handlers above receive data_ and may have redirected
    // the drag or destroyed its object.
    if (data_.delta.x != 0 || data_.delta.y != 0)
        if (GameObject* d = data_.pointerDrag.get())
            uiExecute<IDragHandler>(d, [&](IDragHandler& h) { h.onDrag(data_); });
}

void UiEventSystem::processRelease() {
    GameObject* hit = data_.pointerEnter.get();
    if (GameObject* pressed = data_.pointerPress.get()) {
        uiExecute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(data_); });
        GameObject* clickTarget = uiHandlerFor<IPointerClickHandler>(hit);
        // A click needs the release to resolve to the object that took the press: pressing A and
        // letting go over B sends up to A and no click. pointerPress is read again since
        // onPointerUp may have changed it.
        if (data_.eligibleForClick && clickTarget == data_.pointerPress.get() && clickTarget) {
            data_.clickCount++;
            uiExecute<IPointerClickHandler>(clickTarget,
                                            [&](IPointerClickHandler& h) { h.onPointerClick(data_); });
        }
    }
    // The drop is sent before the end of the drag, while pointerDrag still names the dragged
    // object.
    if (data_.pointerDrag.get() && data_.dragging)
        uiExecute<IDropHandler>(uiHandlerFor<IDropHandler>(hit), [&](IDropHandler& h) { h.onDrop(data_); });
    if (GameObject* drag = data_.pointerDrag.get(); drag && data_.dragging)
        uiExecute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.onEndDrag(data_); });
    // Cleared only after the handlers have run, as they read these fields.
    data_.eligibleForClick = false;
    data_.pointerPress = nullptr;
    data_.pointerDrag = nullptr;
    data_.dragging = false;
    pressActive_ = false;
    blockCameras(false);
}

void UiEventSystem::processKeys() {
    for (const auto& q : UiEvents::take()) {
        // Looked up for each entry, because handling the one before may have moved the selection
        // or ended the edit.
        GameObject* sel = selected_.get();
        InputField* field = sel ? sel->getComponent<InputField>() : nullptr;
        // A selected field that isn't being edited is treated like any other object, so Enter
        // reaches its onSubmit instead of keyPressed.
        if (field && !field->isFocused()) field = nullptr;
        if (q.isText) {
            // Text that arrives with no focused field is discarded, not kept for later.
            if (field) field->insert(q.text);
            continue;
        }
        if (field) {
            field->keyPressed(q.key, q.shift);
        } else if (q.key == KeyCode::Enter && sel) {
            uiExecute<ISubmitHandler>(sel, [](ISubmitHandler& h) { h.onSubmit(); });
        }
    }
}

} // namespace engine
