#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
class World;
struct RoutineState;

// A timed routine: a coroutine owned by a component. Start it with Component::startRoutine; its first
// step runs inside that call. Inside, co_await wait(s), waitRealtime(s), nextFrame(), until(pred) or
// another Routine (which runs as a child until it ends).
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a child of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        std::shared_ptr<RoutineState> childState;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle parent);
        void await_resume();
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release(), nullptr}; }

private:
    Handle handle_;
};

enum class WaitKind { None, Seconds, Realtime, NextFrame, Until, Child };

struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::weak_ptr<struct Lifeline> ownerLife;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0.0;
    long long setOnFrame = 0;
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> child;
    RoutineState* parent = nullptr;
    bool done = false;
    bool stopped = false;

    ~RoutineState() {
        if (handle) handle.destroy();
    }
};

// Handle to a started routine, for stopping it or asking whether it still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const {
        auto s = state_.lock();
        return s && !s->done && !s->stopped;
    }
    void stop();

private:
    std::weak_ptr<RoutineState> state_;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Scaled game seconds.
inline WaitAwaiter wait(double seconds) {
    return {WaitKind::Seconds, seconds, {}};
}
// Unscaled seconds: ignores the time scale.
inline WaitAwaiter waitRealtime(double seconds) {
    return {WaitKind::Realtime, seconds, {}};
}
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0.0, {}};
}
// Checked once a tick from the next tick on. GCC 12 destroys the temporaries of a co_await operand
// twice, so `co_await until(lambda)` must capture only trivially destructible values (pointers,
// numbers); a predicate holding handles or strings goes into a named awaiter first:
// `auto ready = until(...); co_await ready;`.
inline WaitAwaiter until(std::function<bool()> pred) {
    return {WaitKind::Until, 0.0, std::move(pred)};
}

} // namespace engine
