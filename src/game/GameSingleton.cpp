#include "game/GameSingleton.h"

#include <algorithm>

#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/PlayerData.h"
#include "services/ServiceHooks.h"

namespace dolljar {
namespace {
constexpr int kFirstRandomTemplate = 4;  // past the last level, levels repeat from the fifth on
constexpr int kTargetFrameRate = 60;

// What the services reach of the game, installed once the root is live.
void FillServiceHooks() {
    ServiceHooks& hooks = ServiceHooks::Get();
    hooks.getCurrentLevel = [] {
        return GameSingleton::instance ? GameSingleton::instance->LevelInPlay() : 0;
    };
    hooks.getVibrationsState = [] {
        return PlayerData::playerDataCls ? PlayerData::playerDataCls->GetVibrationsState() : true;
    };
    hooks.getAudioState = [] {
        return PlayerData::playerDataCls ? PlayerData::playerDataCls->GetAudioState() : true;
    };
    hooks.loadNextLevel = [] {
        if (GameSingleton::instance) GameSingleton::instance->LoadNextLevel();
    };
    // A reward may be paid after the level it was asked on is gone: the skin is granted all the same, and
    // only what is still on screen shows it.
    hooks.getRandomDoll = [] {
        if (!DollsManager::dollsManagerCls || !DollsManager::dollsManagerCls->GetRandomDoll()) return;
        if (GameManager* game = GameManager::gameManagerCls.Get()) game->ShowLuckyBoxResult();
    };
    hooks.getRandomDollShop = [] {
        if (!DollsManager::dollsManagerCls || !DollsManager::dollsManagerCls->GetRandomDollShop()) return;
        // The open shop shows the new skin at once; a level without an open shop opens none.
        GameManager* game = GameManager::gameManagerCls.Get();
        if (!game || !game->SkinsOpen()) return;
        game->HideSkins();
        game->OpenSkins();
    };
    if (!hooks.openUrl) hooks.openUrl = [](const std::string& url) { engine::OpenUrl(url); };
}
}  // namespace

void GameSingleton::OnCreated() {
    if (instance && instance.Get() != this) {
        world().Destroy(sceneObject());
        return;
    }
    instance = this;
    sceneObject().KeepAcrossSceneLoads();
    _playerData = GetComponent<PlayerData>();
    if (_playerData)
        PlayerData::playerDataCls = _playerData.Get();
    else
        engine::LogError() << "game root '" << sceneObject().Name() << "' has no PlayerData beside it";
    FillServiceHooks();
    RestartLevel();
    world().SetTargetFrameRate(kTargetFrameRate);
}

void GameSingleton::OnDestroyed() {
    if (instance.Get() == this) instance.Reset();
}

void GameSingleton::RestartLevel() {
    _levelInPlay = PlayerData::playerDataCls ? PlayerData::playerDataCls->GetCurrentLevel() : 0;
    LoadLevel(_levelInPlay);
}

void GameSingleton::StoreWin() {
    if (!PlayerData::playerDataCls) return;
    // Written even when it reads the same: a stored value out of range reads clamped and must be mended.
    PlayerData::playerDataCls->SetCurrentLevel(std::min(_levelInPlay + 1, PlayerData::kMaxLevel));
}

void GameSingleton::LoadNextLevel() {
    if (!PlayerData::playerDataCls) {
        engine::LogError() << "next level: no progress store; reloading the first level";
        LoadLevel(0);
        return;
    }
    // One step past the level in play, whether its win already stored it or a skip moves on now.
    StoreWin();
    RestartLevel();
}

void GameSingleton::LoadLevel(int levelNumb) {
    const int n = static_cast<int>(_levels.size());
    if (n == 0 || !_levelHolder) {
        engine::LogError() << "game root has no level templates or no level holder; nothing to load";
        return;
    }
    // A damaged store can hold a negative index; play the first level and leave the store alone.
    if (levelNumb < 0) {
        engine::LogWarning() << "stored level " << levelNumb << " is negative; loading the first level";
        levelNumb = 0;
    }
    if (levelNumb >= n)
        levelNumb =
            n > kFirstRandomTemplate ? engine::Random::Global().Range(kFirstRandomTemplate, n) : n - 1;

    // Every clone still under the holder goes, not only the first: two loads in one frame (a next-level
    // click and a skip payout) would otherwise leave two live levels. Deactivating them at once stops
    // their merges, timers and buttons for the rest of this frame.
    std::vector<engine::SceneObject*> old;
    for (const auto& child : _levelHolder->Children())
        if (!child->IsPendingDestroy()) old.push_back(child.get());
    for (engine::SceneObject* child : old) {
        child->SetActive(false);
        world().Destroy(*child);
    }

    _loadedTemplate = levelNumb;
    engine::SceneObject& clone =
        _levels[static_cast<size_t>(levelNumb)].Clone(world(), &_levelHolder->transform());
    if (Level* level = clone.GetComponent<Level>())
        level->Initialize();
    else
        engine::LogError() << "level template " << levelNumb << " ('" << clone.Name()
                           << "') has no Level component";
    if (GameManager::gameManagerCls) GameManager::gameManagerCls->ShowRateUs();
}

}  // namespace dolljar
