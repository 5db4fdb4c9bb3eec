/*
 * Checks that PlayerData and the integer keys in the default PreferenceStore agree in both
 * directions. One table calls a PlayerData operation and reads the raw keys back; another stores
 * raw values and calls the getters. Both wipe the store before each case, since one fixture serves
 * the whole table. The other tests cover the shared instance, the defaults on an empty store, and
 * what a second store opened on the same file sees.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/DataFolder.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/PlayerData.h"
#include "support/TempDir.h"

namespace {

using dolljar::PlayerData;
using engine::PreferenceStore;

// A fresh device: an empty data folder and a PlayerData on a game root.
class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is set before PlayerData is initialized, so that Initialize runs against the
        // temporary folder.
        engine::DataFolder::Set(_dir.path());
        _data = &_world.CreateObject("GameRoot").AddComponent<PlayerData>();
        _data->Initialize();
    }
    void TearDown() override { engine::DataFolder::Set({}); }
    PreferenceStore& Store() { return PreferenceStore::Default(); }

    // Members are destroyed in reverse order after TearDown, so the world is gone before _dir is.
    testing_support::TempDir _dir;
    engine::World _world;
    // Owned by its object in _world, so it dangles once that object is destroyed.
    PlayerData* _data = nullptr;
};

TEST_F(PlayerDataTest, InitializeMakesItTheSharedInstanceUntilItIsDestroyed) {
    EXPECT_EQ(PlayerData::playerDataCls.Get(), _data);
    _world.Destroy(_data->sceneObject());
    // The shared instance is checked after a frame has run, and _data must not be used from here
    // on.
    _world.Tick(1.0f / 60);
    EXPECT_FALSE(PlayerData::playerDataCls);
}

TEST_F(PlayerDataTest, AFreshStoreReadsTheDefaults) {
    EXPECT_EQ(_data->GetCurrentLevel(), 0);
    EXPECT_EQ(_data->GetActiveDollSkin(), 0);
    for (int skin : {0, 1, 3, 12}) EXPECT_FALSE(_data->DollSkinOpened(skin));
    // Audio and vibration are stored as muted flags, so with no key stored both read as on.
    EXPECT_TRUE(_data->GetAudioState());
    EXPECT_TRUE(_data->GetVibrationsState());
    EXPECT_TRUE(_data->IsFirstLoad());
    EXPECT_FALSE(Store().Has(PlayerData::kRateUs));
    EXPECT_EQ(_data->LastShowedLuckyBoxOfferLevel(), 0);
    EXPECT_EQ(_data->GetGoldAmount(), 0);
    // Reading writes nothing.
    for (const char* key : {"GameLevel", "ActiveDollSkin", "IsFirstLoad", "SoundsMuted", "VibrationsMuted"})
        EXPECT_FALSE(Store().Has(key)) << key;
}

// Each case: what is already stored, what the game does, and the stored keys afterwards. The keys are
// spelled out here rather than taken from the class, so a misspelt constant shows.
TEST_F(PlayerDataTest, OperationsWriteTheirKeysExactly) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> before;
        std::function<void(PlayerData&)> act;
        std::vector<std::pair<const char*, int>> after;
    };
    // Gold may go negative, 2 - 5 = -3, but holds at the top: INT_MAX - 1 plus 5 stores INT_MAX
    // instead of wrapping. SetFirstLoad stores 1, which marks the first run as over.
    const Case cases[] = {
        {"gold goes below zero",
         {{"GoldAmount", 2}},
         [](PlayerData& p) { p.ChangeGoldAmount(-5); },
         {{"GoldAmount", -3}}},
        {"gold from nothing", {}, [](PlayerData& p) { p.ChangeGoldAmount(4); }, {{"GoldAmount", 4}}},
        {"gold holds at the top",
         {{"GoldAmount", INT_MAX - 1}},
         [](PlayerData& p) { p.ChangeGoldAmount(5); },
         {{"GoldAmount", INT_MAX}}},
        {"first advance", {}, [](PlayerData& p) { p.IncreaseLevel(); }, {{"GameLevel", 1}}},
        {"advance past the templates",
         {{"GameLevel", 40}},
         [](PlayerData& p) { p.IncreaseLevel(); },
         {{"GameLevel", 41}}},
        {"set level", {{"GameLevel", 5}}, [](PlayerData& p) { p.SetCurrentLevel(2); }, {{"GameLevel", 2}}},
        {"first run", {}, [](PlayerData& p) { p.SetFirstLoad(); }, {{"IsFirstLoad", 1}}},
        {"active skin", {}, [](PlayerData& p) { p.SetActiveDollSkin(4); }, {{"ActiveDollSkin", 4}}},
        {"open skin 0", {}, [](PlayerData& p) { p.OpenDollSkin(0); }, {{"DollSkin0", 1}}},
        {"open skin 12", {}, [](PlayerData& p) { p.OpenDollSkin(12); }, {{"DollSkin12", 1}}},
        {"lucky box",
         {},
         [](PlayerData& p) { p.SetLastShowedLuckyBoxOfferLevel(9); },
         {{"LastShowedLuckyBoxOfferLevel", 9}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Store().DeleteAll());
        for (const auto& [key, value] : c.before) ASSERT_TRUE(Store().Set(key, value));
        c.act(*_data);
        // No case expects -999, so a missing key fails instead of matching by chance.
        for (const auto& [key, value] : c.after)
            EXPECT_EQ(Store().Get(key, -999), value) << c.name << ": " << key;
        EXPECT_FALSE(Store().Has("DollSkin012")) << "no leading zeros";
    }
}

TEST_F(PlayerDataTest, ReadsFollowWhatIsStored) {
    struct Case {
        const char* key;
        int stored;
        // Returns int so that the bool getters fit the same table as 0 or 1.
        std::function<int(PlayerData&)> read;
        int expected;
    };
    // The muted keys and IsFirstLoad read inverted: a stored 1 gives false, and for SoundsMuted
    // and IsFirstLoad a stored 0 gives true.
    const Case cases[] = {
        {"GameLevel", 7, [](PlayerData& p) { return p.GetCurrentLevel(); }, 7},
        {"ActiveDollSkin", 3, [](PlayerData& p) { return p.GetActiveDollSkin(); }, 3},
        {"GoldAmount", -8, [](PlayerData& p) { return p.GetGoldAmount(); }, -8},
        {"LastShowedLuckyBoxOfferLevel", 5, [](PlayerData& p) { return p.LastShowedLuckyBoxOfferLevel(); },
         5},
        {"SoundsMuted", 1, [](PlayerData& p) { return int(p.GetAudioState()); }, 0},
        {"SoundsMuted", 0, [](PlayerData& p) { return int(p.GetAudioState()); }, 1},
        {"VibrationsMuted", 1, [](PlayerData& p) { return int(p.GetVibrationsState()); }, 0},
        {"IsFirstLoad", 1, [](PlayerData& p) { return int(p.IsFirstLoad()); }, 0},
        {"IsFirstLoad", 0, [](PlayerData& p) { return int(p.IsFirstLoad()); }, 1},
        {"DollSkin3", 1, [](PlayerData& p) { return int(p.DollSkinOpened(3)); }, 1},
        {"DollSkin3", 2, [](PlayerData& p) { return int(p.DollSkinOpened(3)); }, 1},  // any non-zero owns it
        {"DollSkin3", -1, [](PlayerData& p) { return int(p.DollSkinOpened(3)); }, 1},
        {"DollSkin3", 0, [](PlayerData& p) { return int(p.DollSkinOpened(3)); }, 0},
        {"DollSkin30", 1, [](PlayerData& p) { return int(p.DollSkinOpened(3)); }, 0},  // a different skin
        {"dollskin3", 1, [](PlayerData& p) { return int(p.DollSkinOpened(3)); }, 0},   // case matters
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Store().DeleteAll());
        // Written behind PlayerData's back after Initialize, so a getter passes only if it follows
        // the store rather than a value kept from earlier.
        ASSERT_TRUE(Store().Set(c.key, c.stored));
        EXPECT_EQ(c.read(*_data), c.expected) << c.key << " = " << c.stored;
    }
}

TEST_F(PlayerDataTest, ProgressSurvivesARestartAndAWipeStartsFresh) {
    _data->SetFirstLoad();
    _data->OpenDollSkin(0);
    _data->IncreaseLevel();
    _data->IncreaseLevel();
    // No PlayerData call sets these two here, so they are stored directly to show that the wipe
    // covers them as well.
    ASSERT_TRUE(Store().Set(PlayerData::kRateUs, 1));
    ASSERT_TRUE(Store().Set(PlayerData::kBackground, 2));
    {
        // The default store has not been closed, so the values are found only if the writes have
        // already reached the file.
        PreferenceStore reopened(_dir / PreferenceStore::kDefaultFileName);  // as the next run would
        EXPECT_EQ(reopened.Get("GameLevel"), 2);
        EXPECT_EQ(reopened.Get("DollSkin0"), 1);
    }
    ASSERT_TRUE(Store().DeleteAll());  // the game flow's reset
    for (const char* key :
         {"GameLevel", "GoldAmount", "ActiveDollSkin", "DollSkin0", "IsFirstLoad",
          "LastShowedLuckyBoxOfferLevel", "VibrationsMuted", "SoundsMuted", "rateus", "background"})
        EXPECT_FALSE(Store().Has(key)) << key;
    // The same PlayerData object must return to its defaults without another Initialize.
    EXPECT_TRUE(_data->IsFirstLoad());
    EXPECT_EQ(_data->GetCurrentLevel(), 0);
}

}  // namespace
