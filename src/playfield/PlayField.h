#pragma once
#include "engine/core/Handle.h"

namespace engine {
class Transform;
}

namespace dolljar {

// What the skins the dolls wear need from the player's progress.
class SkinStore {
public:
    virtual bool DollSkinOpened(int index) = 0;
    virtual void OpenDollSkin(int index) = 0;
    virtual int GetActiveDollSkin() = 0;
    virtual void SetActiveDollSkin(int index) = 0;

protected:
    ~SkinStore() = default;
};

// What a doll, a doll part or the throwing rig may ask of the level in play. The game's flow controller
// is one and hands itself down when it initialises the doll catalogue and the spawner; sandboxes run
// without one. Keep it through an engine::Handle<PlayField>: the level ends before the dolls do.
class PlayField {
public:
    // A released doll counts one throw.
    virtual void OnDollDrop() = 0;
    // Points a doll earned on its own (a part's first hit on a reward obstacle).
    virtual void AddScore(int points) = 0;
    // A doll part stayed in the limit zone after its grace.
    virtual void GameOver() = 0;
    // False once the throws are used up or the level has ended.
    virtual bool CanSpawnThrowable() const = 0;
    // 0-based index of the level in play as the player's progress stores it.
    virtual int StoredLevel() const = 0;
    // Loose pieces and effect bursts live under this; null puts them at the scene root.
    virtual engine::Transform* EffectsParent() = 0;
    // Skin ownership; null when no progress is kept.
    virtual SkinStore* Skins() = 0;

    // Watched by handles to the field.
    virtual const engine::LifetimeToken& Lifetime() const = 0;

protected:
    ~PlayField() = default;
};

}  // namespace dolljar
