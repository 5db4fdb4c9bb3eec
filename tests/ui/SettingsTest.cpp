/*
 * Checks the settings window in the running game: how it covers the screen beneath, how it closes,
 * and what each of its switches stores, shows and changes. SettingsGame adds sound and haptics to
 * MenuGame, so that tests can count what would be heard or felt. Most tests open the window, run a
 * frame, then click the menu's buttons directly; the tests of covering and closing use real taps.
 * Switch states live in the game's store, where 0 means on.
 */
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "engine/platform/Haptics.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "ui/PopUp.h"
#include "ui/SettingsMenu.h"

namespace {

using dolljar::LevelState;
using dolljar::SettingsMenu;
using dolljar::SettingsPopUp;
using menus_test::MenuGame;

// The game with the sound player and the haptics, whose plays the tests count.
struct SettingsGame : MenuGame {
    engine::AudioSource* audio = nullptr;
    int haptics = 0;

    explicit SettingsGame(std::optional<int> storedLevel = std::nullopt) : MenuGame(storedLevel) {
        engine::SceneObject& feedback = h->world().CreateObject("Feedback");
        audio = feedback.AddComponent<dolljar::SoundManager>().audioSource.Get();
        feedback.AddComponent<dolljar::VibrationManager>();
        // Set after the base constructor, which resets the hooks and would wipe it. The base
        // destructor resets them again, so this pointer is not kept past the game.
        dolljar::ServiceHooks::Get().playHaptic = [this](const dolljar::HapticRequest&) { ++haptics; };
        h->Frames(1);
    }
    // Opens the window with a real tap, so the settings button must not be covered. Returns the
    // first window found, or null if none opened.
    SettingsPopUp* Open() {
        h->TapWidget("SettingsButton");
        return h->Manager().GetComponentInChildren<SettingsPopUp>();
    }
    // Dereferences without a check, so a settings window must be open.
    SettingsMenu& Menu() { return *h->Manager().GetComponentInChildren<SettingsMenu>(); }
    std::string Icon(const engine::Handle<engine::ui::Button>& button) {
        return button->GetComponent<engine::ui::Image>()->sprite;
    }
};

TEST(PopUps, AnOpenWindowTakesEveryTapAndTheFirstTapAfterItClosesWorks) {
    SettingsGame g(5);  // the skins button shows from the fifth level
    testing_support::GameHarness& h = *g.h;
    SettingsPopUp* popUp = g.Open();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->TitleText->text, "SETTINGS");
    // Only the state of the level tells whether this tap got through: play would have moved it
    // from Start to Play.
    h.TapPlayField();
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start) << "the play field is under the window";
    h.TapWidget("SkinsButton");
    EXPECT_FALSE(h.Manager().SkinsOpen()) << "the skins button is under the window";

    h.TapWidget("Cross");
    EXPECT_EQ(h.Manager().GetComponentInChildren<SettingsPopUp>(), nullptr);
    h.TapPlayField();
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
}

TEST(PopUps, EachOpeningIsAFreshWindowLaidOutOnceItsContentIsInPlace) {
    SettingsGame g;
    testing_support::GameHarness& h = *g.h;
    SettingsPopUp& first = *g.Open();
    // Called directly because the first window lies over the settings button and would take the
    // tap.
    h.Manager().OpenSettings();
    std::vector<SettingsPopUp*> open;
    h.Manager().sceneObject().GetComponentsInChildren(open);
    ASSERT_EQ(open.size(), 2u);
    // The newest window comes last in the list.
    SettingsPopUp& second = *open.back();
    EXPECT_FALSE(second.LayoutGroupEnabled()) << "off for the rest of the opening frame";
    h.Frames(1);
    EXPECT_TRUE(second.LayoutGroupEnabled());

    // Closes the second window while the first stays open; the list is read again after a frame.
    second.Cross->Click();  // each window closes by its own cross
    h.Frames(1);
    open.clear();
    h.Manager().sceneObject().GetComponentsInChildren(open);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], &first);
}

TEST(Settings, TheExitIsOfferedOnlyWhileALevelIsPlayedAndRestartsIt) {
    SettingsGame g(2);
    testing_support::GameHarness& h = *g.h;
    g.Open();
    h.Frames(1);
    // The level is still in Start here, so the button itself is switched off.
    EXPECT_FALSE(g.Menu()._exitToMenuButton->sceneObject().ActiveSelf()) << "before the first tap";
    h.TapWidget("Cross");

    h.TapPlayField();
    ASSERT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
    g.Open();
    h.Frames(1);
    // ActiveInHierarchy also requires the parents to be active, which the tap below depends on.
    ASSERT_TRUE(g.Menu()._exitToMenuButton->sceneObject().ActiveInHierarchy());
    // A handle turns false once its object is destroyed, so the check after the exit can tell that
    // the level was replaced and not merely set back to Start.
    engine::Handle<dolljar::Level> played = &h.CurrentLevel();
    h.TapWidget("ExitToMenuButton");
    h.Frames(1);
    EXPECT_FALSE(played);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    // The level index is still 2, so the restart neither advanced nor cleared it.
    EXPECT_EQ(h.Store().Get("GameLevel", 0), 2) << "leaving a level keeps the player's progress";
    EXPECT_EQ(h.Manager().GetComponentInChildren<SettingsPopUp>(), nullptr)
        << "the window went with its level";
}

// A switch reads 0 (or nothing) as on and anything else as off; a toggle turns off only what was on.
TEST(Settings, SwitchesToggleFromWhatIsStoredAndShowTheirIcons) {
    struct Case {
        std::optional<int> stored;
        int after;
    };
    // Pairs the stored value with the one expected after a click. A stored 7 reads as off, so the
    // click turns the switch on and stores 0; nothing stored reads as on, so the click stores 1.
    const Case cases[] = {{std::nullopt, 1}, {0, 1}, {1, 0}, {7, 0}};
    const char* keys[] = {"SoundsMuted", "VibrationsMuted", "ReducedMotion"};
    for (const char* key : keys) {
        for (const Case& c : cases) {
            // A new game for each pair of key and value, so no switch carries over from the case
            // before.
            SettingsGame g;
            // Stored before the window opens, so the first icon check shows how the menu reads it.
            if (c.stored) g.h->Store().Set(key, *c.stored);
            g.Open();
            g.h->Frames(1);
            SettingsMenu& menu = g.Menu();
            const std::string k = key;
            auto button = k == "SoundsMuted"       ? menu._soundsButton
                          : k == "VibrationsMuted" ? menu._vibrationsButton
                                                   : menu._reducedMotionButton;
            const std::string onIcon = k == "SoundsMuted"       ? menu.soundOn
                                       : k == "VibrationsMuted" ? menu.vibrationsOn
                                                                : menu.motionFull;
            const std::string offIcon = k == "SoundsMuted"       ? menu.soundOff
                                        : k == "VibrationsMuted" ? menu.vibrationsOff
                                                                 : menu.motionReduced;
            const bool offBefore = c.stored.value_or(0) != 0;
            EXPECT_EQ(g.Icon(button), offBefore ? offIcon : onIcon)
                << key << " stored " << c.stored.value_or(-1);
            button->Click();
            // The default of -1 tells a missing entry from a stored 0.
            EXPECT_EQ(g.h->Store().Get(key, -1), c.after) << key << " stored " << c.stored.value_or(-1);
            EXPECT_EQ(g.Icon(button), c.after ? offIcon : onIcon) << key;
        }
    }
}

TEST(Settings, SwitchingTakesEffectAtOnceSoMutingIsSilentAndHapticsOffIsStill) {
    SettingsGame g;
    g.Open();
    g.h->Frames(1);
    SettingsMenu& menu = g.Menu();
    // Only differences count, since opening the window may have played sounds already.
    const int tapsBefore = g.audio->PlayCount();
    // The setting has to change before the click sound is asked for. In the other order, muting
    // would still click and unmuting would be silent.
    menu._soundsButton->Click();  // off: no click
    EXPECT_EQ(g.audio->PlayCount(), tapsBefore);
    menu._soundsButton->Click();  // on: it clicks
    EXPECT_EQ(g.audio->PlayCount(), tapsBefore + 1);

    const int hapticsBefore = g.haptics;
    menu._vibrationsButton->Click();  // off: nothing felt
    EXPECT_EQ(g.haptics, hapticsBefore);
    menu._vibrationsButton->Click();  // on: one light haptic
    EXPECT_EQ(g.haptics, hapticsBefore + 1);
}

TEST(Settings, ReducedMotionTonesDownBurstsAndKeepsBouncesStill) {
    SettingsGame g;
    g.Open();
    g.h->Frames(1);
    g.Menu()._reducedMotionButton->Click();
    // The scale is a static member, shared by all bursts, so the switch reaches bursts created
    // after it too.
    EXPECT_LT(engine::ParticleBurst::amountScale, 0.5f);
    engine::SceneObject& object = g.h->world().CreateObject("Burst");
    auto& burst = object.AddComponent<engine::ParticleBurst>();
    burst.count = 40;
    burst.Play();
    // 40 particles become 10, a quarter of the full amount.
    EXPECT_EQ(burst.Particles().size(), 10u);

    g.h->Manager().RestartLevel();  // the start screen's hint bounces unless motion is reduced
    // Waits 0.4 s so that a bounce would have had time to move the scale away from 1.
    g.h->Seconds(0.4f);
    EXPECT_FLOAT_EQ(g.h->Find("TapToPlay")->transform().LocalScale().x, 1.0f);

    // The restart took the earlier window with it, so a new one is opened.
    g.Open();
    g.h->Frames(1);
    // Switching back also restores the shared scale to 1, which would otherwise stay reduced for
    // later tests in the same process.
    g.Menu()._reducedMotionButton->Click();
    EXPECT_FLOAT_EQ(engine::ParticleBurst::amountScale, 1.0f);
}

TEST(Settings, RateUsOpensTheStorePageAndStopsTheRatePrompt) {
    SettingsGame g;
    std::string opened;
    // Catches the address instead of opening it, so the test can compare it.
    dolljar::ServiceHooks::Get().openUrl = [&](const std::string& url) { opened = url; };
    g.Open();
    g.h->Frames(1);
    // Set after the menu is open and before the click, so the button must read the address when it
    // is pressed.
    g.Menu()._storeURL = "https://dolljar.example/store";
    g.Menu()._rateUsButton->Click();
    EXPECT_EQ(opened, "https://dolljar.example/store");
    // The click also stores 1 under "rateus"; the default of 0 would show if nothing had been
    // written.
    EXPECT_EQ(g.h->Store().Get("rateus", 0), 1);
}

}  // namespace
