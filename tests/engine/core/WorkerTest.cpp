/*
 * Checks the order, timing and shutdown of a task queue in its two modes. In background mode the
 * tasks run on the worker's own thread, so results come back through promises and atomics. In
 * single-threaded mode nothing runs until the test calls Drain, which returns how many tasks it
 * ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "engine/core/Worker.h"

namespace {

using engine::Worker;
using namespace std::chrono_literals;

TEST(Worker, BackgroundRunsTasksInOrderOffTheCallingThread) {
    Worker worker("test");
    ASSERT_TRUE(worker.Threaded());
    std::vector<int> order;
    std::promise<std::thread::id> ranOn;
    for (int i = 0; i < 100; ++i) worker.Post([&order, i] { order.push_back(i); });
    worker.Post([&ranOn] { ranOn.set_value(std::this_thread::get_id()); });
    auto future = ranOn.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
    // The vector needs no lock: the promise is set by the last task posted, so waiting on it
    // orders all 100 pushes before this read.
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(worker.Drain(), 0u);
}

TEST(Worker, DelayedPostWaitsItsTimeAndLetsEarlierTasksPass) {
    Worker worker("test");
    const auto start = std::chrono::steady_clock::now();
    std::promise<std::chrono::steady_clock::duration> late;
    std::atomic<bool> quickRan{false};
    // Posted before the quick task, so quickRan being true at the end shows that a waiting task
    // does not block later ones.
    worker.PostAfter(0.05f, [&] { late.set_value(std::chrono::steady_clock::now() - start); });
    worker.Post([&] { quickRan = true; });
    auto future = late.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_GE(future.get(), 50ms);
    EXPECT_TRUE(quickRan);
}

TEST(Worker, SingleThreadedRunsOnlyInDrainAndOnlyWhatIsDue) {
    Worker worker("web", Worker::Mode::SingleThreaded);
    EXPECT_FALSE(worker.Threaded());
    std::vector<std::string> ran;
    worker.Post([&] {
        ran.push_back("first");
        worker.Post([&] { ran.push_back("posted by first"); });
    });
    worker.PostAfter(0.05f, [&] { ran.push_back("late"); });
    EXPECT_TRUE(ran.empty());
    // Two, because a task posted while draining runs in the same call; the delayed one is not yet
    // due.
    EXPECT_EQ(worker.Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted by first"}));
    EXPECT_EQ(worker.PendingCount(), 1u);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(worker.Drain(), 1u);
    EXPECT_EQ(ran.back(), "late");
}

TEST(Worker, ShutdownWaitsForTheRunningTaskAndDropsThePending) {
    for (Worker::Mode mode : {Worker::Mode::Background, Worker::Mode::SingleThreaded}) {
        std::atomic<int> finished{0};
        std::atomic<bool> pendingRan{false};
        std::promise<void> started;
        auto worker = std::make_unique<Worker>("test", mode);
        if (mode == Worker::Mode::Background) {
            worker->Post([&] {
                started.set_value();
                std::this_thread::sleep_for(30ms);
                ++finished;
            });
            // Shutdown must meet a task already running; one still queued would be dropped and
            // finished would stay 0.
            started.get_future().wait();
        }
        worker->PostAfter(10.0f, [&] { pendingRan = true; });
        worker->Post([&] { pendingRan = true; });
        worker->Shutdown();
        EXPECT_EQ(finished, mode == Worker::Mode::Background ? 1 : 0);
        EXPECT_EQ(worker->PendingCount(), 0u);
        worker->Post([&] { pendingRan = true; });
        EXPECT_EQ(worker->Drain(), 0u);
        // Destroyed before the last check, so the destructor may not run dropped tasks either.
        worker.reset();
        EXPECT_FALSE(pendingRan);
    }
}

}  // namespace
