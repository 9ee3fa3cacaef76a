// Runs a task queue the way the director does, until a condition holds or time runs out.
#pragma once

#include "engine/tasks.h"

#include <chrono>
#include <thread>

namespace hd::test {

// Drains queue every couple of milliseconds until done() is true; false on timeout.
template <typename Done> bool pumpUntil(TaskQueue& queue, Done done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Seconds since start.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace hd::test
