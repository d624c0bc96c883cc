#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread: worker threads post, the frame loop drains.
class MainThreadQueue {
public:
    // Safe from any thread.
    void post(std::function<void()> work);
    // Main thread only. Runs what was posted before the call, in order; work posted meanwhile
    // waits for the next drain. A call that throws is logged and the rest still run.
    // Returns how many calls ran.
    int drain();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace engine
