/*
 * Feeds made-up frame times to the resolution scaler and checks how its scale answers. Slow frames
 * must lower it to a floor, quick ones raise it to the top, and frames exactly on budget make it
 * probe upwards. The scaler keeps state between updates, so the order and number of frames fed
 * matter.
 */
#include <gtest/gtest.h>

#include "engine/render/ResolutionScale.h"

using engine::ResolutionScale;

namespace {

constexpr float kBudget = 1.0f / 60.0f;

float Feed(ResolutionScale& scale, float frameSeconds, int frames) {
    for (int i = 0; i < frames; ++i) scale.Update(frameSeconds);
    return scale.Scale();
}

}  // namespace

TEST(ResolutionScaleTest, BoundsFollowThePixelRatioCappedAtTwo) {
    struct Case {
        // The rows fit a top of 2 / dpr and a floor of 0.75 / dpr, both held to at most 1: a ratio
        // of 3 gives 2/3 and 0.25, while 0.5 would give a floor of 1.5 and is held at 1.
        float dpr, maxScale, minScale;
    } cases[] = {{1.0f, 1.0f, 0.75f}, {2.0f, 1.0f, 0.375f}, {3.0f, 2.0f / 3.0f, 0.25f}, {0.5f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpr);
        const ResolutionScale::Settings s = ResolutionScale::ForPixelRatio(c.dpr, kBudget);
        EXPECT_FLOAT_EQ(s.maxScale, c.maxScale);
        EXPECT_FLOAT_EQ(s.minScale, c.minScale);
        EXPECT_FLOAT_EQ(ResolutionScale(s).Scale(), c.maxScale) << "starts at the top";
    }
}

TEST(ResolutionScaleTest, SlowFramesScaleDownToTheFloorAndQuickOnesBackToTheTop) {
    ResolutionScale scale(ResolutionScale::ForPixelRatio(2.0f, kBudget));
    const float first = Feed(scale, kBudget * 1.1f, 200);
    EXPECT_FLOAT_EQ(first, 1.0f) << "a frame a little over budget is no reason to blur the scene";
    const float down = Feed(scale, kBudget * 3.0f, 60);
    EXPECT_LT(down, 1.0f);
    // Sixty slow frames may already reach the floor, so only the range is checked; the next call
    // runs long enough to settle there.
    EXPECT_GE(down, 0.375f);
    EXPECT_FLOAT_EQ(Feed(scale, kBudget * 3.0f, 2000), 0.375f);
    EXPECT_FLOAT_EQ(Feed(scale, kBudget * 0.5f, 2000), 1.0f);
}

TEST(ResolutionScaleTest, ChangesWaitForTheFramesToSettle) {
    ResolutionScale scale(ResolutionScale::ForPixelRatio(1.0f, kBudget));
    int changes = 0;
    float last = scale.Scale();
    // Five settling stretches of very slow frames leave room for at most five steps.
    for (int i = 0; i < ResolutionScale::kSettleFrames * 5; ++i) {
        if (scale.Update(kBudget * 4.0f) != last) ++changes;
        last = scale.Scale();
    }
    EXPECT_LE(changes, 5) << "one step per settling stretch at most";
    EXPECT_GE(changes, 1);
}

// A display-paced loop shows frames exactly on budget whatever the load: the scale tries a step up
// after a steady stretch, and a try that runs long makes the next wait twice as long.
TEST(ResolutionScaleTest, OnBudgetFramesProbeUpwardWithBackOff) {
    ResolutionScale scale(ResolutionScale::ForPixelRatio(1.0f, kBudget));
    Feed(scale, kBudget * 3.0f, 400);
    const float floor = scale.Scale();
    ASSERT_LT(floor, 1.0f);
    // Zero means no probe yet. The loop stops at the first frame that raises the scale and keeps
    // its number, counted from 1.
    int firstProbe = 0;
    for (int i = 1; i <= 1000 && !firstProbe; ++i)
        if (scale.Update(kBudget) > floor) firstProbe = i;
    ASSERT_GT(firstProbe, 0) << "steady frames never tried a higher scale";
    Feed(scale, kBudget * 3.0f, 60);  // the try ran long
    EXPECT_FLOAT_EQ(scale.Scale(), floor);
    int secondProbe = 0;
    for (int i = 1; i <= 2000 && !secondProbe; ++i)
        if (scale.Update(kBudget) > floor) secondProbe = i;
    // Half as long again is enough, which leaves slack below a full doubling: after a first probe
    // at 120, the second must come later than 180. A second probe that does not come stays 0 and
    // fails too.
    EXPECT_GT(secondProbe, firstProbe * 3 / 2);
}
