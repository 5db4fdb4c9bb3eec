#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "playfield/PlayField.h"
#include "ui/MenuKeys.h"

namespace dolljar {

// The player's progress, kept as named integers in the device's preference store: every read asks the
// store and every write goes straight to it (the store keeps it in memory while its file cannot be
// written). Lives on the game root beside GameSingleton.
//
// These keys are the whole persisted format; components that reach the store directly (settings menu,
// sound player, game flow, background) use the constants below.
class PlayerData : public engine::Component, public SkinStore {
public:
    static inline engine::Handle<PlayerData> playerDataCls;

    static constexpr const char* kGameLevel = "GameLevel";  // 0-based level index, only grows
    static constexpr const char* kGoldAmount = "GoldAmount";
    static constexpr const char* kActiveDollSkin = "ActiveDollSkin";
    static constexpr const char* kDollSkinPrefix = "DollSkin";  // + skin index: non-zero = owned
    static constexpr const char* kIsFirstLoad = "IsFirstLoad";  // 1 once first-run set-up has run
    static constexpr const char* kLastShowedLuckyBoxOfferLevel = "LastShowedLuckyBoxOfferLevel";
    // The menus' own keys (switches, rate-us, background look) are defined beside the menus.
    static constexpr const char* kVibrationsMuted = menu_keys::kVibrationsMuted;
    static constexpr const char* kSoundsMuted = menu_keys::kSoundsMuted;
    static constexpr const char* kReducedMotion = menu_keys::kReducedMotion;
    static constexpr const char* kRateUs = menu_keys::kRateUs;
    static constexpr const char* kBackground = menu_keys::kBackground;

    // Stored levels are read within 0..kMaxLevel: a damaged or edited store can hold any integer, and
    // the level number shown and sent is the index + 1.
    static constexpr int kMaxLevel = 99999;

    // "DollSkin12" for skin 12.
    static std::string DollSkinKey(int index);

    void Initialize();
    // True while the store can save; false while progress lives in memory only.
    bool ProgressKept();

    int GetGoldAmount();
    void ChangeGoldAmount(int amount);
    int GetCurrentLevel();
    void SetCurrentLevel(int level);
    void IncreaseLevel();
    bool GetVibrationsState();  // true: haptics on
    bool GetAudioState();       // true: sound on
    bool IsFirstLoad();
    void SetFirstLoad();
    void SetActiveDollSkin(int index) override;
    int GetActiveDollSkin() override;
    bool DollSkinOpened(int index) override;
    void OpenDollSkin(int index) override;
    int LastShowedLuckyBoxOfferLevel();
    void SetLastShowedLuckyBoxOfferLevel(int level);

protected:
    // Gives a failing store its retries, and tells the player once when progress stops being saved.
    void OnFrame(const engine::FrameTime& time) override;

private:
    void ShowProgressNotice();
    bool _noticeShown = false;
};

}  // namespace dolljar
