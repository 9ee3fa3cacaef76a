// Task queue: the one way other threads hand work back to the main thread.
// Worker threads post closures; the director runs them once per frame.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace hd {

class TaskQueue {
public:
    // Queues a closure to run on the main thread; safe from any thread.
    void post(std::function<void()> task);
    // Runs every closure queued before the call, in order; main thread only. Returns how many ran.
    std::size_t drain();
    // Number of closures waiting.
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

// The engine's queue, which the director drains on the main thread once per frame.
TaskQueue& mainTaskQueue();

} // namespace hd
