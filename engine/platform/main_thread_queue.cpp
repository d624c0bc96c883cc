/*
 * Collects callables under a mutex and runs them in posting order when drained.
 */
#include "engine/platform/main_thread_queue.hpp"

#include "engine/core/log.hpp"

#include <exception>

namespace engine {

void MainThreadQueue::post(std::function<void()> work) {
    // Calling an empty std::function throws std::bad_function_call, so one is never queued.
    if (!work) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

int MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // The swap empties queue_ in one step and lets the calls run unlocked, so work may itself
        // post without deadlocking.
        batch.swap(queue_);
    }
    int ran = 0;
    for (auto& work : batch) {
        ++ran;
        try {
            work();
        } catch (const std::exception& e) {
            logError("A main-thread call failed: {}", e.what());
        } catch (...) {
            logError("A main-thread call failed with an unknown exception");
        }
    }
    return ran;
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace engine
