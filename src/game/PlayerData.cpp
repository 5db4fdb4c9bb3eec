#include "game/PlayerData.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/internal/Widgets.h"
#include "ui/UiKit.h"

namespace dolljar {
namespace {

engine::PreferenceStore& Store() { return engine::PreferenceStore::Default(); }

constexpr float kNoticeSeconds = 5.0f;  // how long the unsaved-progress notice stays up

// Sums held at the ends of the 32-bit range instead of wrapping round to the other sign.
int SaturatingAdd(int stored, int amount) {
    const int64_t sum = static_cast<int64_t>(stored) + amount;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace

std::string PlayerData::DollSkinKey(int index) { return kDollSkinPrefix + std::to_string(index); }

void PlayerData::Initialize() { playerDataCls = this; }

bool PlayerData::ProgressKept() { return Store().KeepsProgress(); }

void PlayerData::OnFrame(const engine::FrameTime&) {
    // The store the game already reads: no path is built every frame to find it again.
    engine::PreferenceStore* store = engine::PreferenceStore::DefaultIfOpen();
    if (!store) return;
    store->RetryPending();
    if (!store->KeepsProgress() && !_noticeShown) ShowProgressNotice();
}

void PlayerData::ShowProgressNotice() {
    _noticeShown = true;  // once per run: the player needs to know, not to be nagged
    uikit::ShowNotice(*this, "ProgressNotice", widgets::Translate("Progress is not being saved right now"),
                      kNoticeSeconds);
}

int PlayerData::GetGoldAmount() { return Store().Get(kGoldAmount, 0); }
void PlayerData::ChangeGoldAmount(int amount) {
    Store().Set(kGoldAmount, SaturatingAdd(Store().Get(kGoldAmount, 0), amount));
}

int PlayerData::GetCurrentLevel() { return std::clamp(Store().Get(kGameLevel, 0), 0, kMaxLevel); }
void PlayerData::SetCurrentLevel(int level) { Store().Set(kGameLevel, std::clamp(level, 0, kMaxLevel)); }
void PlayerData::IncreaseLevel() { SetCurrentLevel(GetCurrentLevel() + 1); }

bool PlayerData::GetVibrationsState() { return Store().Get(kVibrationsMuted, 0) == 0; }
bool PlayerData::GetAudioState() { return Store().Get(kSoundsMuted, 0) == 0; }

bool PlayerData::IsFirstLoad() { return Store().Get(kIsFirstLoad, 0) == 0; }
void PlayerData::SetFirstLoad() { Store().Set(kIsFirstLoad, 1); }

void PlayerData::SetActiveDollSkin(int index) { Store().Set(kActiveDollSkin, index); }
int PlayerData::GetActiveDollSkin() { return Store().Get(kActiveDollSkin, 0); }

bool PlayerData::DollSkinOpened(int index) { return Store().Get(DollSkinKey(index), 0) != 0; }
void PlayerData::OpenDollSkin(int index) { Store().Set(DollSkinKey(index), 1); }

int PlayerData::LastShowedLuckyBoxOfferLevel() { return Store().Get(kLastShowedLuckyBoxOfferLevel, 0); }
void PlayerData::SetLastShowedLuckyBoxOfferLevel(int level) {
    Store().Set(kLastShowedLuckyBoxOfferLevel, level);
}

}  // namespace dolljar
