/*
 * Checks that sounds and haptics obey the player's switches and reach the right output. The
 * fixture puts a small preference map behind the global hooks, so a test flips a switch by writing
 * an integer and the next service call reads it. Haptic requests are collected through a hook, and
 * one test removes that hook to see the engine's own haptics take over. Sounds are judged by the
 * play count and last clip of the audio source.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "ServiceFakes.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "services/ServiceHooks.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "support/TempDir.h"

namespace {

using dolljar::HapticRequest;
using dolljar::HapticType;
using dolljar::ServiceHooks;

// A store of integer preferences (absent reads 0) behind the hooks, as the progress store would be.
class SwitchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceHooks::Reset();
        ServiceHooks& hooks = ServiceHooks::Get();
        // The switches are stored inverted: the key says muted, the hook answers whether sound is
        // on, so 0 or an absent key means on.
        hooks.getAudioState = [this] { return Read("SoundsMuted") == 0; };
        hooks.getVibrationsState = [this] { return VibrationsMuted() == 0; };
        hooks.playHaptic = [this](const HapticRequest& r) { haptics.push_back(r); };
    }
    // The hooks capture this fixture, so they must be removed before it is destroyed.
    void TearDown() override { ServiceHooks::Reset(); }
    // Tests for the key first because operator[] alone would insert it, and an absent key would no
    // longer be absent.
    int Read(const std::string& key) { return store.count(key) ? store[key] : 0; }
    int VibrationsMuted() { return Read("VibrationsMuted"); }

    engine::LogCapture log;
    engine::World world;
    std::map<std::string, int> store;
    std::vector<HapticRequest> haptics;
};

TEST_F(SwitchesTest, SoundPlaysOnlyWhileSoundsMutedReadsZero) {
    testing_support::TempDir dir;
    const std::string tap = services_test::WriteWav(dir / "tap.wav"),
                      boom = services_test::WriteWav(dir / "boom.wav");
    auto& sound = world.CreateObject("sound").AddComponent<dolljar::SoundManager>(tap, boom);
    ASSERT_EQ(dolljar::SoundManager::soundManagerCls.Get(), &sound);
    // No AudioSource was added to the object, so the manager has to provide its own.
    ASSERT_TRUE(sound.audioSource) << "a manager built without a source gets one";
    const engine::AudioSource& source = *sound.audioSource;

    struct Case {
        std::optional<int> soundsMuted;  // empty: key absent
        bool plays;
    };
    for (const Case& c :
         {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{7, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.soundsMuted ? std::to_string(*c.soundsMuted) : "absent");
        // Removes the value of the previous case, so that the empty optional really tests an
        // absent key.
        store.erase("SoundsMuted");
        if (c.soundsMuted) store["SoundsMuted"] = *c.soundsMuted;
        // The count keeps growing over the cases, so each is judged by its difference: 2 when both
        // sounds play, 0 when muted.
        const int before = source.PlayCount();
        sound.Tap();
        // Read between the two calls, because the explosion replaces the last clip played.
        const std::string afterTap = source.LastPlayed();
        sound.GrenadeExplosion();
        if (c.plays) {
            EXPECT_EQ(afterTap, tap);
            EXPECT_EQ(source.LastPlayed(), boom);
        }
        EXPECT_EQ(source.PlayCount() - before, c.plays ? 2 : 0);
    }
}

// An AudioSource already on the same object must be adopted rather than joined by another.
TEST_F(SwitchesTest, SoundManagerUsesTheSourceBesideIt) {
    testing_support::TempDir dir;
    engine::SceneObject& o = world.CreateObject("sound");
    auto& own = o.AddComponent<engine::AudioSource>();
    auto& sound = o.AddComponent<dolljar::SoundManager>(services_test::WriteWav(dir / "tap.wav"));
    EXPECT_EQ(sound.audioSource.Get(), &own);
    sound.Tap();
    EXPECT_EQ(own.PlayCount(), 1);
}

TEST_F(SwitchesTest, EachHapticHasItsStrengthAndTheSharedOptions) {
    auto& vibration = world.CreateObject("haptics").AddComponent<dolljar::VibrationManager>();
    ASSERT_EQ(dolljar::VibrationManager::vibrationManagerCLs.Get(), &vibration);
    struct Case {
        // A pointer to member function lets one loop drive all four buttons through the same
        // checks.
        void (dolljar::VibrationManager::*play)();
        HapticType type;
    };
    const Case cases[] = {{&dolljar::VibrationManager::HardButton, HapticType::Heavy},
                          {&dolljar::VibrationManager::SoftButton, HapticType::Soft},
                          {&dolljar::VibrationManager::MediumButton, HapticType::Medium},
                          {&dolljar::VibrationManager::LightButton, HapticType::Light}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        haptics.clear();
        store["VibrationsMuted"] = 0;
        (vibration.*c.play)();
        ASSERT_EQ(haptics.size(), 1u);
        EXPECT_EQ(haptics[0].type, c.type);
        EXPECT_FALSE(haptics[0].fallbackToVibration);
        EXPECT_TRUE(haptics[0].rumbleControllers);
        EXPECT_EQ(haptics[0].controllerId, -1);
        EXPECT_EQ(haptics[0].host, &vibration);

        // Muting between two identical calls shows that the switch is read on each call; the list
        // must stay at the one request from before.
        store["VibrationsMuted"] = 1;
        (vibration.*c.play)();
        EXPECT_EQ(haptics.size(), 1u) << "played with haptics switched off";
    }
}

TEST_F(SwitchesTest, WithoutAHapticsHookTheEngineHapticsPlay) {
    // Removes only the output hook; the switch hook stays, so muting still works on the engine
    // path.
    ServiceHooks::Get().playHaptic = nullptr;
    // The engine's record is static and may hold entries from earlier tests.
    engine::Haptics::ClearRecent();
    auto& vibration = world.CreateObject("haptics").AddComponent<dolljar::VibrationManager>();
    vibration.HardButton();
    vibration.LightButton();
    store["VibrationsMuted"] = 1;
    vibration.MediumButton();
    const auto& recent = engine::Haptics::Recent();
    // Three buttons are pressed but the last one is muted, so two impacts remain, in the order
    // they were played.
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].impact, engine::HapticImpact::Heavy);
    EXPECT_EQ(recent[1].impact, engine::HapticImpact::Light);
}

}  // namespace
