#pragma once

#include "engine/core/log.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Listeners that one side invokes and others subscribe to. A subscription is a token: its listener
// stays until the token is reset or destroyed, so a listener that is gone is never called. Invoke
// calls the listeners subscribed when it began, skipping any unsubscribed meanwhile; a listener
// may unsubscribe itself or another while it runs. A listener that throws is logged and the others
// still run.
template <class... Args> class Notice {
    struct Entry {
        std::function<void(Args...)> fn;
        bool live = true;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };

public:
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                reset();
                state_ = std::move(other.state_);
                entry_ = std::move(other.entry_);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset() {
            auto state = state_.lock();
            auto entry = entry_.lock();
            if (state && entry) {
                entry->live = false;
                std::erase(state->entries, entry);
            }
            state_.reset();
            entry_.reset();
        }
        bool active() const { return !entry_.expired() && !state_.expired(); }

    private:
        friend class Notice;
        std::weak_ptr<State> state_;
        std::weak_ptr<Entry> entry_;
    };

    Notice() : state_(std::make_shared<State>()) {}
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;

    [[nodiscard]] Subscription AddListener(std::function<void(Args...)> listener) {
        auto entry = std::make_shared<Entry>();
        entry->fn = std::move(listener);
        state_->entries.push_back(entry);
        Subscription s;
        s.state_ = state_;
        s.entry_ = entry;
        return s;
    }

    void Invoke(Args... args) const {
        // The copies keep a listener alive while it runs, even when it unsubscribes itself.
        const auto snapshot = state_->entries;
        for (const auto& entry : snapshot) {
            if (!entry->live) continue;
            try {
                entry->fn(args...);
            } catch (const std::exception& e) {
                engine::logError("A listener failed: {}", e.what());
            }
        }
    }

    std::size_t listenerCount() const { return state_->entries.size(); }

private:
    std::shared_ptr<State> state_;
};
