#pragma once

#include <glm/vec2.hpp>

#include <deque>
#include <vector>

namespace engine {

class World;

// The primary pointer (left mouse button or the finger the app maps to it) as seen by this tick.
// Positions are screen pixels, origin at the top left.
class Pointer {
public:
    bool pressedThisTick() const { return pressed_; }
    bool held() const { return held_; }
    bool releasedThisTick() const { return released_; }
    glm::vec2 position() const { return position_; }
    // Movement during this tick; a press starts from its own point, so the jump to it is not movement.
    glm::vec2 delta() const { return position_ - tickStart_; }
    // Where the current (or last) press went down.
    glm::vec2 pressPosition() const { return pressPosition_; }

private:
    friend class Input;
    bool pressed_ = false;
    bool held_ = false;
    bool released_ = false;
    glm::vec2 position_{0.0f};
    glm::vec2 tickStart_{0.0f};
    glm::vec2 pressPosition_{0.0f};
};

// One finger. A lifted finger stays listed (ended) for the tick it was lifted in.
struct Touch {
    int id = 0;
    glm::vec2 position{0.0f};
    glm::vec2 tickStart{0.0f};
    bool began = false; // went down this tick
    bool ended = false; // lifted this tick
    glm::vec2 delta() const { return position - tickStart; }
};

// Pointer, wheel and touch state shared by the whole game. The app (from its window events) and the
// script runner feed events at any time; they are queued and applied at the input stage of the next
// tick. A tick takes at most one press or release per pointer or finger, so a press and release that
// arrive between two ticks give one tick with the press and the next one with the release.
// Main thread only.
class Input {
public:
    static Input& instance();
    // Fresh state: nothing held, nothing queued, the default screen size. For tests.
    static void reset();
    // Adds the input stage to the world: queued events are applied and touch cameras step at the start
    // of each of its ticks. Install once per world; returns the system id.
    static int install(World& world);

    static constexpr glm::vec2 kDefaultScreenSize{1080.0f, 1920.0f};

    // Feed (coordinates in screen pixels). Non-finite values are dropped with a warning.
    void pointerDown(float x, float y);
    void pointerMove(float x, float y);
    void pointerUp(float x, float y);
    // Positive rolls away from the user (zooms in).
    void wheel(float dy);
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    // Ignored unless both sides are positive and finite.
    void setScreenSize(float width, float height);

    // State of the current tick.
    const Pointer& pointer() const { return pointer_; }
    float wheelDelta() const { return wheel_; }
    // Whoever the wheel acted on this tick takes it, so that nothing else reads it too (a wheel over
    // the UI scrolls the UI and never zooms the floor behind).
    void takeWheel() { wheel_ = 0.0f; }
    // Fingers in the order they went down, including those lifted this tick.
    const std::vector<Touch>& touches() const { return touches_; }
    // Fingers still down.
    int touchCount() const;
    glm::vec2 screenSize() const { return screenSize_; }
    int queuedEvents() const { return static_cast<int>(queue_.size()); }

    // The input stage: called by the installed system; tests without a world may call it directly.
    void beginTick();

private:
    enum class Kind { Down, Move, Up, Wheel, TouchDown, TouchMove, TouchUp };
    struct Event {
        Kind kind;
        int id;
        glm::vec2 at;
        float amount;
    };

    void enqueue(Event e);
    // False when the event must wait for the next tick.
    bool apply(const Event& e);
    Touch* findTouch(int id);

    Pointer pointer_;
    float wheel_ = 0.0f;
    std::vector<Touch> touches_;
    std::vector<int> edgedTouches_; // fingers that already went down or up this tick
    std::deque<Event> queue_;
    glm::vec2 screenSize_ = kDefaultScreenSize;
};

} // namespace engine
