#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/LoaderScene.h"
#include "support/GameHarness.h"

namespace {

using dolljar::LevelState;
using testing_support::GameHarness;

TEST(TapToPlay, ATouchOnAButtonOpensTheButtonNotPlay) {
    engine::LogCapture quiet;
    GameHarness h;
    h.TapWidget("SettingsButton");
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    EXPECT_TRUE(quiet.Contains("settings"));
}

// The button pressed before stays selected until the end of the frame of the next touch, so that touch
// is not play; the one after it is.
TEST(TapToPlay, ATouchWhileAWidgetIsStillSelectedIsNotPlay) {
    engine::LogCapture quiet;
    GameHarness::Options options;
    options.storedLevel = 5;  // the skins button shows from the fifth level
    GameHarness h(options);
    h.TapWidget("SkinsButton");
    h.TapPlayField();
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    h.TapPlayField();
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
}

TEST(TapToPlay, OnlyTheFrameATouchBeginsCounts) {
    engine::LogCapture quiet;
    GameHarness h;
    engine::Input& input = engine::Input::Of(h.world());
    input.QueuePointerDown({270.0f, 560.0f}, true);
    h.Frames(1);
    ASSERT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
    h.Manager().RestartLevel();  // a fresh level under a finger still held down
    h.Frames(30);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    input.QueuePointerUp({270.0f, 560.0f});
    h.Frames(1);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
}

TEST(TapToPlay, MousePressesDoNotCountWhenTheyAreNotTouches) {
    engine::LogCapture quiet;
    GameHarness h;
    engine::Input& input = engine::Input::Of(h.world());
    input.mouseMakesTouches = false;
    input.SetTouchScreenPresent(true);
    input.QueuePointerDown({270.0f, 560.0f}, false);
    h.Frames(1);
    input.QueuePointerUp({270.0f, 560.0f});
    h.Frames(1);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    input.SetTouchScreenPresent(false);
    h.TapPlayField();  // no touch screen at all: the gate never fires
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    input.SetTouchScreenPresent(true);
    h.TapPlayField();
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
}

// The bar measures frame time: about three seconds whatever the frame rate, never past full.
TEST(LoaderScene, FillsOverThreeSecondsThenLoadsMain) {
    for (float fps : {24.0f, 30.0f, 60.0f, 144.0f}) {
        engine::World world;
        engine::UiSystem::Of(world);
        world.RegisterScene("Main", [](engine::World& w) { w.CreateObject("MainMarker"); });
        engine::ui::Image* bar = nullptr;
        world.RegisterScene("Loader", [&bar](engine::World& w) {
            engine::SceneObject& object = w.CreateObject("Bar");
            bar = &object.AddComponent<engine::ui::Image>();
            bar->fillAmount = 0.7f;
            w.CreateObject("Loader").AddComponent<dolljar::LoaderScene>().progressBar = bar;
        });
        world.LoadSceneNow("Loader");
        const float dt = 1.0f / fps;
        world.Tick(dt);
        ASSERT_NE(world.FindObject("Bar"), nullptr);
        EXPECT_EQ(bar->fillAmount, 0.0f) << fps;
        int frames = 1;
        float last = 0.0f;
        while (world.ActiveSceneName() != "Main" && frames < 1000) {
            last = bar->fillAmount;
            world.Tick(dt);
            ++frames;
            if (world.ActiveSceneName() != "Main") {
                EXPECT_LE(bar->fillAmount, 1.0f);
                EXPECT_GE(bar->fillAmount, last);
            }
        }
        const float seconds = static_cast<float>(frames) * dt;
        EXPECT_NEAR(seconds, 3.0f, 2.5f * dt) << fps << " fps";
        EXPECT_GT(last, 1.0f - 2.0f * dt / 3.0f) << "the bar was nearly full before the change";
        EXPECT_NE(world.FindObject("MainMarker"), nullptr);
    }
}

}  // namespace
