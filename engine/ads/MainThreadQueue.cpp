/*
 * Collects tasks under a mutex and runs them with it released.
 */
#include "engine/ads/MainThreadQueue.h"

namespace vh {

void MainThreadQueue::Post(std::function<void()> task)
{
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
}

void MainThreadQueue::Pump()
{
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex);
        // Swapping empties the queue under the lock, so a running task can call Post without
        // deadlocking.
        due.swap(tasks);
    }
    for (auto& task : due) {
        task();
    }
}

std::size_t MainThreadQueue::Size() const
{
    std::lock_guard lock(mutex);
    return tasks.size();
}

}  // namespace vh
