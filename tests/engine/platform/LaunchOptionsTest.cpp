/*
 * Feeds command lines to LaunchOptions::Parse and checks the fields it fills, the error text and
 * the exit code. The Parse helper puts a program name in front, so the tests list only the options
 * themselves. A good parse writes to the caller's options, a failed one must leave them alone, and
 * the result carries the message, the help flag and the exit code.
 */
#include <gtest/gtest.h>

#include "engine/platform/LaunchOptions.h"

namespace {

using engine::LaunchOptions;

// The arguments are taken by value, so the inserted program name does not show up in the caller's
// list, which the bad-input test prints.
LaunchOptions::ParseResult Parse(std::vector<std::string> args, LaunchOptions& out) {
    args.insert(args.begin(), "dolljar");
    return LaunchOptions::Parse(args, out);
}

TEST(LaunchOptionsTest, DefaultsAreAPortraitWindowRunningUntilQuit) {
    LaunchOptions o;
    ASSERT_TRUE(Parse({}, o).Ok());
    EXPECT_EQ(o.size, glm::ivec2(540, 960));
    EXPECT_FALSE(o.headless);
    // Zero stands for no frame limit. It cannot be asked for on the command line, where \"--frames
    // 0\" is an error.
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.screenshotAt, -1);
    EXPECT_FALSE(o.hasSeed);
}

TEST(LaunchOptionsTest, EveryOptionReachesItsField) {
    LaunchOptions o;
    // Mixes both spellings, a value as the next argument and a value after an equals sign, and
    // puts flags without a value between them, so a flag that swallowed its neighbour would break
    // a later check.
    auto r = Parse({"--headless",
                    "--frames",
                    "120",
                    "--screenshot",
                    "out.png",
                    "--screenshot-at=30",
                    "--seed",
                    "42",
                    "--data-dir",
                    "/tmp/d",
                    "--scene",
                    "Main",
                    "--size",
                    "720x1280",
                    "--autoplay",
                    "--fps",
                    "30",
                    "--fullscreen",
                    "--no-vsync",
                    "--ragdoll-report",
                    "hero.glb",
                    "--json",
                    "--render-scale=0.5",
                    "--verbose",
                    "--physics-debug"},
                   o);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.screenshotAt, 30);
    // Tells a seed that was given from one left at its default.
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.scene, "Main");
    EXPECT_EQ(o.size, glm::ivec2(720, 1280));
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.targetFps, 30);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.ragdollReport, "hero.glb");
    EXPECT_TRUE(o.json);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.physicsDebug);
    EXPECT_FLOAT_EQ(o.renderScale, 0.5f);
    // Parses into the same options again. The scale is 0.5 from the first parse, so 0 shows that
    // auto replaced it.
    ASSERT_TRUE(Parse({"--render-scale", "auto"}, o).Ok());
    EXPECT_EQ(o.renderScale, 0.0f) << "auto adapts the scale";
}

TEST(LaunchOptionsTest, HelpAsksForTheUsageAndExitsCleanly) {
    LaunchOptions o;
    auto r = Parse({"--frames", "3", "--help"}, o);
    EXPECT_TRUE(r.showHelp);
    // Help is not an error: it exits with 0, bad input with 2.
    EXPECT_EQ(r.ExitCode(), 0);
    EXPECT_NE(LaunchOptions::Usage("dolljar").find("--screenshot-at"), std::string::npos);
}

TEST(LaunchOptionsTest, BadInputIsExitCodeTwoWithAMessageNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        // Text the error must contain: the option, the value at fault or the reason. Some
        // arguments appear twice to check two parts of one message, as \"--frames 0\" does for the
        // name and for \"too small\". For options that need another one, it is the missing one:
        // \"--json\" alone must name \"--ragdoll-report\".
        const char* named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "12abc"}, "12abc"},
        {{"--size", "540"}, "--size"},
        {{"--size", "540x"}, "--size"},
        {{"--size", "0x960"}, "0x960"},
        {{"--seed", "-1"}, "--seed"},
        {{"--screenshot"}, "--screenshot"},
        {{"--screenshot-at", "5"}, "--screenshot FILE"},
        {{"--ragdoll-report"}, "--ragdoll-report"},
        {{"--json"}, "--ragdoll-report"},
        {{"--frames", "10", "--screenshot", "a.png", "--screenshot-at", "11"}, "after the last frame"},
        {{"--headless=yes"}, "--headless"},
        {{"--fps", "0"}, "--fps"},
        {{"--render-scale", "0.1"}, "--render-scale"},
        {{"--render-scale", "2"}, "--render-scale"},
        {{"--render-scale", "half"}, "half"},
        {{"--frames", "99999999999999999999"}, "too large"},
        {{"--frames", "0"}, "too small"},
        {{"--seed", "-1"}, "too small"},
        {{"--frames", "ten"}, "not a whole number"},
        {{"--verbose=1"}, "--verbose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        LaunchOptions o;
        // No case asks for 77. The one with \"--frames 10\" and a screenshot at 11 has a valid
        // frame count and fails only on the two together, so 77 must survive even when part of the
        // line was good.
        o.frames = 77;
        auto r = Parse(c.args, o);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.ExitCode(), 2);
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
        EXPECT_EQ(o.frames, 77) << "a failed parse leaves the options as they were";
    }
}

}  // namespace
