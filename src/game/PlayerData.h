#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace dolljar {

// The player's progress, kept as named integers in the device's preference store and nowhere else: every
// read asks the store and every write goes straight to it. Lives on the game root beside GameSingleton.
//
// These keys are the whole persisted format; components that reach the store directly (settings menu,
// sound player, game flow, background) use the constants below.
class PlayerData : public engine::Component {
public:
    static inline engine::Handle<PlayerData> playerDataCls;

    static constexpr const char* kGameLevel = "GameLevel";              // 0-based level index, only grows
    static constexpr const char* kGoldAmount = "GoldAmount";
    static constexpr const char* kActiveDollSkin = "ActiveDollSkin";
    static constexpr const char* kDollSkinPrefix = "DollSkin";          // + skin index: non-zero = owned
    static constexpr const char* kIsFirstLoad = "IsFirstLoad";          // 1 once first-run set-up has run
    static constexpr const char* kLastShowedLuckyBoxOfferLevel = "LastShowedLuckyBoxOfferLevel";
    static constexpr const char* kVibrationsMuted = "VibrationsMuted";  // 1 = haptics off
    static constexpr const char* kSoundsMuted = "SoundsMuted";          // 1 = sound effects off
    static constexpr const char* kRateUs = "rateus";                    // present once a rate-us link was followed
    static constexpr const char* kBackground = "background";            // background pattern of this level

    // "DollSkin12" for skin 12.
    static std::string DollSkinKey(int index);

    void Initialize();

    int GetGoldAmount();
    void ChangeGoldAmount(int amount);
    int GetCurrentLevel();
    void SetCurrentLevel(int level);
    void IncreaseLevel();
    bool GetVibrationsState();  // true: haptics on
    bool GetAudioState();       // true: sound on
    bool IsFirstLoad();
    void SetFirstLoad();
    void SetActiveDollSkin(int index);
    int GetActiveDollSkin();
    bool DollSkinOpened(int index);
    void OpenDollSkin(int index);
    int LastShowedLuckyBoxOfferLevel();
    void SetLastShowedLuckyBoxOfferLevel(int level);
};

}  // namespace dolljar
