#include "engine/tasks.h"

#include "engine/engine.h"

#include <utility>

namespace hd {

void TaskQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t TaskQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    // Tasks posted while these run wait for the next frame, so one frame's work stays bounded.
    for (auto& task : batch)
        task();
    return batch.size();
}

std::size_t TaskQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

TaskQueue& mainTaskQueue() {
    return Engine::current().tasks();
}

} // namespace hd
