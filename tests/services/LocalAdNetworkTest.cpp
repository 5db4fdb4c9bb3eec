/*
 * Tests the built-in ad network from the inside out: first alone with hand-made frames, then
 * against real time at several frame rates, then with its events sent through a worker, and last
 * behind the ads manager. A load is answered after a delay, a show starts a countdown, and closing
 * ends the ad, with events reporting the steps. Updates move the delays and countdowns on. With a
 * worker in between, events arrive only when it runs its jobs, so those tests flush or drain it
 * before they look.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ServiceFakes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/LocalAdNetwork.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceHooks.h"

namespace {

using dolljar::AdEvent;
using dolljar::AdEventType;
using dolljar::AdFormat;
using dolljar::LocalAdNetwork;

constexpr const char* kUnit = "00000000000000c1";

// All three deltas are equal, so tests with these frames do not depend on which clock the network
// reads. The frame-rate test uses a real world, where they can differ.
engine::FrameTime Frame(float dt) {
    engine::FrameTime t;
    t.delta = t.unscaledDelta = t.realDelta = dt;
    return t;
}

// A fill rate of 1 fills all loads and 0 fills none, so the tests do not depend on chance. Answers
// take 1 to 2 s, which the 3 s runs in the tests cover.
dolljar::LocalAdNetworkSettings Network(float fillRate) {
    dolljar::LocalAdNetworkSettings s;
    s.fillRate = fillRate;
    s.loadDelayMinSeconds = 1.0f;
    s.loadDelayMaxSeconds = 2.0f;
    s.interstitialSeconds = 5.0f;
    s.rewardedSeconds = 15.0f;
    return s;
}

// The network on its own, single-threaded, with every event it raises recorded with the time it came.
class LocalNetworkTest : public ::testing::Test {
protected:
    // The handler is set before Initialize, because without a worker the Initialized event is
    // raised right away and would be missed. Calling this again replaces the network but keeps the
    // recorded events.
    void Make(float fillRate) {
        network = std::make_unique<LocalAdNetwork>(Network(fillRate));
        network->SetEventHandler([this](const AdEvent& e) { events.push_back({e.type, e.format, now}); });
        network->Initialize();
    }
    void Advance(double seconds, float dt = 0.1f) {
        // Rounds to the nearest number of frames. 3.0 divided by the float 0.1 comes out just
        // under 30, and plain truncation would run 29.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
            // The clock moves before the update, so an event is stamped with the end of its frame.
            now += dt;
            network->Update(Frame(dt));
        }
    }
    std::vector<AdEventType> Types() const {
        std::vector<AdEventType> out;
        for (const auto& e : events) out.push_back(e.type);
        return out;
    }

    struct Seen {
        AdEventType type;
        AdFormat format;
        double at;
    };
    std::unique_ptr<LocalAdNetwork> network;
    std::vector<Seen> events;
    double now = 0.0;
};

TEST_F(LocalNetworkTest, LoadsAnswerWithinTheDelayAtTheFillRate) {
    struct Case {
        float fillRate;
        AdEventType answer;
        bool ready;
    };
    for (const Case& c :
         {Case{1.0f, AdEventType::Loaded, true}, Case{0.0f, AdEventType::LoadFailed, false}}) {
        SCOPED_TRACE(c.fillRate);
        events.clear();
        now = 0.0;
        Make(c.fillRate);
        network->Load(AdFormat::Rewarded, kUnit);
        EXPECT_EQ(network->PendingLoads(), 1);
        Advance(3.0);
        ASSERT_EQ(Types(), (std::vector<AdEventType>{AdEventType::Initialized, c.answer}));
        EXPECT_GE(events[1].at, 1.0 - 1e-6);
        // The longest delay is 2 s, and the answer can come up to one 0.1 s frame later.
        EXPECT_LE(events[1].at, 2.1 + 1e-6);
        EXPECT_EQ(network->IsReady(AdFormat::Rewarded, kUnit), c.ready);
        EXPECT_EQ(network->PendingLoads(), 0);
    }
}

// Initialize is left out on purpose. Both calls still answer with a failure event, so a caller
// waiting for one is not left hanging.
TEST_F(LocalNetworkTest, LoadBeforeInitialisingFailsAndShowingNothingFailsToDisplay) {
    network = std::make_unique<LocalAdNetwork>(Network(1.0f));
    network->SetEventHandler([this](const AdEvent& e) { events.push_back({e.type, e.format, now}); });
    network->Load(AdFormat::Interstitial, kUnit);
    network->Show(AdFormat::Interstitial, kUnit);
    EXPECT_EQ(Types(), (std::vector<AdEventType>{AdEventType::LoadFailed, AdEventType::DisplayFailed}));
    EXPECT_FALSE(network->Showing());
}

// The countdown is 15 s: 16 s earns the reward, while leaving after 14 s or at once does not. The
// reward comes before Hidden, so a listener hears of it before the ad is gone.
TEST_F(LocalNetworkTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        double watchSeconds;
        std::vector<AdEventType> after;  // events from the show on
    };
    const Case cases[] = {
        {16.0, {AdEventType::Displayed, AdEventType::RewardReceived, AdEventType::Hidden}},
        {14.0, {AdEventType::Displayed, AdEventType::Hidden}},
        {0.0, {AdEventType::Displayed, AdEventType::Hidden}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchSeconds);
        events.clear();
        Make(1.0f);
        network->Load(AdFormat::Rewarded, kUnit);
        Advance(3.0);
        // Forgets Initialized and Loaded, so the expected lists begin at the show.
        events.clear();
        network->Show(AdFormat::Rewarded, kUnit);
        ASSERT_TRUE(network->Showing());
        EXPECT_TRUE(network->Showing()->closable);  // the player may always leave a rewarded ad
        Advance(c.watchSeconds);
        network->PressClose();
        EXPECT_EQ(Types(), c.after);
        EXPECT_FALSE(network->Showing());
        // Showing uses up the loaded ad, so another show needs a new load.
        EXPECT_FALSE(network->IsReady(AdFormat::Rewarded, kUnit)) << "one load, one show";
    }
}

TEST_F(LocalNetworkTest, AnInterstitialClosesOnlyAfterItsCountdown) {
    Make(1.0f);
    network->Load(AdFormat::Interstitial, kUnit);
    Advance(3.0);
    network->Show(AdFormat::Interstitial, kUnit);
    Advance(4.0);
    // After 4 of the 5 seconds the press is ignored and the ad stays open with 1 s left. One more
    // second makes it closable. The tolerance covers rounding over 40 frames.
    network->PressClose();
    ASSERT_TRUE(network->Showing());
    EXPECT_NEAR(network->Showing()->secondsLeft, 1.0f, 1e-3f);
    EXPECT_FALSE(network->Showing()->closable);
    Advance(1.0);
    network->PressClose();
    EXPECT_FALSE(network->Showing());
    EXPECT_EQ(Types().back(), AdEventType::Hidden);
}

// An ad is not part of the game: its countdown and its reward take real seconds however slowly the
// game runs. At 2 frames per second the game's clocks are clipped to 0.1 s a frame, so an ad counting
// game time asked a player for 75 seconds to earn a "15 s" reward.
TEST(LocalAdNetworkClock, AnAdTakesRealSecondsAtEveryFrameRate) {
    // Passes the world's own frame times to the network, so it receives the clipped game deltas
    // next to the real one, as it would in play.
    struct Pump : engine::Component {
        LocalAdNetwork* network = nullptr;
        void OnFrame(const engine::FrameTime& time) override { network->Update(time); }
    };
    for (float fps : {2.0f, 10.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " fps");
        engine::World world;
        LocalAdNetwork network(Network(1.0f));
        // `real` is the true elapsed time, and -1 marks an event that has not come yet.
        double real = 0.0, loadedAt = -1.0, rewardAt = -1.0;
        network.SetEventHandler([&](const AdEvent& e) {
            if (e.type == AdEventType::Loaded) loadedAt = real;
            if (e.type == AdEventType::RewardReceived) rewardAt = real;
        });
        network.Initialize();
        world.CreateObject("Pump").AddComponent<Pump>().network = &network;
        network.Load(AdFormat::Rewarded, kUnit);
        auto frame = [&] {
            // `real` grows after the tick, so events carry the time their frame began. At 2 frames
            // per second the 30th frame completes the 15 s but is stamped 14.5 s, which the
            // one-frame tolerance below allows.
            world.Tick(1.0f / fps);
            real += 1.0 / fps;
        };
        while (loadedAt < 0.0 && real < 30.0) frame();
        EXPECT_LE(loadedAt, 2.0 + 1.0 / fps) << "a load answers within its delay";
        network.Show(AdFormat::Rewarded, kUnit);
        // The wait for the reward ends after 100 s, so a reward that never comes fails the check.
        // A countdown on clipped time, at 75 s, would still finish inside it and show up as a
        // wrong number.
        const double shownAt = real;
        while (rewardAt < 0.0 && real < shownAt + 100.0) frame();
        EXPECT_NEAR(rewardAt - shownAt, 15.0, 1.0 / fps + 1e-3) << "the reward";
    }
}

TEST(LocalAdNetworkThreads, EventsComeFromTheWorkerThread) {
    services_test::ThreadWorker worker;
    LocalAdNetwork network(Network(1.0f),
                           [&worker](std::function<void()> job) { worker.Post(std::move(job)); });
    // The handler runs on the worker's thread while the test reads the list on its own, so both
    // take this lock.
    std::mutex lock;
    std::vector<std::thread::id> threads;
    network.SetEventHandler([&](const AdEvent&) {
        std::lock_guard<std::mutex> guard(lock);
        threads.push_back(std::this_thread::get_id());
    });
    network.Initialize();
    // Loading is refused until the initialisation has been answered, so the worker has to finish
    // that job first.
    worker.Flush();
    network.Load(AdFormat::Interstitial, kUnit);
    // 30 frames of 0.1 s make 3 s, more than the longest delay. The flush that follows lets the
    // worker deliver the answer.
    for (int i = 0; i < 30; ++i) network.Update(Frame(0.1f));
    worker.Flush();
    EXPECT_TRUE(network.IsReady(AdFormat::Interstitial, kUnit));
    std::lock_guard<std::mutex> guard(lock);
    // One event is Initialized and the other the answer to the load. Both must carry the worker's
    // thread id.
    ASSERT_EQ(threads.size(), 2u);
    for (auto id : threads) EXPECT_EQ(id, worker.Id());
}

TEST(LocalAdNetworkThreads, OnASingleThreadedWorkerEventsWaitForTheDrain) {
    // In this mode posted jobs wait until Drain is called on the test's own thread, so the order
    // of events is fixed and needs no lock.
    engine::Worker worker("ads", engine::Worker::Mode::SingleThreaded);
    LocalAdNetwork network(Network(1.0f), LocalAdNetwork::PostTo(worker));
    std::vector<AdEventType> seen;
    network.SetEventHandler([&](const AdEvent& e) { seen.push_back(e.type); });
    network.Initialize();
    network.Load(AdFormat::Rewarded, kUnit);  // refused: initialisation has not been answered yet
    EXPECT_TRUE(seen.empty());
    // Delivers the two waiting answers, Initialized and then the refusal of the early load. Only
    // now can a load be accepted.
    worker.Drain();
    network.Load(AdFormat::Rewarded, kUnit);
    for (int i = 0; i < 30; ++i) network.Update(Frame(0.1f));
    EXPECT_FALSE(network.IsReady(AdFormat::Rewarded, kUnit)) << "the fill is decided on the worker";
    worker.Drain();
    EXPECT_EQ(seen, (std::vector<AdEventType>{AdEventType::Initialized, AdEventType::LoadFailed,
                                              AdEventType::Loaded}));
    EXPECT_TRUE(network.IsReady(AdFormat::Rewarded, kUnit));
}

// The whole path a player takes: the ads manager on the local network, its events on a worker thread,
// payouts through the main-thread queue.
class LocalAdsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dolljar::ServiceHooks::Reset();
        dolljar::ServiceHooks::Get().loadNextLevel = [this] { ++skips; };
        dolljar::ServiceHooks::Get().getCurrentLevel = [] { return 0; };
        dolljar::ServiceSettings settings;
        settings.localNetwork = Network(1.0f);
        auto owned = std::make_unique<LocalAdNetwork>(
            settings.localNetwork, [this](std::function<void()> job) { worker.Post(std::move(job)); });
        // The manager takes over the network, so the fixture keeps a plain pointer to watch it and
        // to press its close button.
        network = owned.get();
        world.CreateObject("dispatcher").AddComponent<dolljar::MainThreadDispatcher>();
        world.CreateObject("analytics")
            .AddComponent<dolljar::AnalyticsManager>(
                std::make_unique<services_test::RecordingAnalytics>(sent));
        ads = &world.CreateObject("ads").AddComponent<dolljar::AdsManager>(std::move(owned), settings);
        Run(3.0);  // initialise, create the banner, load one of each
    }
    void TearDown() override { dolljar::ServiceHooks::Reset(); }

    // Frames of 0.1 s; after each the worker catches up, as a real SDK thread would between frames.
    void Run(double seconds) {
        // Ten frames to the second, rounded: 15.5 s runs 155 frames.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            world.Tick(0.1f);
            worker.Flush();
        }
    }

    engine::LogCapture log;
    services_test::ThreadWorker worker;  // outlives the world, whose network posts to it
    engine::World world;
    std::vector<services_test::SentEvent> sent;
    LocalAdNetwork* network = nullptr;
    dolljar::AdsManager* ads = nullptr;
    int skips = 0;
};

// Of the 15 s, the first case watches 5 and earns nothing, and the second watches 15.5 and earns
// one skip. Both run on the same manager, so the second also shows that an abandoned ad leaves no
// reward behind.
TEST_F(LocalAdsEndToEnd, SkipLevelPaysOnlyWhenTheAdIsWatchedToTheEnd) {
    EXPECT_TRUE(network->BannerVisible());
    struct Case {
        double watchSeconds;
        int skips;
    };
    int expectedSkips = 0;
    for (const Case& c : {Case{5.0, 0}, Case{15.5, 1}}) {
        SCOPED_TRACE(c.watchSeconds);
        ads->ShowRewardedAd(dolljar::kPlacementSkipLevel);
        ASSERT_TRUE(network->Showing()) << "a rewarded ad should have loaded during the set-up";
        Run(c.watchSeconds);
        network->PressClose();
        // These frames also carry the last events from the worker through the dispatcher, so a
        // payout has arrived before it is counted.
        Run(3.0);  // the closed ad's replacement loads
        // `skips` is not reset between the cases, so the expectation adds up as well.
        expectedSkips += c.skips;
        EXPECT_EQ(skips, expectedSkips);
        EXPECT_TRUE(network->IsReady(AdFormat::Rewarded, ads->RewardedAdUnitId));
    }
}

// The manager's own network on a background thread: events cross threads and still pay on the main one.
TEST(AdsManagerOwnWorker, ARewardFromTheBackgroundWorkerIsPaidOnTheMainThread) {
    engine::LogCapture log;
    dolljar::ServiceHooks::Reset();
    // The headless flag is process-wide, so its value is saved here and put back after the world
    // is gone.
    const bool wasHeadless = engine::IsHeadless();
    engine::SetHeadless(false);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> paidOn;
    dolljar::ServiceHooks::Get().getRandomDoll = [&] { paidOn.push_back(std::this_thread::get_id()); };
    {
        engine::World world;
        dolljar::ServiceSettings settings;
        settings.localNetwork = Network(1.0f);
        // Shortens the ad to 1 s, or ten frames, so the test does not have to sit through the full
        // 15 s.
        settings.localNetwork.rewardedSeconds = 1.0f;
        world.CreateObject("dispatcher").AddComponent<dolljar::MainThreadDispatcher>();
        // With no mediation passed in, the manager makes its own. The cast below confirms that it
        // is the local network before the test relies on it.
        auto& ads = world.CreateObject("ads").AddComponent<dolljar::AdsManager>(nullptr, settings);
        auto* network = dynamic_cast<LocalAdNetwork*>(&ads.Mediation());
        ASSERT_NE(network, nullptr);
        // Real time passes for the worker; frames go on until the ad is loaded (bounded, not timed).
        auto frameUntil = [&](const std::function<bool()>& done) {
            // At most 2000 frames, with a 1 ms sleep after each to let the worker run. The
            // condition is checked once more on return, so success in the last frame still counts.
            for (int i = 0; i < 2000 && !done(); ++i) {
                world.Tick(0.1f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };
        ASSERT_TRUE(frameUntil([&] { return network->IsReady(AdFormat::Rewarded, ads.RewardedAdUnitId); }));
        ads.ShowRewardedAd(dolljar::kPlacementLuckyBox);
        // Showing is tested before it is followed, as it is empty when no ad is open. The reward
        // is earned while the ad is still up, so the test can wait for it and close the ad
        // afterwards.
        ASSERT_TRUE(frameUntil([&] { return network->Showing() && network->Showing()->rewardEarned; }));
        network->PressClose();
        ASSERT_TRUE(frameUntil([&] { return !paidOn.empty(); }));
        // Compares the whole list, so it fails for a payout on another thread and also for one
        // that is paid twice.
        EXPECT_EQ(paidOn, std::vector<std::thread::id>{mainThread});
    }
    engine::SetHeadless(wasHeadless);
    // The hook refers to the local `paidOn` and must not outlive this test.
    dolljar::ServiceHooks::Reset();
}

}  // namespace
