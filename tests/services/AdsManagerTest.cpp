/*
 * Runs the ads manager in a small world against a fake mediation SDK and checks what reaches the
 * SDK, the payout hooks and analytics. A test marks a format as ready, asks the manager to show
 * it, emits an SDK event by hand and then ticks the world, because the event's effect comes with a
 * later frame, through the dispatcher. The fake's state is shared with the fixture, so readiness
 * can be set and calls counted from outside. The hooks are global, so the fixture resets them
 * before and after a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceHooks.h"

namespace {

using dolljar::AdEventType;
using dolljar::AdFormat;
using dolljar::AdsManager;
using dolljar::AnalyticsParams;
using dolljar::ServiceHooks;
using services_test::CountCalls;
using services_test::Emit;
using services_test::FakeMediation;
using services_test::SentEvent;

dolljar::ServiceSettings TestSettings() {
    dolljar::ServiceSettings s;
    s.sdkKey = std::string(80, 'k') + "SECRET";
    s.bannerAdUnitId = "00000000000000b1";
    s.interstitialAdUnitId = "00000000000000a1";
    s.rewardedAdUnitId = "00000000000000c1";
    // With these two values the retry waits are 2, 4, 8, 8 and 8 s, the list the back-off test
    // expects. Change them together.
    s.retry.firstDelaySeconds = 2.0f;
    s.retry.maxDelaySeconds = 8.0f;
    return s;
}

// The game around the ads manager: a dispatcher, an analytics recorder and the payout hooks, with the
// stored level index in `level`. The SDK reports itself initialised before each test starts.
class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are process-wide, so whatever an earlier test left in them goes first.
        ServiceHooks::Reset();
        ServiceHooks& hooks = ServiceHooks::Get();
        hooks.getCurrentLevel = [this] { return level; };
        // The index advances inside the hook, as in a real payout. An event sent afterwards
        // therefore sees 3 when the test began at 2.
        hooks.loadNextLevel = [this] {
            ++level;
            paid.push_back("loadNextLevel");
        };
        hooks.getRandomDoll = [this] { paid.push_back("getRandomDoll"); };
        hooks.getRandomDollShop = [this] { paid.push_back("getRandomDollShop"); };

        // The pointer is kept so that a test can destroy the dispatcher while the ads manager
        // lives on.
        dispatcher = &world.CreateObject("dispatcher");
        dispatcher->AddComponent<dolljar::MainThreadDispatcher>();
        world.CreateObject("analytics")
            .AddComponent<dolljar::AnalyticsManager>(
                std::make_unique<services_test::RecordingAnalytics>(sent));
        // The manager owns the fake mediation, but `sdk` points at the same state, so the fixture
        // still sees its calls after the hand-over.
        ads = &world.CreateObject("ads").AddComponent<AdsManager>(std::make_unique<FakeMediation>(sdk),
                                                                  settings);
        // One frame passes before the SDK answers and one after it, so the manager has dealt with
        // the answer and requested its first ads by the time a test body runs.
        world.Tick(0.02f);
        Emit(*sdk, AdEventType::Initialized, AdFormat::Banner);
        world.Tick(0.02f);
        // Drops what was sent during start-up, so the lists compared in the tests begin empty.
        sent.clear();
    }
    // The hooks capture this fixture and must not outlive it.
    void TearDown() override { ServiceHooks::Reset(); }

    // `time` is an absolute world time, not a duration, and a time already reached runs no frame.
    // The clock may stop up to one 0.1 s frame late. The tiny margin keeps rounding in the summed
    // frames from costing an extra one.
    void RunUntil(double time) {
        while (world.Time().time + 1e-9 < time) world.Tick(0.1f);
    }
    // Returns a reference into the fake's state, so a test can assign to it. Showing an ad uses it
    // up, so the flag is set again before the next show.
    bool& Ready(AdFormat format) { return sdk->ready[static_cast<int>(format)]; }
    // Keeps only records of the "events" service, so level progression records cannot disturb the
    // comparisons.
    std::vector<SentEvent> AdEvents() const {
        std::vector<SentEvent> out;
        for (const auto& e : sent)
            if (e.service == "events") out.push_back(e);
        return out;
    }

    // Declared before the world and so destroyed after it, which keeps the capture in place while
    // the components shut down.
    engine::LogCapture log;
    engine::World world;
    std::shared_ptr<FakeMediation::State> sdk = std::make_shared<FakeMediation::State>();
    dolljar::ServiceSettings settings = TestSettings();
    std::vector<SentEvent> sent;
    std::vector<std::string> paid;
    engine::SceneObject* dispatcher = nullptr;
    AdsManager* ads = nullptr;
    int level = 2;
};

TEST_F(AdsTest, StartUpConfiguresTheSdkAndRequestsOneAdOfEachKind) {
    EXPECT_EQ(sdk->sdkKey, settings.sdkKey);
    EXPECT_EQ(sdk->userId, "USER_ID");
    EXPECT_TRUE(sdk->initialized);
    EXPECT_EQ(sdk->bannerPosition, dolljar::BannerPosition::BottomCenter);
    EXPECT_EQ(sdk->bannerParam, "adaptive_banner=false");
    EXPECT_EQ(sdk->bannerColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(sdk->bannerShown);
    EXPECT_EQ(CountCalls(*sdk, "load", AdFormat::Interstitial), 1);
    EXPECT_EQ(CountCalls(*sdk, "load", AdFormat::Rewarded), 1);
    // Keys and unit ids are build secrets: none reaches the log.
    for (const std::string& secret :
         {settings.sdkKey, settings.bannerAdUnitId, settings.interstitialAdUnitId, settings.rewardedAdUnitId})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

// Traced through the steps: 60 and 99 s lie before the first 100 s, and 110 s is past them. 150 s
// is only 40 s after that show and 161 s is 51 s after it. 200 s is 39 s after the second show, so
// it is refused again.
TEST_F(AdsTest, InterstitialsKeepTheirMinimumInterval) {
    struct Step {
        double at;  // seconds since start-up
        bool shown;
    };
    // 100 s before the first, then 50 s after each one shown.
    const Step steps[] = {{60, false}, {99, false}, {110, true}, {150, false}, {161, true}, {200, false}};
    int shows = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        RunUntil(step.at);
        // The ad is made ready for the refused steps too, so that only the interval can be the
        // reason for a refusal.
        Ready(AdFormat::Interstitial) = true;
        ads->ShowInterstitial();
        // `shown` adds 0 or 1. The total is compared because the fake counts calls from the start
        // of the test.
        shows += step.shown;
        EXPECT_EQ(CountCalls(*sdk, "show", AdFormat::Interstitial), shows);
    }
    // Two shows give two events and the four refusals give none. The name is compared exactly, so
    // its spelling here has to match what is sent.
    std::vector<SentEvent> expected(2, SentEvent{"events", "ADS Intersitial watched", {}});
    EXPECT_EQ(AdEvents(), expected);
}

// At 110 s the interval has passed, so the missing ad is the only obstacle. The single load
// counted is the one from start-up, which shows that a refused show does not ask for another.
TEST_F(AdsTest, NoInterstitialWhenNoneIsLoadedAndNoLoadIsRequestedForIt) {
    RunUntil(110);
    ads->ShowInterstitial();
    EXPECT_EQ(CountCalls(*sdk, "show", AdFormat::Interstitial), 0);
    EXPECT_EQ(CountCalls(*sdk, "load", AdFormat::Interstitial), 1);
    EXPECT_TRUE(AdEvents().empty());
}

// Shown at 120 s, the rewarded ad moves the next interstitial to about 170 s, so 169 s is refused
// and 171 s allowed. No closing event is emitted, so the wait has to run from the show itself.
TEST_F(AdsTest, ARewardedAdHoldsBackInterstitialsForFiftySeconds) {
    RunUntil(120);
    Ready(AdFormat::Rewarded) = true;
    ads->ShowRewardedAd(dolljar::kPlacementLuckyBox);
    for (auto [at, shown] : {std::pair{169.0, false}, std::pair{171.0, true}}) {
        RunUntil(at);
        Ready(AdFormat::Interstitial) = true;
        ads->ShowInterstitial();
        EXPECT_EQ(CountCalls(*sdk, "show", AdFormat::Interstitial), shown ? 1 : 0) << at;
    }
}

// Placements 1 to 3 each have their own hook and label, and only the level skip adds a second
// event. Placement 7 belongs to no reward: its ad may run, but it pays and reports nothing.
TEST_F(AdsTest, EachPlacementPaysItsRewardOnTheMainThreadAndReportsIt) {
    struct Case {
        int placement;
        std::vector<std::string> paid;
        std::vector<SentEvent> events;
    };
    const std::vector<Case> cases = {
        {1,
         {"loadNextLevel"},
         {{"events", "ADS Rewarded watched", {{"Placement", std::string("Skip level")}}},
          {"events", "Level Skip", {{"Level", int64_t{3}}}}}},  // stored index after the advance from 2
        {2,
         {"getRandomDoll"},
         {{"events", "ADS Rewarded watched", {{"Placement", std::string("Lucky Box")}}}}},
        {3,
         {"getRandomDollShop"},
         {{"events", "ADS Rewarded watched", {{"Placement", std::string("Shop Skin")}}}}},
        {7, {}, {}},
    };
    services_test::ThreadWorker sdkThread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        level = 2;
        paid.clear();
        sent.clear();
        Ready(AdFormat::Rewarded) = true;
        ads->ShowRewardedAd(c.placement);
        sdkThread.Post([this] { Emit(*sdk, AdEventType::RewardReceived, AdFormat::Rewarded); });
        // Waits for the event to be raised on the other thread, so the check below looks at the
        // moment after the event and before the frame that pays.
        sdkThread.Flush();
        EXPECT_TRUE(paid.empty()) << "paid on the SDK's thread";
        world.Tick(0.02f);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(AdEvents(), c.events);
    }
}

// A refused request must not replace the placement remembered for the ad on screen. If it did, the
// reward would call getRandomDollShop instead of loadNextLevel.
TEST_F(AdsTest, TheAdActuallyShownDecidesThePayout) {
    Ready(AdFormat::Rewarded) = true;
    ads->ShowRewardedAd(dolljar::kPlacementSkipLevel);
    ads->ShowRewardedAd(dolljar::kPlacementShopSkin);  // none loaded any more: refused
    EXPECT_TRUE(log.Contains("REW not loaded"));
    EXPECT_EQ(CountCalls(*sdk, "show", AdFormat::Rewarded), 1);
    Emit(*sdk, AdEventType::RewardReceived, AdFormat::Rewarded);
    world.Tick(0.02f);
    EXPECT_EQ(paid, std::vector<std::string>{"loadNextLevel"});
}

// The level advances through the reward event, not through the request, so a refused request
// leaves the index at 2.
TEST_F(AdsTest, SkipWithoutALoadedAdChangesNothing) {
    ads->ShowRewardedAd(dolljar::kPlacementSkipLevel);
    world.Tick(0.02f);
    EXPECT_TRUE(log.Contains("REW not loaded"));
    EXPECT_EQ(level, 2);
    EXPECT_EQ(CountCalls(*sdk, "show", AdFormat::Rewarded), 0);
}

TEST_F(AdsTest, ClosingOrFailingToShowReloadsExactlyOnceAndPaysNothing) {
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        for (AdEventType type : {AdEventType::Hidden, AdEventType::DisplayFailed}) {
            // Packs both loop values into one number for the failure message: the format in the
            // tens, the event type in the units.
            SCOPED_TRACE(static_cast<int>(format) * 10 + static_cast<int>(type));
            const int loadsBefore = CountCalls(*sdk, "load", format);
            Ready(AdFormat::Rewarded) = true;
            // The rewarded ad is really shown, so a level skip is pending when it closes. As no
            // RewardReceived event comes, that skip must stay unpaid.
            if (format == AdFormat::Rewarded) ads->ShowRewardedAd(dolljar::kPlacementSkipLevel);
            Emit(*sdk, type, format);
            // The first frame delivers the event. The second gives a duplicate reload the chance
            // to appear, which the exact count would then catch.
            world.Tick(0.02f);
            world.Tick(0.02f);
            EXPECT_EQ(CountCalls(*sdk, "load", format), loadsBefore + 1);
        }
    }
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(level, 2);
}

TEST_F(AdsTest, FailedLoadsAreRetriedWithABackOffThatResetsOnSuccess) {
    world.SetTimeScale(0.0f);  // a paused game still gets its ads back: retries use unscaled time
    auto loadTimes = [this](AdFormat format) {
        std::vector<double> times;
        std::lock_guard<std::mutex> guard(sdk->lock);
        for (const auto& c : sdk->calls)
            if (c.what == "load" && c.format == format) times.push_back(c.at);
        return times;
    };
    // Fails the pending load `failures` times; returns how long after each failure the retry came.
    auto failLoads = [&](int failures) {
        std::vector<double> waits;
        for (int i = 0; i < failures; ++i) {
            // The wait ends when one more load than this has been recorded. It is bounded at 1000
            // frames, or 100 s, so a retry that never comes fails the comparison instead of
            // hanging: the newest load is then the old one and the wait is not positive.
            const size_t asked = loadTimes(AdFormat::Rewarded).size();
            // The scaled clock stands still at time scale 0, so only the unscaled one can measure
            // the wait.
            const double failedAt = world.Time().unscaledTime;
            Emit(*sdk, AdEventType::LoadFailed, AdFormat::Rewarded);
            for (int guard = 0; guard < 1000 && loadTimes(AdFormat::Rewarded).size() == asked; ++guard)
                world.Tick(0.1f);
            waits.push_back(loadTimes(AdFormat::Rewarded).back() - failedAt);
        }
        return waits;
    };
    // An ASSERT macro leaves only the function it stands in and needs that function to return
    // void. Here a wrong count skips the loop, which would otherwise read past the shorter list.
    auto expectWaits = [](const std::vector<double>& waits, const std::vector<double>& expected) {
        ASSERT_EQ(waits.size(), expected.size());
        for (size_t i = 0; i < waits.size(); ++i) {
            // One frame (0.1 s) goes to bringing the failure onto the main thread.
            EXPECT_GE(waits[i], expected[i] - 1e-6) << "retry " << i;
            // Allows two frames: one for delivery and one because a retry can only start on a
            // frame. A 2 s wait may thus measure up to 2.2 s.
            EXPECT_LE(waits[i], expected[i] + 0.2 + 1e-6) << "retry " << i;
        }
    };
    // The waits double up to the 8 s ceiling.
    expectWaits(failLoads(5), {2, 4, 8, 8, 8});
    EXPECT_EQ(ads->FailedLoads(AdFormat::Rewarded), 5);
    EXPECT_EQ(CountCalls(*sdk, "load", AdFormat::Interstitial), 1);  // the other format is untouched

    Emit(*sdk, AdEventType::Loaded, AdFormat::Rewarded);
    world.Tick(0.1f);
    EXPECT_EQ(ads->FailedLoads(AdFormat::Rewarded), 0);
    // After a success the next failure waits 2 s again. Had the count survived, the wait would be
    // the 8 s ceiling.
    expectWaits(failLoads(1), {2});
}

TEST_F(AdsTest, ARewardArrivingWithoutADispatcherIsPaidByTheNextOne) {
    Ready(AdFormat::Rewarded) = true;
    ads->ShowRewardedAd(dolljar::kPlacementLuckyBox);
    world.Destroy(*dispatcher);
    // Gives the destruction a frame to take effect before the check that no dispatcher exists.
    world.Tick(0.02f);
    ASSERT_FALSE(dolljar::MainThreadDispatcher::Exists());

    services_test::ThreadWorker sdkThread;
    sdkThread.Post([this] { Emit(*sdk, AdEventType::RewardReceived, AdFormat::Rewarded); });
    sdkThread.Flush();
    // A frame without a dispatcher pays nothing, yet the reward must stay queued, because the
    // dispatcher created next has to find it.
    world.Tick(0.02f);
    EXPECT_TRUE(paid.empty());

    world.CreateObject("dispatcher again").AddComponent<dolljar::MainThreadDispatcher>();
    world.Tick(0.02f);
    EXPECT_EQ(paid, std::vector<std::string>{"getRandomDoll"});
}

// The log must name the hook that is missing. The "watched" event is withheld as well, so
// analytics never counts a reward the player did not get.
TEST_F(AdsTest, AMissingPayoutHookIsLoggedAndNothingIsReported) {
    ServiceHooks::Get().getRandomDollShop = nullptr;
    Ready(AdFormat::Rewarded) = true;
    ads->ShowRewardedAd(dolljar::kPlacementShopSkin);
    Emit(*sdk, AdEventType::RewardReceived, AdFormat::Rewarded);
    world.Tick(0.02f);
    EXPECT_TRUE(log.Contains("getRandomDollShop"));
    EXPECT_TRUE(AdEvents().empty());
}

}  // namespace
