/*
 * Checks the frame rate label: how a frame count and a time are rounded into text, and how frames
 * gather tick by tick until about half a second has passed. At that point the label is written,
 * the frame count returns to 0 and the time beyond the period is carried over. The fixture fills
 * the label with a dash, so a test can tell whether it has been written yet.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "tools/FPSDisplay.h"

namespace {

using dolljar::FPSDisplay;

TEST(FPSDisplayLabel, RoundsToTheNearestIntegerWithHalvesToEven) {
    struct Case {
        int frames;
        float seconds;
        const char* label;
    };
    // The first four rates are exact in binary, so they are true ties; rounding halves up would
    // turn 58.5 into 59.
    const Case cases[] = {
        {117, 2.0f, "58 FPS"},  // 58.5 → even 58
        {119, 2.0f, "60 FPS"},  // 59.5 → even 60
        {121, 2.0f, "60 FPS"},  // 60.5 → even 60
        {123, 2.0f, "62 FPS"},  // 61.5 → even 62
        {31, 0.52f, "60 FPS"},  // 59.6
        {30, 0.52f, "58 FPS"},  // 57.69
        {1, 0.5f, "2 FPS"},
    };
    for (const Case& c : cases) EXPECT_EQ(FPSDisplay::Label(c.frames, c.seconds), c.label) << c.frames;
}

class FPSCounting : public ::testing::Test {
protected:
    // Members are initialised in the order declared: the object needs the world, and both
    // components need the object.
    engine::World world;
    engine::SceneObject& object = world.CreateObject("fps");
    engine::ui::Text& label = object.AddComponent<engine::ui::Text>();
    FPSDisplay& display = object.AddComponent<FPSDisplay>();

    FPSCounting() {
        label.text = "-";
        display.fpsText = &label;
    }
    void Frames(int count, float seconds) {
        for (int i = 0; i < count; ++i) world.Tick(seconds);
    }
};

TEST_F(FPSCounting, UpdatesOncePerPeriodAndCarriesTheSurplus) {
    // 31 frames in 0.52 s: thirty short ones (0.48 s, not yet a period), then a long one.
    Frames(30, 0.016f);
    EXPECT_EQ(label.text, "-");
    EXPECT_EQ(display.frameCount, 30);
    Frames(1, 0.04f);
    EXPECT_EQ(label.text, "60 FPS");  // 59.6
    EXPECT_EQ(display.frameCount, 0);
    // 30 × 0.016 + 0.04 is 0.52 s; taking off the 0.5 s period leaves 0.02.
    EXPECT_NEAR(display.time, 0.02f, 1e-5f);

    // The carried 0.02 s shortens the next period: 0.48 s more at 1/30 s is 15 frames (0.5 s).
    label.text = "-";
    // 0.02 + 14/30 is about 0.487 s, still short of the period; the fifteenth frame takes it to
    // 0.52.
    Frames(14, 1.0f / 30.0f);
    EXPECT_EQ(label.text, "-");
    Frames(1, 1.0f / 30.0f);
    EXPECT_EQ(label.text, "29 FPS");  // 15 frames over the 0.52 s gathered: 28.8
}

TEST_F(FPSCounting, KeepsMeasuringRealTimeWhileTheGameIsPaused) {
    world.SetTimeScale(0.0f);
    Frames(30, 1.0f / 60.0f);
    EXPECT_EQ(label.text, "60 FPS");
}

TEST_F(FPSCounting, AMissingLabelIsSaidOnceAndCountingGoesOn) {
    display.fpsText.Reset();
    engine::LogCapture log;
    // Sixty ticks cover two periods, so a warning given once per period would be counted twice.
    // The frame count ending at 0 shows that periods still close without a label.
    Frames(60, 1.0f / 60.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("fpsText"));
    EXPECT_EQ(display.frameCount, 0);
}

}  // namespace
