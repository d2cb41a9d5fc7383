#pragma once
// Hands work from other threads over to the main thread: any thread posts tasks, the main thread
// runs them when it pumps the queue once per frame.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace vh {

class MainThreadQueue {
public:
    // Adds `task` to run at the next Pump. Safe from any thread.
    void Post(std::function<void()> task);
    // Runs, on the calling thread and in posting order, the tasks posted before this call; tasks
    // posted while they run wait for the next Pump.
    void Pump();
    // Tasks waiting for a Pump. Safe from any thread.
    std::size_t Size() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

}  // namespace vh
