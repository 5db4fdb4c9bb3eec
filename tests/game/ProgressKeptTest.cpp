#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "game/GameManager.h"
#include "game/GameSingleton.h"
#include "game/PlayerData.h"
#include "services/ServiceHooks.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace {

using dolljar::GameSingleton;
using dolljar::PlayerData;
using testing_support::GameHarness;
using testing_support::TempDir;

int StoredOnDisk(const std::filesystem::path& folder) {
    return engine::PreferenceStore(folder / engine::PreferenceStore::kDefaultFileName)
        .Get(PlayerData::kGameLevel, -1);
}

// A damaged or edited store can hold any integer: the game plays the nearest valid level, names it
// sanely, and the first win stores a corrected value instead of overflowing or repeating a level.
TEST(ProgressKept, StoredLevelsOutOfRangePlayTheNearestValidLevelAndStoreASaneOne) {
    const struct {
        int stored;
        int played;  // the stored index the level in play stands for
        int afterWin;
    } cases[] = {
        {INT_MAX, PlayerData::kMaxLevel, PlayerData::kMaxLevel},
        {INT_MIN, 0, 1},
        {-5, 0, 1},
        {PlayerData::kMaxLevel + 1, PlayerData::kMaxLevel, PlayerData::kMaxLevel},
        {2, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::LogCapture quiet;
        TempDir data;
        GameHarness::Options options;
        options.storedLevel = c.stored;
        options.dataFolder = data.path();
        GameHarness game(options);
        game.Frames(2);
        EXPECT_EQ(game.Game().LevelInPlay(), c.played);
        EXPECT_EQ(dolljar::ServiceHooks::Get().getCurrentLevel(), c.played) << "analytics name this level";
        game.TapPlayField();
        game.Manager().Win();
        EXPECT_EQ(StoredOnDisk(data.path()), c.afterWin) << "the win is stored at once";
        game.Seconds(2.5f);
        ASSERT_TRUE(game.Visible("WinScreen") || game.Visible("LuckyBoxScreen"));
        game.Game().LoadNextLevel();
        game.Frames(2);
        EXPECT_EQ(StoredOnDisk(data.path()), c.afterWin) << "the next level does not advance twice";
        EXPECT_EQ(game.Game().LevelInPlay(), c.afterWin);
    }
}

// Closing the game on the win screen (here: killed outright) keeps the level won.
TEST(ProgressKept, AKillOnTheWinScreenKeepsTheWonLevel) {
    TempDir data;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::LogCapture quiet;
        GameHarness::Options options;
        options.storedLevel = 1;
        options.dataFolder = data.path();
        GameHarness game(options);
        game.Frames(2);
        game.TapPlayField();
        game.Manager().Win();
        game.Seconds(2.5f);
        if (!game.Visible("WinScreen")) _exit(3);
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);
    EXPECT_EQ(StoredOnDisk(data.path()), 2);
}

// With the store's file unusable from the start (a directory in its place), the game plays on from
// memory, tells the player once, and writes the progress through as soon as the file can be made.
TEST(ProgressKept, AnUnusableStorePlaysOnFromMemoryAndSavesOnceItWorks) {
    TempDir data;
    const auto file = data / engine::PreferenceStore::kDefaultFileName;
    std::filesystem::create_directory(file);
    engine::LogCapture capture;
    GameHarness::Options options;
    options.dataFolder = data.path();
    GameHarness game(options);
    game.Frames(2);
    game.TapPlayField();
    game.Manager().Win();
    game.Frames(1);
    EXPECT_EQ(PlayerData::playerDataCls->GetCurrentLevel(), 1) << "progress is kept in memory";
    EXPECT_FALSE(PlayerData::playerDataCls->ProgressKept());
    EXPECT_NE(game.world().FindObject("ProgressNotice"), nullptr) << "the player is told";
    game.Seconds(6.0f);
    EXPECT_EQ(game.world().FindObject("ProgressNotice"), nullptr) << "the notice goes after a while";
    game.Game().LoadNextLevel();
    game.Frames(2);

    std::filesystem::remove(file);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!PlayerData::playerDataCls->ProgressKept() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        game.Frames(1);
    }
    ASSERT_TRUE(PlayerData::playerDataCls->ProgressKept());
    EXPECT_EQ(StoredOnDisk(data.path()), 1);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << "one line for the outage";
}

}  // namespace
