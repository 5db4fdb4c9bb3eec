/*
 * Exercises the main-thread work queue with real worlds and real producer threads, to pin down
 * when queued work runs and in what order. Producers append through static calls, and a dispatcher
 * component drains the queue while its world ticks, so effects show up after a Tick. The queue is
 * shared by the whole process and outlasts a world, which is why the fixture ticks both before and
 * after a test body. The remaining tests cover awaited completions, queued sequences, failing
 * actions and a second dispatcher.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ServiceFakes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/MainThreadDispatcher.h"

namespace {

using dolljar::MainThreadDispatcher;

// A world with a live dispatcher; anything a test leaves in the shared queue is drained on the way out.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.CreateObject("dispatcher").AddComponent<MainThreadDispatcher>();
        // Drains whatever an earlier test left queued, so the body starts with an empty queue and
        // a live dispatcher.
        world.Tick(0.02f);
    }
    void TearDown() override { world.Tick(0.02f); }

    // Actions record this number while they run, which lets a test tell one drain from two.
    uint64_t Frame() const { return world.Time().frame; }

    // Declared before the world, so it is destroyed after it and still captures what the world
    // logs while going down.
    engine::LogCapture log;
    engine::World world;
};

// Uses no fixture, because SetUp would create the dispatcher whose absence is checked here.
TEST(MainThreadDispatcherAlone, InstanceWithoutDispatcherRaisesAndWorkWaitsForOne) {
    engine::LogCapture log;
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    try {
        MainThreadDispatcher::Instance();
        FAIL() << "Instance() returned without a live dispatcher";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("template"), std::string::npos) << e.what();
    }

    // A payout that arrives before any dispatcher is not lost: the next one's drain runs it.
    engine::World world;
    int runs = 0;
    std::thread producer([&] { MainThreadDispatcher::Enqueue([&] { ++runs; }); });
    producer.join();
    // This tick has no dispatcher to drain the queue, so the action must still be waiting
    // afterwards.
    world.Tick(0.02f);
    EXPECT_EQ(runs, 0);
    world.CreateObject("dispatcher").AddComponent<MainThreadDispatcher>();
    world.Tick(0.02f);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(MainThreadDispatcher::Exists());
}

TEST_F(DispatcherTest, ActionsFromAnotherThreadRunInOrderInOneFrame) {
    std::vector<std::pair<int, uint64_t>> ran;  // action, frame it ran in
    std::thread producer([&] {
        // The action captures i by value: it runs after the loop has ended, when a reference to i
        // would dangle. ran is shared by reference and is touched only in the drain.
        for (int i = 0; i < 3; ++i) MainThreadDispatcher::Enqueue([&, i] { ran.push_back({i, Frame()}); });
    });
    producer.join();
    EXPECT_TRUE(ran.empty()) << "queued work runs in the drain, not on the producer";
    world.Tick(0.02f);
    ASSERT_EQ(ran.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ran[i].first, i);
        EXPECT_EQ(ran[i].second, ran[0].second);
    }
}

// Passes only if the drain looks at the queue again after running an action. A drain working from
// a snapshot would leave "inner" for the next frame, and ran would hold one entry instead of two.
TEST_F(DispatcherTest, WorkQueuedByAnActionRunsInTheSamePass) {
    std::vector<std::pair<std::string, uint64_t>> ran;
    MainThreadDispatcher::Enqueue([&] {
        ran.push_back({"outer", Frame()});
        MainThreadDispatcher::Enqueue([&] { ran.push_back({"inner", Frame()}); });
    });
    world.Tick(0.02f);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].first, "inner");
    EXPECT_EQ(ran[1].second, ran[0].second);
}

TEST_F(DispatcherTest, AFailingActionDoesNotStopTheOthers) {
    std::vector<std::string> ran;
    MainThreadDispatcher::Enqueue([&] { ran.push_back("first"); });
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("payout exploded"); });
    // The async form returns its completion at once, and the completion stays not done until the
    // drain has run the action.
    auto failed = MainThreadDispatcher::EnqueueAsync([] { throw std::runtime_error("reload exploded"); });
    auto succeeded = MainThreadDispatcher::EnqueueAsync([&] { ran.push_back("async"); });
    MainThreadDispatcher::Enqueue([&] { ran.push_back("last"); });
    EXPECT_FALSE(failed->IsDone());
    world.Tick(0.02f);

    // Five actions go in and two throw; the other three must still run in the order they were
    // queued.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "async", "last"}));
    EXPECT_TRUE(failed->IsDone());
    EXPECT_FALSE(failed->Succeeded());
    EXPECT_EQ(failed->ErrorMessage(), "reload exploded");
    EXPECT_TRUE(succeeded->Succeeded());
    // The plain action's error is logged; the async one's goes to its completion only.
    EXPECT_TRUE(log.Contains("payout exploded"));
    EXPECT_FALSE(log.Contains("reload exploded"));
}

// A sequence waiting on a completion queued from another thread wakes once the action has run.
class CompletionWaiter : public engine::Component {
public:
    // Has to be set before Wait starts, since Wait hands it to the awaitable and dereferences it
    // after resuming.
    std::shared_ptr<const MainThreadDispatcher::Completion> completion;
    bool resumed = false;
    bool succeeded = false;

protected:
    void OnFirstEnabled() override { StartSequence(Wait()); }

private:
    engine::Sequence Wait() {
        // A named wait: g++ 12 destroys a temporary awaitable holding a shared_ptr twice.
        engine::WaitFor done{completion};
        co_await done;
        resumed = true;
        succeeded = completion->Succeeded();
    }
};

TEST_F(DispatcherTest, EnqueueAsyncCompletionCanBeAwaited) {
    bool ran = false;
    std::shared_ptr<const MainThreadDispatcher::Completion> completion;
    std::thread producer([&] { completion = MainThreadDispatcher::EnqueueAsync([&] { ran = true; }); });
    producer.join();
    auto& waiter = world.CreateObject("waiter").AddComponent<CompletionWaiter>();
    waiter.completion = completion;
    services_test::RunFor(world, 0.1, 0.02f);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(waiter.resumed);
    EXPECT_TRUE(waiter.succeeded);
}

TEST_F(DispatcherTest, QueuedSequenceRunsOnTheDispatcherAcrossFrames) {
    std::vector<double> marks;
    // The coroutine reaches marks and world through the lambda object, so the lambda must outlive
    // the suspended sequence. Keeping it in a named local does that; a temporary lambda would be
    // gone by the first resume.
    auto sequence = [&]() -> engine::Sequence {
        marks.push_back(world.Time().time);
        co_await engine::WaitSeconds{1.0f};
        marks.push_back(world.Time().time);
    };
    MainThreadDispatcher::Enqueue(sequence());
    // Fifteen frames of 0.1 s leave about half a second beyond the one-second wait.
    services_test::RunFor(world, 1.5, 0.1f);
    ASSERT_EQ(marks.size(), 2u);
    // The wait can end only on a frame boundary, so it may overshoot by up to one 0.1 s frame; the
    // 1e-6 absorbs rounding.
    EXPECT_NEAR(marks[1] - marks[0], 1.0, 0.1 + 1e-6);
}

TEST_F(DispatcherTest, ConcurrentProducersLoseNothingAndKeepEachProducersOrder) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 500;
    std::vector<std::vector<int>> seen(kProducers);
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                // The drain runs on the main thread only, so `seen` needs no lock of its own.
                MainThreadDispatcher::Enqueue([&seen, p, i] { seen[p].push_back(i); });
                // Yields at i = 0, 64, 128 and so on, giving other producers and the draining
                // thread a chance to interleave.
                if (i % 64 == 0) std::this_thread::yield();
            }
            ++finished;
        });
    }
    // Drain while the producers are still appending.
    while (finished.load() < kProducers) world.Tick(0.02f);
    for (auto& t : producers) t.join();
    // A producer can append its last actions after the loop's final drain and then raise finished,
    // so one more tick is needed once all have joined.
    world.Tick(0.02f);

    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<size_t>(kPerProducer)) << "producer " << p;
        // Order is promised per producer only: each list must read 0 to 499, however the four were
        // interleaved.
        for (int i = 0; i < kPerProducer; ++i) ASSERT_EQ(seen[p][i], i) << "producer " << p;
    }
    EXPECT_EQ(MainThreadDispatcher::PendingCount(), 0u);
}

// Adding and then destroying a second dispatcher must not clear the registration of the first, and
// the first must still drain new work.
TEST_F(DispatcherTest, ASecondDispatcherLeavesTheFirstLive) {
    engine::SceneObject& second = world.CreateObject("second");
    second.AddComponent<MainThreadDispatcher>();
    world.Tick(0.02f);
    world.Destroy(second);
    world.Tick(0.02f);
    EXPECT_TRUE(MainThreadDispatcher::Exists());
    int runs = 0;
    MainThreadDispatcher::Enqueue([&] { ++runs; });
    world.Tick(0.02f);
    EXPECT_EQ(runs, 1);
}

}  // namespace
