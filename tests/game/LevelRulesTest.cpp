/*
 * Plays a level through GameHarness and checks when it is won, lost, left in play or restarted. A
 * test describes the first level, then reports merges through GameManager::onDollMerge, adds
 * points with AddScore or uses up throws with OnDollDrop. The result is read back from the level
 * state, the labels and the visible screens. Outcomes that come later are reached by running the
 * game forward with Seconds.
 */
#include <gtest/gtest.h>

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "support/GameHarness.h"

namespace {

using dolljar::DollsManager;
using dolljar::GameManager;
using dolljar::LevelState;
using testing_support::GameHarness;

// Puts the level under test at index 0 and pads the list to five with identical doll goals.
GameHarness::Options FirstLevel(const dolljar::LevelDescription& first) {
    GameHarness::Options options;
    options.levels.push_back(first);
    for (int i = 1; i < 5; ++i) options.levels.push_back(GameHarness::DollGoal(3, 10));
    return options;
}

// Reports a merge of a pair of `level` as the merge code does: with one doll of the pair.
void MergePair(int level) {
    dolljar::Doll* doll = DollsManager::dollsManagerCls->InstantiateDoll(level, {0.0f, 5.0f, 0.0f}, false);
    // ASSERT_NE returns only from this helper, so after a failed spawn the event is not sent but
    // the calling test carries on.
    ASSERT_NE(doll, nullptr);
    GameManager::onDollMerge.Invoke(*doll);
}

std::string Shown(const engine::Handle<engine::ui::Text>& label) { return label ? label->text : "<none>"; }

// With a goal of 5, a pair of 4s merges into the goal doll and a pair of 5s is already at it, so
// both win; pairs of 3 or 1 fall short.
TEST(LevelRules, DollGoalIsWonByThePairJustBelowIt) {
    struct Case {
        int pairLevel;
        bool wins;
    };
    for (const Case c : {Case{4, true}, Case{5, true}, Case{3, false}, Case{1, false}}) {
        engine::LogCapture quiet;
        GameHarness h(FirstLevel(GameHarness::DollGoal(5, 10)));
        h.TapPlayField();
        MergePair(c.pairLevel);
        EXPECT_EQ(h.CurrentLevel().GetLevelState() == LevelState::End, c.wins) << "pair " << c.pairLevel;
        // The pair's own points count toward the score on either outcome.
        EXPECT_EQ(h.CurrentLevel().CurrentScore,
                  DollsManager::dollsManagerCls->GetDollScorePoints(c.pairLevel));
        EXPECT_TRUE(quiet.Contains("check lvl "));
    }
}

TEST(LevelRules, ScoreGoalOfZeroIsWonBeforeTheFirstTap) {
    engine::LogCapture quiet;
    GameHarness h(FirstLevel(GameHarness::ScoreGoal(0, 10)));
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::End);
    // A score of 0 already meets a goal of 0, so the state is End at once; the win screen is given
    // 2.1 seconds to appear.
    h.Seconds(2.1f);
    EXPECT_TRUE(h.Visible("WinScreen"));
}

TEST(LevelRules, ScoreLineAndGoalLineShowTermAndNumber) {
    engine::LogCapture quiet;
    GameHarness h(FirstLevel(GameHarness::ScoreGoal(120, 10)));
    dolljar::Level& level = h.CurrentLevel();
    EXPECT_EQ(Shown(level.ScoreText), "Score: 0");
    level.AddScore(12);
    EXPECT_EQ(Shown(level.ScoreText), "Score: 12");
    auto* goal = h.Find("GoalText");
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->GetComponent<engine::ui::Text>()->text, "Goal: 120");
    EXPECT_EQ(Shown(level.DollsLeftText), "10");
}

// Merges on a score level pay through the merged doll's reward, which comes back through AddScore.
TEST(LevelRules, ScoreLevelIsWonWhenMergeRewardsReachTheGoal) {
    engine::LogCapture quiet;
    GameHarness h(FirstLevel(GameHarness::ScoreGoal(1, 10)));
    h.TapPlayField();
    MergePair(1);
    EXPECT_GE(h.CurrentLevel().CurrentScore, 1);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::End);
}

TEST(LevelRules, LastThrowStartsAFiveSecondGameOverCheck) {
    engine::LogCapture quiet;
    GameHarness h(FirstLevel(GameHarness::ScoreGoal(500, 3)));
    h.TapPlayField();
    dolljar::Level& level = h.CurrentLevel();
    std::vector<std::string> counter{Shown(level.DollsLeftText)};
    for (int i = 0; i < 3; ++i) {
        level.OnDollDrop();
        counter.push_back(Shown(level.DollsLeftText));
    }
    EXPECT_EQ(counter, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_FALSE(level.CanSpawnDoll());
    // 4.9 seconds falls just short of the check and the further 0.2 makes 5.1, so the two looks
    // bracket the moment it fires.
    h.Seconds(4.9f);
    EXPECT_EQ(level.GetLevelState(), LevelState::Play);
    h.Seconds(0.2f);
    EXPECT_EQ(level.GetLevelState(), LevelState::End);
    EXPECT_TRUE(h.Visible("GameOverScreen"));
}

TEST(LevelRules, WinDuringTheCheckKeepsTheWin) {
    engine::LogCapture quiet;
    GameHarness h(FirstLevel(GameHarness::ScoreGoal(50, 1)));
    h.TapPlayField();
    dolljar::Level& level = h.CurrentLevel();
    level.OnDollDrop();
    h.Seconds(3.0f);
    level.AddScore(50);  // a hit reward completes the score
    h.Seconds(3.0f);
    // Three plus three seconds passes the check due at five. End is the state for a win and a loss
    // alike, so the screens tell which it was.
    EXPECT_EQ(level.GetLevelState(), LevelState::End);
    EXPECT_FALSE(h.Visible("GameOverScreen"));
    EXPECT_TRUE(h.Visible("WinScreen"));
}

// Enough points but no goal doll: the check passes the level by, and it stays in play.
TEST(LevelRules, DollLevelWithEnoughPointsButNoGoalDollStaysInPlay) {
    engine::LogCapture quiet;
    dolljar::LevelDescription d = GameHarness::DollGoal(6, 1);
    // Gives the doll goal a score target too, which AddScore(10) below meets exactly.
    d.aimScore = 10;
    GameHarness h(FirstLevel(d));
    h.TapPlayField();
    dolljar::Level& level = h.CurrentLevel();
    level.AddScore(10);
    level.OnDollDrop();
    h.Seconds(6.0f);
    EXPECT_EQ(level.GetLevelState(), LevelState::Play);
    EXPECT_FALSE(h.Visible("GameOverScreen"));
}

TEST(LevelRules, RestartBeforeTheCheckFiresCancelsIt) {
    engine::LogCapture quiet;
    GameHarness h(FirstLevel(GameHarness::ScoreGoal(500, 1)));
    h.TapPlayField();
    h.CurrentLevel().OnDollDrop();
    h.Seconds(2.0f);
    h.Manager().RestartLevel();
    // Two seconds before the restart and four after make six, past the five at which the old check
    // was due.
    h.Seconds(4.0f);
    EXPECT_EQ(h.CurrentLevel().GetLevelState(), LevelState::Start);
    EXPECT_FALSE(h.Visible("GameOverScreen"));
}

}  // namespace
