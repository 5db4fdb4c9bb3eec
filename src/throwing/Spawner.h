#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"

namespace engine {
class LineRenderer;
}

namespace dolljar {

class Colba;
class DollsManager;
class DragRigidbody;
class PlayField;
class ThrowableEntity;

// Presents the next throwable above the jar (a low-level doll, or now and then a grenade), hands it to
// the drag controller and draws the straight trajectory line down to the jar's floor.
class Spawner : public engine::Component {
public:
    static constexpr float kDollDropBelowSpawn = 2.0f;  // units a new doll hangs below the spawn point

    // `field` is the level in play, `catalogue` makes the dolls, `jar` bounds the drag; any may be null.
    void Initialize(PlayField* field, DollsManager* catalogue, Colba* jar);
    void Spawn();
    void DelaySpawn();
    engine::Sequence DelaySpawnIE();
    void DrawTrajectoryLine();
    void ClearLine();

    ThrowableEntity* GetThrowableEntity() const { return _throwableEntity.Get(); }
    DragRigidbody* GetDragRigidbody() const { return _dragRigidbody.Get(); }
    PlayField* GetField() const { return _field.Get(); }
    Colba* GetJar() const { return _jar.Get(); }
    // The level in play takes a throwable now.
    bool FieldAllowsSpawn() const;

    // Tuning, set by the level's builder.
    void SetGrenadeSpawnFrequence(int percent) { _grenadeSpawnFrequence = percent; }
    void SetBorderBot(engine::Transform& border) { _borderBot = &border.sceneObject(); }
    void SetSpawnPoint(engine::Transform& point) { _spawnPoint = &point.sceneObject(); }
    // Root of the template carries a ThrowableEntity (the grenade); unset means dolls only.
    void SetGrenadePrefab(engine::Template prefab) { _grenadePrefab = std::move(prefab); }

private:
    // 1 for the first doll and on the first two levels of the game, else 1–3.
    int ChooseDollLevel();

    engine::Handle<PlayField> _field;
    engine::Handle<DollsManager> _catalogue;
    engine::Handle<Colba> _jar;
    int _grenadeSpawnFrequence = 0;  // percent of spawns after the first that are grenades, 0–100
    engine::Handle<engine::SceneObject> _borderBot;
    engine::Handle<engine::SceneObject> _spawnPoint;
    engine::Template _grenadePrefab;
    engine::Handle<DragRigidbody> _dragRigidbody;
    engine::Handle<engine::LineRenderer> _lineRenderer;
    engine::Handle<ThrowableEntity> _throwableEntity;
    const engine::WaitSeconds _spawnDelay{2.0f};  // release → next throwable, seconds
    bool _firstSpawn = true;
};

}  // namespace dolljar
