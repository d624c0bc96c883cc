#pragma once

#include "engine/core/world.hpp"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Ends a subscription when it goes out of scope, so a handler never outlives its subscriber.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> release) : release_(std::move(release)) {}
    Subscription(Subscription&& other) noexcept : release_(std::exchange(other.release_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            release_ = std::exchange(other.release_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto release = std::exchange(release_, nullptr)) release();
    }
    explicit operator bool() const { return static_cast<bool>(release_); }

private:
    std::function<void()> release_;
};

// A list of handlers, called in the order they were added. A throwing handler is logged and the
// others still run. A handler removed while the event runs is not called any more; one added while
// it runs waits for the next call.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    int add(Handler fn) {
        const int id = state_->next++;
        state_->handlers.emplace(id, std::move(fn));
        return id;
    }
    void remove(int id) { state_->handlers.erase(id); }
    // The handler is removed when the returned token is destroyed or reset; the token may outlive
    // the event.
    [[nodiscard]] Subscription subscribe(Handler fn) {
        const int id = add(std::move(fn));
        return Subscription([weak = std::weak_ptr<State>(state_), id] {
            if (auto state = weak.lock()) state->handlers.erase(id);
        });
    }
    void clear() { state_->handlers.clear(); }
    std::size_t size() const { return state_->handlers.size(); }
    bool empty() const { return state_->handlers.empty(); }

    // `owner` names the object in the log line of a failing handler.
    void invoke(const GameObject* owner, Args... args) const {
        // Held so that a handler which destroys the event's owner does not pull the list away.
        const std::shared_ptr<State> state = state_;
        std::vector<int> ids;
        ids.reserve(state->handlers.size());
        for (const auto& entry : state->handlers)
            ids.push_back(entry.first);
        for (int id : ids) {
            auto it = state->handlers.find(id);
            if (it == state->handlers.end() || !it->second) continue;
            const Handler fn = it->second;
            World::guarded("event handler", owner, [&] { fn(args...); });
        }
    }
    void invoke(Args... args) const { invoke(nullptr, args...); }

private:
    struct State {
        std::map<int, Handler> handlers;
        int next = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace engine
