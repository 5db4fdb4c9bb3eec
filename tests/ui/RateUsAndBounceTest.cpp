#include <gtest/gtest.h>

#include "MenuGame.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "services/InAppReviewManager.h"
#include "ui/UIBounce.h"

namespace {

using dolljar::LevelState;
using menus_test::MenuGame;

// The prompt shows at load over the start screen of levels 5 and 13 and takes every tap, so without a way
// out of it those levels could never start.
TEST(RateUs, ThePromptAtLoadClosesAndTheLevelThenStarts) {
    for (int stored : {4, 12}) {
        MenuGame g(stored);
        testing_support::GameHarness& h = *g.h;
        ASSERT_TRUE(h.Visible("RateUsScreen"));
        h.TapPlayField();
        EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start) << "the prompt is on top";
        h.TapWidget("RateUsCloseButton");
        EXPECT_FALSE(h.Visible("RateUsScreen"));
        // The press right after a button's may still belong to that button; the next one is play.
        h.TapPlayField();
        if (h.CurrentLevel().GetLevelState() == LevelState::Start) h.TapPlayField();
        EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play) << "level " << stored + 1;
    }
}

TEST(RateUs, RatingInTheGameRunsTheReviewFlowOfTheLevel) {
    MenuGame g(4);
    testing_support::GameHarness& h = *g.h;
    h.TapWidget("RateHereButton");
    EXPECT_FALSE(h.Visible("RateUsScreen"));
    h.Seconds(0.3f);
    EXPECT_TRUE(h.Manager().GetInAppReviewManager()->HasReviewInfo()) << "the in-game prompt is up";
}

TEST(UIBounce, SwingsToItsScaleAndBackEachCycle) {
    MenuGame g;
    engine::SceneObject& widget = g.h->world().CreateObject("Button");
    auto& bounce = widget.AddComponent<dolljar::UIBounce>();
    bounce.scaleValue = 1.2f;
    bounce.cycleTime = 0.5f;
    g.h->Frames(1);  // first enabled: the swing starts, counting from the next frame
    g.h->Seconds(0.5f);
    EXPECT_NEAR(widget.transform().LocalScale().x, 1.2f, 0.01f);
    g.h->Seconds(0.5f);
    EXPECT_NEAR(widget.transform().LocalScale().x, 1.0f, 0.01f);
    bounce.StopTweening();
    g.h->Seconds(0.6f);
    EXPECT_NEAR(widget.transform().LocalScale().x, 1.0f, 0.01f) << "a stopped widget rests at its own size";
}

}  // namespace
