#include "services/internal/GameState.h"

#include <functional>

#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "game/GameSingleton.h"
#include "game/PlayerData.h"
#include "services/ServiceHooks.h"

namespace dolljar::game_state {

namespace {

bool Pay(const std::function<void()>& hook, const char* name, const std::function<bool()>& fallback) {
    if (hook) {
        hook();
        return true;
    }
    if (fallback()) return true;
    engine::LogWarning() << "AdsManager: no ServiceHooks." << name
                         << " and no live game object for it; the reward is not paid";
    return false;
}

}  // namespace

int StoredLevel() {
    const ServiceHooks& hooks = ServiceHooks::Get();
    if (hooks.getCurrentLevel) return hooks.getCurrentLevel();
    if (PlayerData* data = PlayerData::playerDataCls.Get()) return data->GetCurrentLevel();
    ServiceHooks::ReportMissing("services", "getCurrentLevel",
                                "no PlayerData is live either; level 0 is used");
    return 0;
}

bool VibrationsOn() {
    const ServiceHooks& hooks = ServiceHooks::Get();
    if (hooks.getVibrationsState) return hooks.getVibrationsState();
    if (PlayerData* data = PlayerData::playerDataCls.Get()) return data->GetVibrationsState();
    return ReadPreference(PlayerData::kVibrationsMuted) == 0;
}

int ReadPreference(const std::string& key) {
    const ServiceHooks& hooks = ServiceHooks::Get();
    if (hooks.readPreference) return hooks.readPreference(key);
    return engine::PreferenceStore::Default().Get(key, 0);
}

bool LoadNextLevel() {
    return Pay(ServiceHooks::Get().loadNextLevel, "loadNextLevel", [] {
        if (!GameSingleton::instance) return false;
        GameSingleton::instance->LoadNextLevel();
        return true;
    });
}

bool GetRandomDoll() {
    return Pay(ServiceHooks::Get().getRandomDoll, "getRandomDoll", [] {
        if (!DollsManager::dollsManagerCls) return false;
        DollsManager::dollsManagerCls->GetRandomDoll();
        return true;
    });
}

bool GetRandomDollShop() {
    return Pay(ServiceHooks::Get().getRandomDollShop, "getRandomDollShop", [] {
        if (!DollsManager::dollsManagerCls) return false;
        DollsManager::dollsManagerCls->GetRandomDollShop();
        return true;
    });
}

}  // namespace dolljar::game_state
