/*
 * Plays the whole game in a test world and checks what the player and the services see, from the
 * first tap to the end screens, the ads and the next load. FlowGame puts recording analytics and
 * ad services into the world ahead of the game and builds five doll-goal levels behind a
 * GameHarness. The tests drive it with taps, direct GameManager calls and simulated seconds, then
 * read widgets, stored values and the vectors the spies fill. The last test uses a bare
 * GameHarness, as it needs only pointer input and the level state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GameFakes.h"
#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/PlayerData.h"
#include "game/internal/Services.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceHooks.h"
#include "support/GameHarness.h"

namespace {

using dolljar::GameManager;
using dolljar::LevelState;
using dolljar::PlayerData;
using testing_support::GameHarness;

// The game with spies on analytics and ads. `storedLevel` is the stored index at start.
struct FlowGame {
    std::vector<std::string> events;
    std::vector<game_test::ShowRecorder::Shown> shown;
    // Both pointers are borrowed: the world owns the AdsManager, and the recorder is moved into
    // it. They are set while the harness is built and must not be used once `h` is gone.
    dolljar::AdsManager* ads = nullptr;
    game_test::ShowRecorder* network = nullptr;
    engine::LogCapture log;
    // Declared last so that it is destroyed first: the spies inside its world hold a reference to
    // `events` and a pointer to `shown`, which must outlive them.
    std::unique_ptr<GameHarness> h;

    explicit FlowGame(std::optional<int> storedLevel = std::nullopt, int luckyBoxInterval = 3) {
        // The hooks are shared by the whole process, so one set by an earlier test would otherwise
        // still be in place here.
        dolljar::ServiceHooks::Reset();
        GameHarness::Options options;
        for (int i = 0; i < 5; ++i) {
            auto d = GameHarness::DollGoal(3, 10, "level_" + std::to_string(i) + ".json");
            d.luckyBoxOfferShowInterval = luckyBoxInterval;
            options.levels.push_back(d);
        }
        options.storedLevel = storedLevel;
        // The services go in ahead of the game, so its first load already meets the spies.
        options.beforeGame = [this](engine::World& world) {
            engine::SceneObject& services = world.CreateObject("Services");
            services.AddComponent<dolljar::MainThreadDispatcher>();
            services.AddComponent<dolljar::AnalyticsManager>(
                std::make_unique<game_test::EventRecorder>(events));
            auto recorder = std::make_unique<game_test::ShowRecorder>();
            recorder->shown = &shown;
            // The raw pointer has to be taken before the move below leaves `recorder` empty.
            network = recorder.get();
            // Runs at each show, not now, so a show records the level stored at that very moment.
            // With no PlayerData alive it gives -1.
            recorder->storedLevel = [] {
                return PlayerData::playerDataCls ? PlayerData::playerDataCls->GetCurrentLevel() : -1;
            };
            ads = &services.AddComponent<dolljar::AdsManager>(std::move(recorder));
        };
        h = std::make_unique<GameHarness>(options);
        h->Frames(1);
        // Start-up is over after the first frame. Dropping what it logged lets the tests compare
        // the event list exactly, beginning with their own first tap.
        events.clear();
    }
    // Drops hooks that capture a test's locals by reference, such as the `openUrl` one that writes
    // to a local string.
    ~FlowGame() { dolljar::ServiceHooks::Reset(); }
    // `shown` holds every ad format, so its size alone would count rewarded ads as well. Each
    // comparison adds 0 or 1.
    int Interstitials() const {
        int n = 0;
        for (const auto& s : shown) n += s.format == dolljar::AdFormat::Interstitial;
        return n;
    }
};

TEST(GameFlow, FreshInstallShowsLevelOneAndRunsTheTutorialOnce) {
    FlowGame g;
    GameHarness& h = *g.h;
    EXPECT_EQ(h.Find("LevelText")->GetComponent<engine::ui::Text>()->text, "Level 1");
    EXPECT_FALSE(h.Visible("SkinsButton"));
    // After one frame of a fresh install the first skin is already owned and worn, and the
    // first-load mark is already cleared.
    EXPECT_TRUE(PlayerData::playerDataCls->DollSkinOpened(0));
    EXPECT_EQ(PlayerData::playerDataCls->GetActiveDollSkin(), 0);
    EXPECT_FALSE(PlayerData::playerDataCls->IsFirstLoad());
    EXPECT_TRUE(h.Visible("StartScreen"));
    EXPECT_FALSE(h.Visible("GameScreen"));
    EXPECT_FALSE(h.Visible("TutorialScreen"));

    h.TapPlayField();
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
    EXPECT_FALSE(h.Visible("StartScreen"));
    EXPECT_TRUE(h.Visible("GameScreen"));
    EXPECT_TRUE(h.Visible("TutorialScreen"));
    EXPECT_EQ(g.events, (std::vector<std::string>{"start Level 1"}));
    // The two waits bracket the end of the tutorial: it is still up after 3.8 seconds and gone
    // after 4.1.
    h.Seconds(3.8f);
    EXPECT_TRUE(h.Visible("TutorialScreen"));
    h.Seconds(0.3f);
    EXPECT_FALSE(h.Visible("TutorialScreen"));
}

TEST(GameFlow, LaterLevelsShowTheSkinsButtonAndNoTutorial) {
    // The stored index counts from zero, so 4 reads as "Level 5" on the screen.
    FlowGame g(4);
    GameHarness& h = *g.h;
    EXPECT_EQ(h.Find("LevelText")->GetComponent<engine::ui::Text>()->text, "Level 5");
    EXPECT_TRUE(h.Visible("SkinsButton"));
    h.TapPlayField();
    EXPECT_FALSE(h.Visible("TutorialScreen"));
}

TEST(GameFlow, OnlyTheFirstTapStartsPlay) {
    FlowGame g;
    GameHarness& h = *g.h;
    h.TapPlayField();
    h.Seconds(0.5f);
    h.TapPlayField();
    // Calling the manager directly passes by the start screen, so this checks that StartGame
    // itself ignores a level already in play.
    h.Manager().StartGame();
    EXPECT_EQ(g.events, (std::vector<std::string>{"start Level 1"}));
    h.Manager().GameOver();
    // Starting must not revive a finished level either: the state stays End and no second start
    // event is sent.
    h.Manager().StartGame();
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::End);
    EXPECT_EQ(g.events, (std::vector<std::string>{"start Level 1", "fail Level 1"}));
}

TEST(GameFlow, WinAndGameOverActOnlyOnceAndFirstOneDecides) {
    FlowGame g(2);
    GameHarness& h = *g.h;
    h.TapPlayField();
    h.Manager().Win();
    // Comes before the win screen is up, so the win has to count from the call to Win and not from
    // the moment its screen appears.
    h.Manager().GameOver();
    h.Manager().Win();
    h.Seconds(2.1f);
    EXPECT_TRUE(h.Visible("WinScreen"));
    EXPECT_FALSE(h.Visible("GameOverScreen"));
    EXPECT_EQ(g.events, (std::vector<std::string>{"start Level 3", "finish Level 3"}));
    EXPECT_EQ(g.Interstitials(), 0);
    EXPECT_FALSE(h.Store().Has("background"));
}

// The end screens say what happened and show the score: a win, the pile at the limit line, or the
// throws run out short of the goal. Dolls still merging in the jar after the end still score, and the
// screen's score keeps saying what the score above it says.
TEST(GameFlow, EndScreensSayWhatHappenedAndShowTheScore) {
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> end;
        const char* screen;
        // `score` is the text when the screen has come up, `laterScore` the text after 12 more
        // points: 40 + 12 = 52.
        std::string line, score, laterScore;
    };
    const Case cases[] = {
        {"win", [](GameHarness& h) { h.Manager().Win(); }, "WinScreen", "Great throwing!", "Score: 40",
         "Score: 52"},
        {"limit line", [](GameHarness& h) { h.Manager().GameOver(); }, "GameOverScreen",
         "The pile reached the limit line", "Score: 40", "Score: 52"},
        {"out of throws",
         [](GameHarness& h) {
             // With one throw left, this drop is the last one, and the goal is not reached.
             h.CurrentLevel().CurrrentDolls = 1;
             h.CurrentLevel().OnDollDrop();
         },
         "GameOverScreen", "Out of throws before the goal", "Score: 40 / 1000", "Score: 52 / 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own game because a level can end only once.
        FlowGame g;
        GameHarness& h = *g.h;
        h.TapPlayField();
        h.CurrentLevel().AddScore(40);
        c.end(h);
        // Long enough for the slowest case; the win screen alone waits two seconds.
        h.Seconds(5.5f);
        ASSERT_TRUE(h.Visible(c.screen));
        // "Text" and "Score" are looked up below this one screen, so a widget of the same name on
        // another screen cannot be picked up.
        engine::SceneObject& screen = *h.Find(c.screen);
        EXPECT_EQ(screen.FindDescendant("Text")->GetComponent<engine::ui::Text>()->text, c.line);
        EXPECT_EQ(screen.FindDescendant("Score")->GetComponent<engine::ui::Text>()->text, c.score);
        h.CurrentLevel().AddScore(12);  // a merge of two dolls still rolling in the jar
        h.Frames(1);
        EXPECT_EQ(screen.FindDescendant("Score")->GetComponent<engine::ui::Text>()->text, c.laterScore);
        EXPECT_EQ(h.CurrentLevel().ScoreText->text, "Score: 52");
    }
}

TEST(GameFlow, WinScreenWaitsTwoSecondsAndARestartInBetweenDropsIt) {
    FlowGame g;
    GameHarness& h = *g.h;
    h.TapPlayField();
    h.Manager().Win();
    h.Seconds(1.9f);
    EXPECT_FALSE(h.Visible("WinScreen"));
    h.Manager().RestartLevel();
    // Brings the time since the win to 2.9 seconds, past the two-second mark, so a win screen
    // still pending would have shown by now.
    h.Seconds(1.0f);
    EXPECT_FALSE(h.Visible("WinScreen"));
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
}

// Ads: game over asks for an interstitial, a restart does not, and the next-level button asks only once
// the next level is stored and loaded.
TEST(GameFlow, InterstitialsFollowGameOverAndNextLevelButNotRestart) {
    FlowGame g;
    GameHarness& h = *g.h;
    // Opens the manager's timer by hand, so the zero after the restart comes from the restart rule
    // and not from a timer still running.
    g.ads->interstitialTimerReady = true;
    h.TapPlayField();
    h.Manager().RestartLevel();
    h.Frames(1);
    EXPECT_EQ(g.Interstitials(), 0);

    h.TapPlayField();
    h.Manager().GameOver();
    EXPECT_EQ(g.Interstitials(), 1);
    EXPECT_TRUE(h.Visible("GameOverScreen"));

    // Opened again for the same reason: the count must stay at 1 because a restart asks for
    // nothing, not because the timer holds the ad back.
    g.ads->interstitialTimerReady = true;
    h.TapWidget("RestartGmButton");
    EXPECT_EQ(g.Interstitials(), 1);
    h.TapPlayField();
    h.Manager().Win();
    h.Seconds(2.1f);
    h.TapWidget("NextLevelButton");
    ASSERT_EQ(g.Interstitials(), 2);
    // The game began at stored level 0, so a show fired before the store moved on would have
    // recorded 0 here.
    EXPECT_EQ(g.shown.back().storedLevel, 1);
    EXPECT_EQ(h.Game().LoadedTemplateIndex(), 1);
}

// A skip asks for the skip placement's rewarded ad; with none loaded yet (just after the last one closed)
// the player is told so for a moment instead of the tap doing nothing.
TEST(GameFlow, SkipAsksForTheSkipPlacementOrSaysThereIsNoVideo) {
    for (bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "an ad is ready" : "the next ad is still loading");
        FlowGame g;
        GameHarness& h = *g.h;
        g.network->rewardedReady = ready;
        h.TapPlayField();
        h.TapWidget("SkipButton");
        EXPECT_EQ(g.shown.size(), ready ? 1u : 0u);
        if (ready) {
            EXPECT_EQ(g.ads->placement, 1);
            EXPECT_EQ(g.shown.back().format, dolljar::AdFormat::Rewarded);
        }
        engine::SceneObject* notice = h.world().FindObject("NoVideoNotice");
        // The notice must exist exactly when no ad was ready, so this also fails if it appears
        // beside a real ad.
        ASSERT_EQ(notice != nullptr, !ready);
        if (ready) continue;
        EXPECT_EQ(notice->FindDescendant("Text")->GetComponent<engine::ui::Text>()->text,
                  "No video right now, try again in a moment");
        // The extra tenth of a second carries the clock past the end of the notice.
        h.Seconds(dolljar::GameManager::kNoVideoNoticeSeconds + 0.1f);
        EXPECT_EQ(h.world().FindObject("NoVideoNotice"), nullptr) << "the notice goes by itself";
        EXPECT_EQ(h.CurrentLevel().GetLevelState(), dolljar::LevelState::Play) << "and the level goes on";
    }
}

// The lucky box turn: every interval-th stored level, never twice for the same level, never when every
// skin is owned; the offer screen shows instead of the plain win screen on its turn.
TEST(GameFlow, LuckyBoxCadence) {
    // Each won level has its expected answer at the same position in `offered`. With interval 3,
    // level 0 gets no offer although it divides evenly, the first win on 3 gets one, the second
    // win on 3 does not, and 6 does again. Interval -1 offers on every new level, and 0 on none.
    struct Case {
        int interval;
        bool allSkinsOwned;
        std::vector<int> wonLevels;
        std::vector<bool> offered;
    };
    const Case cases[] = {
        {3, false, {0, 1, 2, 3, 3, 6}, {false, false, false, true, false, true}},
        {-1, false, {5, 5, 6, 7}, {true, false, true, true}},
        {0, false, {0, 3, 4}, {false, false, false}},
        {2, true, {2, 4, 6}, {false, false, false}},
    };
    for (const Case& c : cases) {
        FlowGame g(0, c.interval);
        GameHarness& h = *g.h;
        if (c.allSkinsOwned)
            for (size_t i = 0; i < dolljar::DollsManager::dollsManagerCls->GetDolls().size(); ++i)
                PlayerData::playerDataCls->OpenDollSkin(static_cast<int>(i));
        std::vector<bool> offered;
        for (int level : c.wonLevels) {
            // Writing the store and restarting jumps straight to the wanted level. Levels past the
            // five templates still load one of them, and all five carry the same interval, so the
            // cadence is unaffected.
            h.Store().Set("GameLevel", level);
            h.Manager().RestartLevel();
            h.Frames(1);
            const int before = PlayerData::playerDataCls->LastShowedLuckyBoxOfferLevel();
            h.Manager().Win();
            h.Seconds(2.1f);
            const bool turn = h.Visible("LuckyBoxScreen");
            offered.push_back(turn);
            // The remembered level moves only when the offer is really shown; otherwise it keeps
            // its old value.
            EXPECT_EQ(PlayerData::playerDataCls->LastShowedLuckyBoxOfferLevel(), turn ? level : before);
            EXPECT_NE(h.Visible("WinScreen"), turn) << "one of the two win screens, level " << level;
        }
        EXPECT_EQ(offered, c.offered) << "interval " << c.interval;
    }
}

TEST(GameFlow, RateUsShowsOnItsLevelsAfterEveryLoadUntilRated) {
    struct Case {
        int storedLevel;
        bool shows;
    };
    for (const Case c : {Case{4, true}, Case{12, true}, Case{3, false}, Case{5, false}}) {
        FlowGame g(c.storedLevel);
        GameHarness& h = *g.h;
        EXPECT_EQ(h.Visible("RateUsScreen"), c.shows) << c.storedLevel;
        // Loading the same level again must bring the prompt back, as nothing has been rated yet.
        h.Manager().RestartLevel();
        h.Frames(1);
        EXPECT_EQ(h.Visible("RateUsScreen"), c.shows) << "after a restart, level " << c.storedLevel;
    }
    FlowGame g(4);
    GameHarness& h = *g.h;
    std::string opened;
    // Catches the address instead of opening a browser. It writes to a local, and the reset in the
    // FlowGame destructor lets go of it.
    dolljar::ServiceHooks::Get().openUrl = [&](const std::string& url) { opened = url; };
    dolljar::services::SetStorePageUrl("https://dolljar.example/store");
    h.TapWidget("RateButton");
    EXPECT_EQ(opened, "https://dolljar.example/store");
    EXPECT_EQ(h.Store().Get("rateus", 0), 1);
    EXPECT_TRUE(h.Visible("RateUsScreen")) << "rating does not close the prompt";
    h.TapWidget("LaterButton");
    EXPECT_FALSE(h.Visible("RateUsScreen"));
    // Level index 4 would show the prompt on this load, so its absence comes from the stored
    // "rateus" mark and not from the tap on the later button.
    h.Manager().RestartLevel();
    h.Frames(1);
    EXPECT_FALSE(h.Visible("RateUsScreen"));
}

TEST(GameFlow, ButtonsRouteToTheGameRoot) {
    FlowGame g(1);
    GameHarness& h = *g.h;
    h.TapPlayField();
    engine::Handle<dolljar::Level> before = &h.CurrentLevel();
    h.TapWidget("RestartButton");
    // The old level may be gone already or only switched off until the frame ends; both count as
    // replaced.
    EXPECT_FALSE(before && before->IsActiveAndEnabled());
    EXPECT_EQ(h.Store().Get("GameLevel", 0), 1);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    h.TapWidget("SettingsButton");
    EXPECT_TRUE(h.Visible("SettingsPopUp"));
    // The tap on the button must not also pass as a tap on the play field, which would start the
    // level.
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
}

}  // namespace

// A person aims for a while before letting go: the doll in hand swings as it follows the finger, and it
// must never reach the jar's limit zone, or holding it a little too long would lose the level.
TEST(GameFlow, AimingSlowlyWithTheDollInHandNeverEndsTheLevel) {
    GameHarness h;
    h.TapPlayField();
    h.Seconds(0.5f);
    engine::Input& input = engine::Input::Of(h.world());
    input.QueuePointerDown({270.0f, 300.0f});
    h.Frames(1);
    // Sweep from wall to wall and back, fast enough to swing the doll, for six seconds.
    const float xs[] = {270.0f, 60.0f, 480.0f, 60.0f, 480.0f, 270.0f};
    // Six points make five legs of 72 frames, 360 in all. Halfway through the first leg, at f =
    // 36, x is 270 - 210 * 0.5 = 165.
    for (size_t leg = 0; leg + 1 < std::size(xs); ++leg) {
        for (int f = 1; f <= 72; ++f) {
            const float x = xs[leg] + (xs[leg + 1] - xs[leg]) * static_cast<float>(f) / 72.0f;
            input.QueuePointerMove({x, 300.0f});
            h.Frames(1);
        }
    }
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
    input.QueuePointerUp({270.0f, 300.0f});
    // Gives the released doll time to fall away from the hand, so the drop itself is checked
    // against the limit zone too.
    h.Seconds(1.0f);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Play);
}
