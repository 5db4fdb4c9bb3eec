#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/LoaderScene.h"
#include "services/LocalAdNetwork.h"
#include "support/GameHarness.h"
#include "support/HeadlessGui.h"
#include "ui/PopUp.h"

namespace {

using dolljar::LevelState;
using testing_support::GameHarness;

TEST(TapToPlay, ATouchOnAButtonOpensTheButtonNotPlay) {
    engine::LogCapture quiet;
    GameHarness h;
    h.TapWidget("SettingsButton");
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    EXPECT_TRUE(h.Visible("SettingsPopUp"));
}

// One tap, one effect: the topmost thing under the pointer takes the press, nothing under a full-screen
// overlay sees it, and the press after a button press or an ad closing does what it would do on an
// empty screen.
TEST(Taps, EachPressHasExactlyOneEffect) {
    enum class Spot { Field, Settings, AdClose };
    struct Case {
        const char* name;
        bool playing;  // the level has started and the first doll hangs in its slot
        bool ad;       // a full-screen ad that may be closed is up
        Spot down, up;
        // What came of it.
        bool started;  // the start screen gave way to play
        int settings;  // SETTINGS clicks
        int throws;    // dolls dropped
        bool adUp;     // the ad still shows
    };
    const Case cases[] = {
        {"field", false, false, Spot::Field, Spot::Field, true, 0, 0, false},
        {"button", false, false, Spot::Settings, Spot::Settings, false, 1, 0, false},
        {"slid off the button", false, false, Spot::Settings, Spot::Field, false, 0, 0, false},
        {"slid onto the button", false, false, Spot::Field, Spot::Settings, true, 0, 0, false},
        {"throw", true, false, Spot::Field, Spot::Field, true, 0, 1, false},
        {"button while playing", true, false, Spot::Settings, Spot::Settings, true, 1, 0, false},
        {"ad's cross over the button", false, true, Spot::AdClose, Spot::AdClose, false, 0, 0, false},
        {"ad over the field", false, true, Spot::Field, Spot::Field, false, 0, 0, true},
        {"ad over the button", false, true, Spot::Settings, Spot::Settings, false, 0, 0, true},
        {"ad's cross while playing", true, true, Spot::AdClose, Spot::AdClose, true, 0, 0, false},
        {"ad over the doll", true, true, Spot::Field, Spot::Field, true, 0, 0, true},
    };
    constexpr glm::vec2 kScreen{540.0f, 960.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture quiet;
        std::unique_ptr<testing_support::HeadlessGui> gui;
        dolljar::LocalAdNetworkSettings adSettings;
        adSettings.fillRate = 1.0f;
        adSettings.interstitialSeconds = 0.5f;
        dolljar::LocalAdNetwork ad(adSettings);
        GameHarness::Options options;
        options.beforeGame = [&](engine::World& world) {
            gui = std::make_unique<testing_support::HeadlessGui>(world, kScreen);
            gui->pass->draw = [&ad](const engine::FrameTime& time) {
                ad.Update(time);
                ad.DrawGui();
            };
        };
        GameHarness h(options);
        ad.Initialize();
        ad.Load(dolljar::AdFormat::Interstitial, "00000000000000a1");
        engine::SceneObject& settingsButton = *h.Find("SettingsButton");
        int settings = 0;
        settingsButton.GetComponent<engine::ui::Button>()->onClick.AddListener([&] { ++settings; });
        const float crossSide = std::max(48.0f, kScreen.x * 0.1f);  // the overlay's close cross, top right
        const glm::vec2 at[] = {
            {270.0f, 560.0f},
            settingsButton.GetComponent<engine::ui::RectTransform>()->ScreenRect().Center(),
            {kScreen.x - 16.0f - 0.5f * crossSide, 16.0f + 0.5f * crossSide},
        };
        auto spot = [&at](Spot s) { return at[static_cast<int>(s)]; };
        const int throwsAtStart = h.CurrentLevel().CurrrentDolls;
        auto throws = [&] { return throwsAtStart - h.CurrentLevel().CurrrentDolls; };
        auto started = [&] { return h.CurrentLevel().GetLevelState() != LevelState::Start; };
        h.Frames(2);
        if (c.playing) {
            h.TapPlayField();
            h.Seconds(1.5f);  // the first doll has grown in
        }
        if (c.ad) {
            for (int i = 0; i < 600 && !ad.IsReady(dolljar::AdFormat::Interstitial, "00000000000000a1"); ++i)
                h.Frames(1);
            ad.Show(dolljar::AdFormat::Interstitial, "00000000000000a1");
            h.Seconds(1.0f);  // past its countdown: the cross shows
            ASSERT_TRUE(ad.Showing() && ad.Showing()->closable);
        }
        settings = 0;
        const int throwsBefore = throws();

        engine::Input& input = engine::Input::Of(h.world());
        input.QueuePointerDown(spot(c.down), true);
        h.Frames(1);
        input.QueuePointerUp(spot(c.up));
        h.Frames(1);
        EXPECT_EQ(started(), c.started);
        EXPECT_EQ(settings, c.settings);
        EXPECT_EQ(throws() - throwsBefore, c.throws);
        EXPECT_EQ(static_cast<bool>(ad.Showing()), c.adUp);

        // The next tap on the field is never swallowed: it starts play, or throws the doll in the slot.
        if (c.adUp) continue;
        // SETTINGS opened its window over the field; it goes by its cross, pressed from code.
        if (auto* window = h.Manager().GetComponentInChildren<dolljar::SettingsPopUp>())
            window->Cross->Click();
        const bool wasStarted = started();
        h.Seconds(2.5f);  // a doll is back in the slot after a throw
        const int throwsThen = throws();
        h.TapPlayField();
        if (wasStarted)
            EXPECT_EQ(throws() - throwsThen, 1) << "the next tap did not throw";
        else
            EXPECT_TRUE(started()) << "the next tap did not start play";
        EXPECT_EQ(settings, c.settings);
    }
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
