/*
 * Checks the screenshot tool: the file name it builds, the Z key that pauses and resumes, and the
 * Return key that captures. The fixture swaps the capture and the clock for its own, so key tests
 * only collect names and control the second. The last test leaves the real capture in place and
 * follows the request as far as the renderer's queue, with no image drawn.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screenshot.h"
#include "support/TempDir.h"
#include "tools/Screenshot.h"

namespace {

using dolljar::Screenshot;
using engine::Key;

TEST(ScreenshotName, JoinsCounterScreenAndSecondWithoutLeadingZeros) {
    struct Case {
        int counter;
        glm::ivec2 screen;
        int second;
        const char* name;
    };
    const Case cases[] = {
        {3, {1080, 1920}, 7, "Screen3_1080x1920_7.png"},
        {2, {540, 960}, 0, "Screen2_540x960_0.png"},
        {10, {720, 1280}, 59, "Screen10_720x1280_59.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(Screenshot::FileName(c.counter, c.screen, c.second), c.name);
}

class ScreenshotKeys : public ::testing::Test {
protected:
    engine::World world;
    // Taken from the world above, so the world has to be declared first; the tool below depends on
    // it too.
    engine::Input& input = engine::Input::Of(world);
    Screenshot& tool = world.CreateObject("tools").AddComponent<Screenshot>();
    std::vector<std::string> captured;
    int second = 7;
    engine::LogCapture log;  // the capture lines are expected

    ScreenshotKeys() {
        input.SetScreenSize({1080, 1920});
        // Records the name instead of asking the renderer for a file.
        tool.SetCapture([this](const std::string& name, glm::ivec2) { captured.push_back(name); });
        // Reads the member at each call, so a test can change the second between two captures.
        tool.SetSecondSource([this] { return second; });
    }
    // Queues one key and runs the single tick that handles it; a key is not seen until that tick.
    void Press(Key key) {
        input.QueueKeyDown(key);
        world.Tick(1.0f / 60.0f);
    }
};

TEST_F(ScreenshotKeys, ZPausesThenResumesThroughTheTimeScale) {
    EXPECT_FALSE(tool.paused);
    Press(Key::Z);
    EXPECT_TRUE(tool.paused);
    EXPECT_EQ(world.TimeScale(), 0.0f);
    world.Tick(1.0f / 60.0f);
    EXPECT_EQ(world.TimeScale(), 0.0f) << "stays paused without a key";
    Press(Key::Z);
    EXPECT_FALSE(tool.paused);
    EXPECT_EQ(world.TimeScale(), 1.0f);
    // Resuming sets 1 even if someone else had slowed the game meanwhile.
    world.SetTimeScale(0.5f);
    // From 0.5 the first press goes to 0 and the second to 1; the earlier 0.5 is not remembered.
    Press(Key::Z);
    Press(Key::Z);
    EXPECT_EQ(world.TimeScale(), 1.0f);
}

TEST_F(ScreenshotKeys, ReturnRaisesTheCounterFirstAndLogsTheName) {
    Press(Key::Return);
    // The counter starts at 1 and is raised before the name is built, so the first file carries a
    // 2.
    EXPECT_EQ(tool.counter, 2);
    ASSERT_EQ(captured, std::vector<std::string>{"Screen2_1080x1920_7.png"});
    EXPECT_TRUE(log.Contains("Screenshot Screen2_1080x1920_7.png saved."));

    // Two captures within the same second differ only by their counter.
    Press(Key::Return);
    EXPECT_EQ(captured.back(), "Screen3_1080x1920_7.png");
    // A tick with no new key: the earlier press must not capture again.
    world.Tick(1.0f / 60.0f);
    EXPECT_EQ(captured.size(), 2u) << "one capture per key press";
}

TEST_F(ScreenshotKeys, WorksWhilePausedAndBothKeysInOneFrame) {
    input.QueueKeyDown(Key::Z);
    input.QueueKeyDown(Key::Return);
    // Both keys are handled in the same tick, so pausing does not swallow the capture.
    world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(tool.paused);
    ASSERT_EQ(captured.size(), 1u);
    second = 8;
    Press(Key::Return);
    // Counter 3 because the capture in the shared frame already took 2; the changed second shows
    // in the name.
    EXPECT_EQ(captured.back(), "Screen3_1080x1920_8.png");
}

TEST(ScreenshotCapture, AsksTheRendererForAFileInTheDataFolder) {
    testing_support::TempDir dir;
    // The data folder is shared by the whole process, so it is put back at the end. The checks
    // below are EXPECTs, not ASSERTs, so a failed one still reaches that line.
    const auto saved = engine::DataFolder::Get();
    engine::DataFolder::Set(dir / "data");  // not there yet: the capture makes it
    engine::World world;
    auto& input = engine::Input::Of(world);
    input.SetScreenSize({540, 960});
    auto& tool = world.CreateObject("tools").AddComponent<Screenshot>();
    // Only the clock is replaced here; without SetCapture the tool uses its own capture.
    tool.SetSecondSource([] { return 42; });
    engine::LogCapture log;
    input.QueueKeyDown(Key::Return);
    world.Tick(1.0f / 60.0f);
    EXPECT_EQ(engine::LastScreenshotRequest(), (dir / "data" / "Screen2_540x960_42.png").string());
    EXPECT_TRUE(log.Contains("Screenshot Screen2_540x960_42.png saved."));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
    engine::TakeScreenshotRequests();  // nothing draws here: leave no request behind for other tests
    engine::DataFolder::Set(saved);
}

}  // namespace
