#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

namespace dolljar {

class PlayerData;

// The game root: lives once per run, survives scene loads, and keeps exactly one level clone under its
// level holder. Every level change goes through its three loading operations.
class GameSingleton : public engine::Component {
public:
    static inline engine::Handle<GameSingleton> instance;

    // Level templates in play order (index 0 is the first level) and the parent of the live clone.
    // Set by whoever builds the root, before it is created.
    void SetLevels(std::vector<engine::Template> levels) { _levels = std::move(levels); }
    void SetLevelHolder(engine::Transform& holder) { _levelHolder = &holder.sceneObject(); }
    size_t LevelCount() const { return _levels.size(); }

    void RestartLevel();
    void LoadNextLevel();
    void LoadLevel(int levelNumb);

    // The stored level index the level in play was loaded for (0 before the first load). Stays put when
    // the level is won, though the store has moved on by then.
    int LevelInPlay() const { return _levelInPlay; }
    // Stores the advance past the level in play at once, so quitting on the win screen keeps the win.
    // The next-level load then finds it already made.
    void StoreWin();

    // The template index the last load used (after the past-the-end rule); -1 before the first load.
    int LoadedTemplateIndex() const { return _loadedTemplate; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    engine::Handle<PlayerData> _playerData;
    std::vector<engine::Template> _levels;
    engine::Handle<engine::SceneObject> _levelHolder;
    int _loadedTemplate = -1;
    int _levelInPlay = 0;
};

}  // namespace dolljar
