/*
 * Checks that analytics, sound and vibration use the stored player data when no hooks are filled.
 * The fixture redirects the data folder to a temporary one, and the test then changes stored
 * values directly and watches the running services follow them. Both the folder and the hooks are
 * global, so they are put back afterwards.
 */
#include <gtest/gtest.h>

#include "ServiceFakes.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "game/PlayerData.h"
#include "services/AnalyticsManager.h"
#include "services/ServiceHooks.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "support/TempDir.h"

namespace {

using dolljar::ServiceHooks;

// A game that never filled the hooks: the services read the player's progress store themselves.
class GameStateFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceHooks::Reset();
        _previousFolder = engine::DataFolder::Get();
        // Has to come before PlayerData initialises, or its values would go to the folder that was
        // set before the test.
        engine::DataFolder::Set(dir.path());
        world.CreateObject("root").AddComponent<dolljar::PlayerData>().Initialize();
    }
    void TearDown() override {
        // The temporary folder goes away with the fixture, so the global setting must not keep
        // pointing at it.
        engine::DataFolder::Set(_previousFolder);
        ServiceHooks::Reset();
    }
    engine::PreferenceStore& Store() { return engine::PreferenceStore::Default(); }

    engine::LogCapture log;
    testing_support::TempDir dir;
    engine::World world;

private:
    std::filesystem::path _previousFolder;
};

TEST_F(GameStateFallbackTest, LevelSoundAndHapticsFollowTheStoredValues) {
    std::vector<services_test::SentEvent> sent;
    engine::SceneObject& services = world.CreateObject("services");
    auto& analytics = services.AddComponent<dolljar::AnalyticsManager>(
        std::make_unique<services_test::RecordingAnalytics>(sent));
    auto& sound = services.AddComponent<dolljar::SoundManager>(services_test::WriteWav(dir / "tap.wav"));
    auto& vibration = services.AddComponent<dolljar::VibrationManager>();
    world.Tick(0.02f);

    // The value changes after the services have started, so the name proves that the level is read
    // at the time of sending: index 4 gives "Level 5".
    ASSERT_TRUE(Store().Set(dolljar::PlayerData::kGameLevel, 4));
    sent.clear();
    analytics.SendLevelStart();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "Level 5");

    struct Case {
        int muted;  // stored value of both switches
        bool plays;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.muted);
        ASSERT_TRUE(Store().Set(dolljar::PlayerData::kSoundsMuted, c.muted));
        ASSERT_TRUE(Store().Set(dolljar::PlayerData::kVibrationsMuted, c.muted));
        engine::Haptics::ClearRecent();
        // The play count only grows, so the test compares the difference. The haptics list is
        // cleared instead and can be checked by its size.
        const int playsBefore = sound.audioSource->PlayCount();
        sound.Tap();
        vibration.SoftButton();
        EXPECT_EQ(sound.audioSource->PlayCount() - playsBefore, c.plays ? 1 : 0);
        EXPECT_EQ(engine::Haptics::Recent().size(), c.plays ? 1u : 0u);
    }
}

}  // namespace
