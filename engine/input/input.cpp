/*
 * Turns raw pointer, wheel and touch events into per-tick state. The feed functions wrap their
 * arguments in an Event for enqueue, which filters and merges; beginTick then clears the last
 * tick's marks and drains the queue through apply until an event refuses. There is a single state,
 * so every world with the stage installed advances the same queue.
 */
#include "engine/input/input.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_camera_controller.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool finite(float x, float y) {
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

Input& Input::instance() {
    static Input input;
    return input;
}

void Input::reset() {
    // Assigns into the one static object, so references already taken from instance() stay valid
    // and see the fresh state.
    instance() = Input();
}

int Input::install(World& world) {
    World* w = &world;
    // Events are applied before the cameras step, so a camera reacts to a press in the tick that
    // takes it.
    return world.addSystem(TickStage::Input, [w] {
        Input::instance().beginTick();
        TouchCameraController::stepAll(*w);
    });
}

void Input::pointerDown(float x, float y) {
    enqueue({Kind::Down, 0, {x, y}, 0.0f});
}
void Input::pointerMove(float x, float y) {
    enqueue({Kind::Move, 0, {x, y}, 0.0f});
}
void Input::pointerUp(float x, float y) {
    enqueue({Kind::Up, 0, {x, y}, 0.0f});
}
void Input::touchDown(int id, float x, float y) {
    enqueue({Kind::TouchDown, id, {x, y}, 0.0f});
}
void Input::touchMove(int id, float x, float y) {
    enqueue({Kind::TouchMove, id, {x, y}, 0.0f});
}
void Input::touchUp(int id, float x, float y) {
    enqueue({Kind::TouchUp, id, {x, y}, 0.0f});
}

void Input::wheel(float dy) {
    // Checked here because enqueue tests only the position, which is a plain zero for wheel
    // events.
    if (!std::isfinite(dy)) {
        logWarning("Input: dropped a wheel event with a non-finite amount");
        return;
    }
    enqueue({Kind::Wheel, 0, {0.0f, 0.0f}, dy});
}

void Input::setScreenSize(float width, float height) {
    if (!finite(width, height) || width <= 0.0f || height <= 0.0f) {
        logWarning("Input: ignored screen size {} x {}", width, height);
        return;
    }
    screenSize_ = {width, height};
}

int Input::touchCount() const {
    return static_cast<int>(
        std::count_if(touches_.begin(), touches_.end(), [](const Touch& t) { return !t.ended; }));
}

void Input::enqueue(Event e) {
    if (!finite(e.at.x, e.at.y)) {
        logWarning("Input: dropped a pointer event at a non-finite position");
        return;
    }
    // Consecutive moves of one pointer collapse into the last, so a long frame cannot pile them up.
    const bool isMove = e.kind == Kind::Move || e.kind == Kind::TouchMove;
    // Only the newest queued event is compared, so a move never passes a press or another finger:
    // Down, Move to 5, Move to 9 becomes Down, Move to 9.
    if (isMove && !queue_.empty() && queue_.back().kind == e.kind && queue_.back().id == e.id) {
        queue_.back().at = e.at;
        return;
    }
    queue_.push_back(e);
}

Touch* Input::findTouch(int id) {
    // A finger lifted this tick is skipped, so a late move cannot shift it and a new press with
    // its id reaches the edge check in apply.
    for (Touch& t : touches_)
        if (t.id == id && !t.ended) return &t;
    return nullptr;
}

void Input::beginTick() {
    pointer_.pressed_ = false;
    pointer_.released_ = false;
    // Taken before the queue is applied, so delta() covers just the moves of this tick.
    pointer_.tickStart_ = pointer_.position_;
    wheel_ = 0.0f;
    std::erase_if(touches_, [](const Touch& t) { return t.ended; });
    for (Touch& t : touches_) {
        t.began = false;
        t.tickStart = t.position;
    }
    edgedTouches_.clear();

    while (!queue_.empty()) {
        if (!apply(queue_.front())) break; // it and everything after it wait, keeping their order
        queue_.pop_front();
    }
}

bool Input::apply(const Event& e) {
    // Down, Up, Down queued together take three ticks: each refused event ends the drain, and the
    // flags it met are cleared by the next beginTick.
    const bool pointerEdged = pointer_.pressed_ || pointer_.released_;
    switch (e.kind) {
    case Kind::Down:
        if (pointer_.held_) { // a second press without a release only moves it
            pointer_.position_ = e.at;
            return true;
        }
        if (pointerEdged) return false;
        pointer_.held_ = true;
        pointer_.pressed_ = true;
        pointer_.position_ = pointer_.tickStart_ = pointer_.pressPosition_ = e.at;
        return true;
    case Kind::Move:
        pointer_.position_ = e.at;
        return true;
    case Kind::Up:
        if (!pointer_.held_) { // a release without a press only moves it
            pointer_.position_ = e.at;
            return true;
        }
        if (pointerEdged) return false;
        pointer_.held_ = false;
        pointer_.released_ = true;
        pointer_.position_ = e.at;
        return true;
    case Kind::Wheel:
        // Turns add up within a tick: 1 and 0.5 give 1.5.
        wheel_ += e.amount;
        return true;
    case Kind::TouchDown:
    case Kind::TouchUp: {
        // Edges are kept by id, because findTouch no longer returns a finger lifted this tick.
        const bool edged = std::find(edgedTouches_.begin(), edgedTouches_.end(), e.id) != edgedTouches_.end();
        Touch* t = findTouch(e.id);
        if (e.kind == Kind::TouchDown) {
            if (t) {
                t->position = e.at;
                return true;
            }
            if (edged) return false;
            touches_.push_back({e.id, e.at, e.at, true, false});
        } else {
            if (!t) return true; // a finger we never saw go down
            if (edged) return false;
            t->position = e.at;
            t->ended = true;
        }
        edgedTouches_.push_back(e.id);
        return true;
    }
    case Kind::TouchMove:
        if (Touch* t = findTouch(e.id)) t->position = e.at;
        return true;
    }
    return true;
}

} // namespace engine
