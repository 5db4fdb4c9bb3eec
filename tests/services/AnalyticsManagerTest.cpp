/*
 * Checks analytics by writing real JSON Lines files into a temporary folder and parsing them back.
 * The manager turns its calls into named events, taking the level from a hook, and the sink stores
 * each one as a line of its own. Most tests go through a manager living in a world. The last two
 * use the sink alone, for folders that are missing or blocked and for a disk that fills up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/AnalyticsManager.h"
#include "services/JsonLinesAnalytics.h"
#include "services/ServiceHooks.h"
#include "support/TempDir.h"

namespace {

using dolljar::AnalyticsManager;
using dolljar::JsonLinesAnalytics;
using dolljar::ServiceHooks;
using nlohmann::json;

// Searched for as a whole in the file and the log, so it is long enough not to turn up there by
// chance.
constexpr const char* kTrackerKey = "12345678901234567890";

// A malformed line makes the parser throw, which fails the calling test. A missing file simply
// gives an empty list.
std::vector<json> ReadLines(const std::filesystem::path& file) {
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string text; std::getline(in, text);) lines.push_back(json::parse(text));
    return lines;
}

// Returns the raw text, for checks on things that parsing loses, such as the order of keys.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A manager writing to a fresh data folder, on a clock that reads 1000 s, with the stored level index
// taken from `level`.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceHooks::Reset();
        ServiceHooks::Get().getCurrentLevel = [this] { return level; };
        auto sink = std::make_unique<JsonLinesAnalytics>(dir.path(), [] { return 1000.0; });
        // The path has to be read before the sink is moved into the manager on the next statement.
        file = sink->FilePath();
        manager =
            &world.CreateObject("analytics").AddComponent<AnalyticsManager>(std::move(sink), kTrackerKey);
        world.Tick(0.02f);
    }
    void TearDown() override { ServiceHooks::Reset(); }

    // Skips the two records written at start-up, the tracker's and the "initialize" one. The
    // minimum keeps the start iterator inside a shorter file, which then gives an empty list.
    std::vector<json> EventsAfterInit() {
        auto lines = ReadLines(file);
        return std::vector<json>(lines.begin() + std::min<size_t>(2, lines.size()), lines.end());
    }

    engine::LogCapture log;
    testing_support::TempDir dir;
    engine::World world;
    std::filesystem::path file;
    AnalyticsManager* manager = nullptr;
    int level = 0;
};

// The stored index counts from 0 and the names from 1, so index 4 is reported as "Level 5". The
// number is not padded, as "Level 12" for index 11 shows.
TEST_F(AnalyticsTest, LevelEventsNameTheStoredLevelPlusOne) {
    struct Case {
        int storedIndex;
        const char* name;
    };
    for (const Case& c : {Case{0, "Level 1"}, Case{4, "Level 5"}, Case{11, "Level 12"}}) {
        SCOPED_TRACE(c.name);
        // Removes the start-up records and those of the previous case, so exactly four lines are
        // expected. The sink has to create the file again on its next send.
        std::filesystem::remove(file);
        level = c.storedIndex;
        manager->SendLevelStart();
        manager->SendLevelFinish();
        manager->SendLevelFail();
        manager->SendLevelStart();  // a restart sends the same name again
        const auto lines = ReadLines(file);
        ASSERT_EQ(lines.size(), 4u);
        const char* statuses[] = {"start", "complete", "fail", "start"};
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]["service"], "progression");
            EXPECT_EQ(lines[i]["event"], c.name);
            EXPECT_EQ(lines[i]["params"], json({{"status", statuses[i]}}));
        }
    }
}

// The parsed objects sort their keys, so the order can only be checked on the raw text. The other
// checks compare parsed values.
TEST_F(AnalyticsTest, AdEventsCarryTheirExactNamesAndParameters) {
    manager->SendAdsInterstitial();
    manager->SendAdsRewarded("Lucky Box");
    // The explicit int64_t picks the integer form of a parameter, which has to arrive in the file
    // as a number.
    manager->SendEvent("Level Skip", {{"Level", int64_t{3}}});
    const auto lines = EventsAfterInit();
    ASSERT_EQ(lines.size(), 3u);
    // Key order is part of the line format: t, service, event, params.
    EXPECT_NE(ReadAll(file).find(
                  R"({"t":1000.0,"service":"events","event":"ADS Intersitial watched","params":{}})"),
              std::string::npos);
    EXPECT_EQ(lines[1]["event"], "ADS Rewarded watched");
    EXPECT_EQ(lines[1]["params"], json({{"Placement", "Lucky Box"}}));
    EXPECT_EQ(lines[2]["event"], "Level Skip");
    EXPECT_EQ(lines[2]["params"]["Level"], 3);  // a number, not text
    EXPECT_TRUE(log.Contains("ADS Rewarded watched"));
}

TEST_F(AnalyticsTest, TrackerStartsOnCreationAndItsKeyIsNeverWritten) {
    const auto lines = ReadLines(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]["service"], "tracker");
    EXPECT_EQ(lines[1]["service"], "progression");
    EXPECT_EQ(lines[1]["event"], "initialize");
    // The fixture handed this key to the manager, so the search would find it if the tracker's
    // record included it.
    EXPECT_EQ(ReadAll(file).find(kTrackerKey), std::string::npos);
    EXPECT_FALSE(log.Contains(kTrackerKey));
}

TEST_F(AnalyticsTest, ASecondManagerLeavesAndTheFirstStaysTheInstance) {
    engine::SceneObject& second = world.CreateObject("analytics 2");
    second.AddComponent<AnalyticsManager>();
    // The handle turns false once the object is destroyed. The reference `second` must not be used
    // after the tick below.
    engine::Handle<engine::SceneObject> handle(&second);
    world.Tick(0.02f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(AnalyticsManager::instance.Get(), manager);
}

TEST(JsonLinesAnalytics, AMissingFolderIsCreatedAndAnUnwritableOneIsReportedOnce) {
    engine::LogCapture log;
    testing_support::TempDir dir;
    // Two levels are missing here, so the sink has to create the parent as well as the folder
    // itself.
    JsonLinesAnalytics fresh(dir / "first" / "run");
    fresh.SendEvent("ADS Intersitial watched", {});
    EXPECT_EQ(ReadLines(fresh.FilePath()).size(), 1u);

    // A file where the folder should be: nothing can be written below it.
    std::ofstream(dir / "blocked") << "x";
    JsonLinesAnalytics blocked(dir / "blocked");
    blocked.SendEvent("ADS Intersitial watched", {});
    blocked.SendEvent("ADS Rewarded watched", {{"Placement", std::string("Shop Skin")}});
    // Two sends fail but one error is logged. The second event's "Shop Skin" must still appear in
    // the log, so an event that cannot be stored leaves a trace there.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains((dir / "blocked" / "analytics.jsonl").string()));
    EXPECT_TRUE(log.Contains("Shop Skin"));
}

// A full disk cuts writes short. Whatever it cuts, the file stays JSON Lines: every line parses, no two
// events share one, and the failure is logged once per outage.
TEST(JsonLinesAnalytics, AFullDiskNeverLeavesHalfALineOrGluesTwoEvents) {
    // With its newline, "lost one" takes 72 bytes and "lost two" 63. Given 130 bytes, the first
    // fits and leaves 58, which cuts the second short. Given 20 or 0 bytes, neither fits.
    const struct {
        const char* name;
        long room;  // bytes the disk still takes once it is nearly full
    } cases[] = {
        {"nothing fits", 0},
        {"half a line fits", 20},
        {"a line and a half fit", 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        testing_support::TempDir dir;
        JsonLinesAnalytics sink(dir.path(), [] { return 1000.0; });
        sink.SendEvent("first", {});
        bool nearlyFull = true;
        long room = c.room;
        // Behaves as write does on a filling disk: it takes what fits and returns that shorter
        // count, then fails with ENOSPC once `room` is used up. `room` carries over between calls,
        // so a sink that tries to write the rest of a cut line meets the error.
        sink.SetWriteCallForTesting([&](int fd, const void* bytes, size_t count) -> long {
            // Once the flag is cleared, writes pass straight through, as if space had been freed.
            if (!nearlyFull) return ::write(fd, bytes, count);
            const long taken = std::min<long>(room, static_cast<long>(count));
            if (taken == 0) {
                errno = ENOSPC;
                return -1;
            }
            room -= taken;
            return ::write(fd, bytes, static_cast<size_t>(taken));
        });
        sink.SendEvent("lost one", {{"Level", int64_t{3}}});
        sink.SendEvent("lost two", {});
        nearlyFull = false;
        sink.SendEvent("after", {});
        sink.SendEvent("later", {});

        std::ifstream in(sink.FilePath());
        std::vector<std::string> events;
        for (std::string line; std::getline(in, line);) {
            // With exceptions turned off, a bad line gives a discarded value, so the message can
            // quote the broken text.
            const auto parsed = json::parse(line, nullptr, false);
            ASSERT_FALSE(parsed.is_discarded()) << "not one whole event: " << line;
            events.push_back(parsed["event"].get<std::string>());
        }
        std::vector<std::string> expected{"first", "lost one", "after", "later"};
        // "lost one" survives only in the 130-byte case. "lost two" is missing from the list
        // because it never fits.
        if (c.room < 130) expected.erase(expected.begin() + 1);
        EXPECT_EQ(events, expected);
        // Holds whether the outage cost one event or two, and the successful writes afterwards add
        // no error.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    }
}

}  // namespace
