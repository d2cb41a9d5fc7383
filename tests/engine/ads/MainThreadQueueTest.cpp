/*
 * Checks the queue that carries work from other threads to the one that calls Pump. One test has
 * four threads post while the main thread pumps; the other posts from inside a running task. Both
 * rely on tasks running only inside Pump.
 */
#include "engine/ads/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vh {
namespace {

TEST(MainThreadQueue, TasksPostedFromOtherThreadsRunOnThePumpingThreadInEachPostersOrder)
{
    constexpr int posters = 4;
    constexpr int tasksEach = 200;
    MainThreadQueue queue;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> ranInOrder(posters);
    int ranElsewhere = 0;

    std::vector<std::thread> threads;
    for (int poster = 0; poster < posters; ++poster) {
        threads.emplace_back([&, poster] {
            for (int task = 0; task < tasksEach; ++task) {
                queue.Post([&, poster, task] {
                    ranElsewhere += std::this_thread::get_id() != mainThread;
                    // No lock is needed, because the tasks run on the pumping thread, which also
                    // does the counting.
                    ranInOrder[poster].push_back(task);
                });
            }
        });
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto ran = [&] {
        std::size_t count = 0;
        for (const auto& tasks : ranInOrder) count += tasks.size();
        return count;
    };
    while (ran() < posters * tasksEach && std::chrono::steady_clock::now() < giveUp) {
        queue.Pump();
        std::this_thread::yield();
    }
    for (auto& thread : threads) thread.join();
    // Runs what is still queued if the loop gave up at its time limit.
    queue.Pump();

    EXPECT_EQ(ranElsewhere, 0);
    std::vector<int> expected(tasksEach);
    for (int task = 0; task < tasksEach; ++task) expected[task] = task;
    for (const auto& tasks : ranInOrder) {
        EXPECT_EQ(tasks, expected);
    }
}

TEST(MainThreadQueue, ATaskPostedWhilePumpingWaitsForTheNextPump)
{
    MainThreadQueue queue;
    int inner = 0;
    // The inner task is queued while the first pump runs, so that pump leaves it, with a size of
    // 1.
    queue.Post([&] { queue.Post([&] { ++inner; }); });

    queue.Pump();
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(queue.Size(), 1u);
    queue.Pump();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
}  // namespace vh
