/*
 * Runs the autoplay bot through a short game and checks that it makes progress and that one seed
 * gives one outcome. PlayFor builds a fresh game, lets the bot play a number of frames, then folds
 * the final scene and the bot's counts into one hash. Two such runs in the same process are
 * compared, so state left over from the first would show as a difference.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/Autoplay.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "services/AnalyticsManager.h"
#include "services/MainThreadDispatcher.h"
#include "support/GameHarness.h"

namespace {

using testing_support::GameHarness;

// FNV-1a over the exact bits of every transform and the bot's counts: any divergence shows.
struct StateHash {
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The hash depends on byte order, so the same values added in another order give another
        // result.
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    // Goes depth first, parent before children, so a changed sibling order also changes the hash.
    void Add(const engine::SceneObject& object) {
        const glm::vec3 p = object.transform().Position();
        const glm::quat q = object.transform().Rotation();
        Add(&p, sizeof p);
        Add(&q, sizeof q);
        for (const auto& child : object.Children()) Add(*child);
    }
};

struct PlayedGame {
    uint64_t hash = 0;
    dolljar::Autoplay::Tally tally;
};

PlayedGame PlayFor(int frames, uint64_t seed) {
    engine::LogCapture quiet;
    GameHarness::Options options;
    options.seed = seed;
    options.levels = {GameHarness::ScoreGoal(30, 8), GameHarness::DollGoal(3, 8), GameHarness::DollGoal(3, 8),
                      GameHarness::DollGoal(3, 8), GameHarness::DollGoal(3, 8)};
    options.beforeGame = [](engine::World& world) {
        engine::SceneObject& services = world.CreateObject("Services");
        services.AddComponent<dolljar::MainThreadDispatcher>();
        services.AddComponent<dolljar::AnalyticsManager>();
    };
    GameHarness h(options);
    // The counts are static and outlive a game, so without this reset the second run would add to
    // the first.
    dolljar::Autoplay::ResetCounts();
    h.world().CreateObject("Autoplay").AddComponent<dolljar::Autoplay>(seed);
    h.Frames(frames);
    PlayedGame run;
    StateHash hash;
    for (const auto& root : h.world().Roots()) hash.Add(*root);
    run.tally = dolljar::Autoplay::Counts();
    const int counts[] = {run.tally.throws, run.tally.merges, run.tally.wins, run.tally.losses,
                          run.tally.levelsReached};
    hash.Add(counts, sizeof counts);
    run.hash = hash.value;
    return run;
}

// The bot plays through the real input path: it throws, its throws count, and the level moves on.
TEST(Autoplay, PlaysThrowsAndIsRepeatableForASeed) {
    const PlayedGame a = PlayFor(1500, 5);
    EXPECT_GE(a.tally.throws, 5);
    EXPECT_EQ(a.tally.frames, 1500u);
    EXPECT_GE(a.tally.levelsReached, 1);
    const PlayedGame b = PlayFor(1500, 5);
    EXPECT_EQ(a.hash, b.hash) << "same seed, same input, different game";
    // These counts are already in the hash; checking them separately tells which one drifted.
    EXPECT_EQ(a.tally.throws, b.tally.throws);
    EXPECT_EQ(a.tally.merges, b.tally.merges);
}

TEST(Autoplay, SummaryLineHasTheAgreedShape) {
    dolljar::Autoplay::ResetCounts();
    EXPECT_EQ(dolljar::Autoplay::SummaryLine(),
              "autoplay: frames=0 throws=0 merges=0 wins=0 losses=0 levels_reached=0 skins_won=0");
}

}  // namespace
