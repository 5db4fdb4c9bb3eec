#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/ServiceHooks.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"

namespace {

using dolljar::HapticRequest;
using dolljar::HapticType;
using dolljar::ServiceHooks;

class RecordingOutput : public dolljar::SoundOutput {
public:
    std::vector<std::string> played;
    void PlayOneShot(const std::string& clip) override { played.push_back(clip); }
};

// A store of integer preferences (absent reads 0) behind the hooks, as the progress store would be.
class SwitchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceHooks::Reset();
        ServiceHooks& hooks = ServiceHooks::Get();
        hooks.readPreference = [this](const std::string& key) {
            auto it = store.find(key);
            return it == store.end() ? 0 : it->second;
        };
        hooks.getVibrationsState = [this] { return VibrationsMuted() == 0; };
        hooks.playHaptic = [this](const HapticRequest& r) { haptics.push_back(r); };
    }
    void TearDown() override { ServiceHooks::Reset(); }
    int VibrationsMuted() { return store.count("VibrationsMuted") ? store["VibrationsMuted"] : 0; }

    engine::LogCapture log;
    engine::World world;
    std::map<std::string, int> store;
    std::vector<HapticRequest> haptics;
};

TEST_F(SwitchesTest, SoundPlaysOnlyWhileSoundsMutedReadsZero) {
    engine::SceneObject& o = world.CreateObject("sound");
    auto& output = o.AddComponent<RecordingOutput>();
    auto& sound = o.AddComponent<dolljar::SoundManager>("tap.wav", "boom.wav");
    ASSERT_EQ(dolljar::SoundManager::soundManagerCls.Get(), &sound);

    struct Case {
        std::optional<int> soundsMuted;  // empty: key absent
        bool plays;
    };
    for (const Case& c :
         {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{7, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.soundsMuted ? std::to_string(*c.soundsMuted) : "absent");
        store.erase("SoundsMuted");
        if (c.soundsMuted) store["SoundsMuted"] = *c.soundsMuted;
        output.played.clear();
        sound.Tap();
        sound.GrenadeExplosion();
        sound.PlaySound("switch.wav");
        const std::vector<std::string> all = {"tap.wav", "boom.wav", "switch.wav"};
        EXPECT_EQ(output.played, c.plays ? all : std::vector<std::string>{});
    }
}

TEST_F(SwitchesTest, SoundManagerWithoutAnOutputStaysSilentAndSaysSo) {
    auto& sound = world.CreateObject("sound").AddComponent<dolljar::SoundManager>();
    sound.Tap();  // must not crash
    EXPECT_TRUE(log.Contains("no SoundOutput"));
}

TEST_F(SwitchesTest, EachHapticHasItsStrengthAndTheSharedOptions) {
    auto& vibration = world.CreateObject("haptics").AddComponent<dolljar::VibrationManager>();
    ASSERT_EQ(dolljar::VibrationManager::vibrationManagerCLs.Get(), &vibration);
    struct Case {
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

        store["VibrationsMuted"] = 1;
        (vibration.*c.play)();
        EXPECT_EQ(haptics.size(), 1u) << "played with haptics switched off";
    }
}

TEST_F(SwitchesTest, AMissingHapticsLayerIsReportedOnce) {
    ServiceHooks::Get().playHaptic = nullptr;
    auto& vibration = world.CreateObject("haptics").AddComponent<dolljar::VibrationManager>();
    vibration.LightButton();
    vibration.MediumButton();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("playHaptic"));
}

}  // namespace
