/*
 * Checks how content names become paths, how haptic effects are recorded and which links may be
 * opened. All three keep their state for the whole process (the content root, the list of recent
 * effects, the headless flag), so tests put back or clear what they touch. Haptics and links are
 * checked through what the engine recorded, with no controller or browser needed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/ContentPath.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"

namespace {

using engine::HapticImpact;
using engine::Haptics;

TEST(ContentPathTest, RelativeNamesJoinTheRootAndAbsoluteOnesStay) {
    const std::string saved = engine::ContentRoot();
    engine::SetContentRoot("/srv/content");
    EXPECT_EQ(engine::ContentPath("sounds/tap.wav"), "/srv/content/sounds/tap.wav");
    EXPECT_EQ(engine::ContentPath("/abs/file.png"), "/abs/file.png");
    engine::SetContentRoot(saved);
}

TEST(ContentPathTest, NamesClimbingOutOfTheFolderAreRefused) {
    // The second name goes down one folder and up two, ending one above the root, so looking only
    // at the start of a name would miss it.
    for (const char* name : {"../secret", "levels/../../etc/passwd", ".."}) {
        SCOPED_TRACE(name);
        engine::LogCapture log;
        // A refused name gives an empty path as well as a log line.
        EXPECT_EQ(engine::ContentPath(name), "");
        EXPECT_TRUE(log.Contains("leaves the content folder"));
    }
}

TEST(ContentPathTest, EnvironmentVariableChoosesTheRoot) {
    const char* before = std::getenv("DOLLJAR_CONTENT");
    // Copied before setenv, which may invalidate the text getenv returned. Afterwards the old
    // pointer only tells whether the variable was set at all.
    const std::string saved = before ? before : "";
    setenv("DOLLJAR_CONTENT", "/from/env", 1);
    engine::SetExecutablePath("/nowhere/bin/dolljar");  // forgets the root found so far
    EXPECT_EQ(engine::ContentRoot(), "/from/env");
    if (before)
        setenv("DOLLJAR_CONTENT", saved.c_str(), 1);
    else
        unsetenv("DOLLJAR_CONTENT");
    // Drops \"/from/env\" too, so the next use looks for the root again with the restored
    // environment.
    engine::SetExecutablePath("/nowhere/bin/dolljar");
}

class HapticsTest : public ::testing::Test {
protected:
    // The history is static and would otherwise still hold the effects of an earlier test.
    void SetUp() override { Haptics::ClearRecent(); }
    void TearDown() override { Haptics::ClearRecent(); }
};

TEST_F(HapticsTest, PlaysAreRecordedInOrderWithTheirStrength) {
    for (HapticImpact i :
         {HapticImpact::Light, HapticImpact::Heavy, HapticImpact::Soft, HapticImpact::Medium})
        Haptics::Play(i);
    const auto& recent = Haptics::Recent();
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(recent[0].impact, HapticImpact::Light);
    EXPECT_EQ(recent[1].impact, HapticImpact::Heavy);
    EXPECT_EQ(recent[2].impact, HapticImpact::Soft);
    EXPECT_EQ(recent[3].impact, HapticImpact::Medium);
    EXPECT_EQ(recent[0].devicesReached, 0) << "no controller is connected in tests";
}

TEST_F(HapticsTest, StrengthRisesFromLightToHeavy) {
    const float light = Haptics::Describe(HapticImpact::Light).strength;
    const float medium = Haptics::Describe(HapticImpact::Medium).strength;
    const float heavy = Haptics::Describe(HapticImpact::Heavy).strength;
    EXPECT_LT(light, medium);
    EXPECT_LT(medium, heavy);
    EXPECT_LE(heavy, 1.0f);
    // Soft has no place in the strength order above, but like the others it must last longer than
    // zero.
    for (HapticImpact i :
         {HapticImpact::Light, HapticImpact::Medium, HapticImpact::Heavy, HapticImpact::Soft})
        EXPECT_GT(Haptics::Describe(i).durationMs, 0u);
}

TEST_F(HapticsTest, HistoryKeepsOnlyTheLatestEffects) {
    // Plays five more than the history holds. Only the last, at index kHistory + 4, is Soft, so
    // finding it at the back shows that the oldest effects are dropped and the newest stay.
    for (size_t i = 0; i < Haptics::kHistory + 5; ++i)
        Haptics::Play(i == Haptics::kHistory + 4 ? HapticImpact::Soft : HapticImpact::Light);
    EXPECT_EQ(Haptics::Recent().size(), Haptics::kHistory);
    EXPECT_EQ(Haptics::Recent().back().impact, HapticImpact::Soft);
}

TEST(OpenUrlTest, OnlyWebLinksAreOpenedAndHeadlessRunsJustLogThem) {
    // Without this, accepted links would go on to the system's browser.
    engine::SetHeadless(true);
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.com/app", true},
        {"http://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        engine::LogCapture log;
        EXPECT_EQ(engine::OpenUrl(c.url), c.opened);
        // A refused link is recorded and logged as well, so only the return value tells whether it
        // was accepted.
        EXPECT_EQ(engine::LastOpenedUrl(), c.url);
        EXPECT_TRUE(log.Contains(c.url));
    }
    engine::SetHeadless(false);
}

}  // namespace
