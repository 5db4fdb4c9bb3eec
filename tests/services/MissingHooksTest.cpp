/*
 * Runs the analytics, sound and vibration services in one world with the hooks reset, and checks
 * both what they still do and what they log. Each service is called twice, so that a warning given
 * once per hook can be told from one given on each call.
 */
#include <gtest/gtest.h>

#include "ServiceFakes.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "services/AnalyticsManager.h"
#include "services/ServiceHooks.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "support/TempDir.h"

namespace {

using dolljar::ServiceHooks;

// A game that never filled the hooks: the services reach nothing of the game behind them, play on with
// level 0, sound and haptics on, and say once per hook what is missing.
TEST(MissingHooks, ServicesPlayOnWithDefaultsAndSayEachMissingHookOnce) {
    ServiceHooks::Reset();
    // Capturing starts before the services exist, so a warning logged during their startup counts
    // towards the single one allowed.
    engine::LogCapture log;
    testing_support::TempDir dir;
    engine::World world;
    std::vector<services_test::SentEvent> sent;
    engine::SceneObject& services = world.CreateObject("services");
    auto& analytics = services.AddComponent<dolljar::AnalyticsManager>(
        std::make_unique<services_test::RecordingAnalytics>(sent));
    auto& sound = services.AddComponent<dolljar::SoundManager>(services_test::WriteWav(dir / "tap.wav"));
    auto& vibration = services.AddComponent<dolljar::VibrationManager>();
    world.Tick(0.02f);

    // Drops the events sent during startup, leaving just those of the loop below.
    sent.clear();
    engine::Haptics::ClearRecent();
    for (int i = 0; i < 2; ++i) {
        analytics.SendLevelStart();
        sound.Tap();
        vibration.SoftButton();
    }
    ASSERT_EQ(sent.size(), 2u);
    // The default level 0 is reported as "Level 1", so the name carries the stored level plus one.
    EXPECT_EQ(sent[0].name, "Level 1");
    EXPECT_EQ(sound.audioSource->PlayCount(), 2);
    EXPECT_EQ(engine::Haptics::Recent().size(), 2u);
    for (const char* hook : {"getCurrentLevel", "getAudioState", "getVibrationsState"}) {
        size_t said = 0;
        // The comparison adds 1 for a line that mentions the hook and 0 otherwise.
        for (const auto& line : log.lines()) said += line.text.find(hook) != std::string::npos;
        EXPECT_EQ(said, 1u) << hook;
    }
    // The hooks are global, so they are reset again for the tests that follow.
    ServiceHooks::Reset();
}

}  // namespace
