#include <set>

#include <gtest/gtest.h>

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/GameSingleton.h"
#include "game/Level.h"
#include "game/PlayerData.h"
#include "support/GameHarness.h"

namespace {

using dolljar::GameManager;
using dolljar::GameSingleton;
using dolljar::LevelState;
using testing_support::GameHarness;

GameHarness::Options Levels(int count, std::optional<int> stored) {
    GameHarness::Options options;
    for (int i = 0; i < count; ++i)
        options.levels.push_back(GameHarness::DollGoal(3 + i % 2, 8, "level_" + std::to_string(i) + ".json"));
    options.storedLevel = stored;
    return options;
}

// Stored index → template: in the list it is the template itself; past the end one of the fifth and later
// ones; a negative index (a damaged store) plays the first level without rewriting the store.
TEST(GameRoot, StoredLevelChoosesTheTemplate) {
    struct Case {
        std::optional<int> stored;
        int lowest, highest;  // template index range allowed
    };
    const Case cases[] = {
        {std::nullopt, 0, 0}, {0, 0, 0}, {3, 3, 3}, {6, 6, 6}, {7, 4, 6}, {40, 4, 6}, {-3, 0, 0},
    };
    for (const Case& c : cases) {
        engine::LogCapture quiet;
        GameHarness h(Levels(7, c.stored));
        const int loaded = h.Game().LoadedTemplateIndex();
        EXPECT_GE(loaded, c.lowest) << "stored " << c.stored.value_or(-99);
        EXPECT_LE(loaded, c.highest) << "stored " << c.stored.value_or(-99);
        EXPECT_EQ(h.Store().Get("GameLevel", 12345), c.stored.value_or(12345))
            << "the store is left as it was";
        EXPECT_EQ(h.LiveLevels(), 1);
    }
}

TEST(GameRoot, RestartsPastTheEndDrawAgainAndStayInTheList) {
    engine::LogCapture quiet;
    GameHarness h(Levels(7, 9));
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        h.Game().RestartLevel();
        h.Frames(1);
        seen.insert(h.Game().LoadedTemplateIndex());
        ASSERT_EQ(h.Holder().Children().size(), 1u);
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(h.Store().Get("GameLevel", 0), 9);
}

TEST(GameRoot, NextLevelAdvancesTheStoreThenLoads) {
    engine::LogCapture quiet;
    GameHarness h(Levels(5, std::nullopt));
    h.Game().LoadNextLevel();
    EXPECT_EQ(h.Store().Get("GameLevel", 0), 1);
    EXPECT_EQ(h.Game().LoadedTemplateIndex(), 1);
    h.Frames(1);
    EXPECT_EQ(h.Holder().Children().size(), 1u);
}

// A next-level click and a drained skip payout in one frame: one level survives, and the replaced one
// stops hearing merges at once, before the end of the frame removes it.
TEST(GameRoot, TwoLoadsInOneFrameLeaveOneLevelAndOnlyItScores) {
    engine::LogCapture quiet;
    GameHarness h(Levels(5, std::nullopt));
    engine::Handle<dolljar::Level> first = &h.CurrentLevel();
    h.Game().LoadNextLevel();
    engine::Handle<dolljar::Level> second = &h.CurrentLevel();
    h.Game().LoadNextLevel();
    dolljar::Level& third = h.CurrentLevel();
    EXPECT_EQ(h.LiveLevels(), 1);

    dolljar::Doll* doll =
        dolljar::DollsManager::dollsManagerCls->InstantiateDoll(1, {0.0f, 4.0f, 0.0f}, false);
    ASSERT_NE(doll, nullptr);
    GameManager::onDollMerge.Invoke(*doll);
    EXPECT_GT(third.CurrentScore, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->CurrentScore, 0);
    EXPECT_EQ(second->CurrentScore, 0);

    h.Frames(1);
    EXPECT_EQ(h.Holder().Children().size(), 1u);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::onDollMerge.SubscriberCount(), 1u);
}

// The fault this guards: a level left subscribed after a restart kept scoring and could win the next one.
TEST(GameRoot, RestartedLevelNoLongerTestsMerges) {
    engine::LogCapture quiet;
    GameHarness::Options options = Levels(5, std::nullopt);
    options.levels[0] = GameHarness::DollGoal(2, 8);  // a level-1 pair wins it
    GameHarness h(options);
    h.Game().RestartLevel();
    h.Frames(1);
    h.Store().Set("GameLevel", 1);  // the next load is a level-3 goal
    h.Game().RestartLevel();
    h.Frames(1);
    dolljar::Doll* doll =
        dolljar::DollsManager::dollsManagerCls->InstantiateDoll(1, {0.0f, 4.0f, 0.0f}, false);
    GameManager::onDollMerge.Invoke(*doll);
    EXPECT_NE(h.CurrentLevel().GetLevelState(), LevelState::End) << "an old level-2 goal won the new level";
    EXPECT_EQ(GameManager::onDollMerge.SubscriberCount(), 1u);
}

// Progress lives in the store only: a new run of the game carries on where the last one stopped.
TEST(GameRoot, ProgressSurvivesARelaunch) {
    engine::LogCapture quiet;
    testing_support::TempDir data;
    GameHarness::Options options = Levels(5, std::nullopt);
    options.dataFolder = data.path();
    {
        GameHarness first(options);
        first.Manager().LoadNextLevel();
        first.Frames(1);
        first.Manager().LoadNextLevel();
        first.Frames(1);
    }
    GameHarness second(options);
    EXPECT_EQ(second.Game().LoadedTemplateIndex(), 2);
    EXPECT_EQ(second.Find("LevelText")->GetComponent<engine::ui::Text>()->text, "Level 3");
    EXPECT_EQ(dolljar::PlayerData::playerDataCls->GetActiveDollSkin(), 0);
    EXPECT_TRUE(dolljar::PlayerData::playerDataCls->DollSkinOpened(0));
}

TEST(GameRoot, SecondRootRemovesItselfAndTheFirstKeepsItsLevel) {
    engine::LogCapture quiet;
    GameHarness h(Levels(5, 2));
    GameSingleton* first = GameSingleton::instance.Get();
    engine::Handle<dolljar::Level> level = &h.CurrentLevel();
    engine::SceneObject& again = h.world().CreateObject("Game (reloaded)");
    again.AddComponent<dolljar::PlayerData>();
    again.AddComponent<GameSingleton>();
    h.Frames(1);
    EXPECT_EQ(GameSingleton::instance.Get(), first);
    EXPECT_EQ(h.world().FindObject("Game (reloaded)"), nullptr);
    EXPECT_TRUE(level);
    EXPECT_EQ(dolljar::PlayerData::playerDataCls.Get(), first->GetComponent<dolljar::PlayerData>());
    EXPECT_TRUE(first->sceneObject().KeptAcrossSceneLoads());
}

}  // namespace
