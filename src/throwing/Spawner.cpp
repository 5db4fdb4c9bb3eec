/*
 * Makes the next throwable at the spawn point and passes it to the drag controller. Initialize
 * wires the level's parts and must come before a spawn. Spawn, called at once or through
 * DelaySpawn after a wait, asks the field for leave, rolls grenade or doll, hands the result over
 * and draws the line. The parts are held through handles checked at use, so an absent one skips
 * its step.
 */
#include "throwing/Spawner.h"

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"
#include "playfield/PlayField.h"
#include "throwing/Colba.h"
#include "throwing/DragRigidbody.h"

namespace dolljar {
namespace {

constexpr int kFirstMixedGameLevel = 3;  // from the third level of the game on, dolls of level 1–3 come

}  // namespace

bool Spawner::FieldAllowsSpawn() const {
    const PlayField* field = _field.Get();
    return field && field->CanSpawnThrowable();
}

void Spawner::Initialize(PlayField* field, DollsManager* catalogue, Colba* jar) {
    _field = field;
    _catalogue = catalogue;
    _jar = jar;
    _lineRenderer = GetComponent<engine::LineRenderer>();
    // SetSpawnPoint must have run and the drag controller must already sit on that point;
    // BuildSpawner does both.
    _dragRigidbody = _spawnPoint ? _spawnPoint->GetComponent<DragRigidbody>() : nullptr;
    if (DragRigidbody* drag = _dragRigidbody.Get())
        drag->Initialize(*this);
    else
        engine::LogError() << "spawner '" << sceneObject().Name()
                           << "': the spawn point has no drag controller";
}

int Spawner::ChooseDollLevel() {
    if (_firstSpawn) return 1;
    const PlayField* field = _field.Get();
    const int gameLevel = field ? field->StoredLevel() : 0;
    // The stored level counts from 0: 0 and 1 become 1 and 2, below 3, so dolls stay at level 1;
    // from 2 on the roll covers 1 to 3.
    if (gameLevel + 1 < kFirstMixedGameLevel) return 1;
    return engine::Random::Global().Range(1, 4);
}

void Spawner::Spawn() {
    if (!FieldAllowsSpawn()) return;
    if (!_spawnPoint) return;
    const glm::vec3 at = _spawnPoint->transform().Position();
    // The roll is 0 to 99, so a frequence of 20 takes the rolls 0 to 19, one in five, and 0 means
    // no grenades.
    const int roll = engine::Random::Global().Range(0, 100);
    ThrowableEntity* entity = nullptr;
    if (roll < _grenadeSpawnFrequence && !_firstSpawn && _grenadePrefab.IsSet()) {
        // Placed before its components are created, so its body starts at the spawn point.
        world().BeginCreationBatch();
        engine::SceneObject& grenade = _grenadePrefab.Clone(world(), &transform());
        grenade.transform().SetPosition(at);
        world().EndCreationBatch();
        entity = grenade.GetComponent<ThrowableEntity>();
        if (entity) entity->Initialize(true);
    } else {
        const int level = ChooseDollLevel();
        // Cleared after ChooseDollLevel has read it; grenades are barred until then, so the first
        // throwable is a doll.
        _firstSpawn = false;
        if (DollsManager* catalogue = _catalogue.Get())
            entity =
                catalogue->InstantiateDoll(level, at + glm::vec3(0.0f, -kDollDropBelowSpawn, 0.0f), false);
    }
    _throwableEntity = entity;
    if (!entity) {
        engine::LogError() << "spawner '" << sceneObject().Name() << "' could not make a throwable";
        return;
    }
    if (DragRigidbody* drag = _dragRigidbody.Get()) drag->SetEntity(entity).SetDragState(GrabState::Spawn);
    DrawTrajectoryLine();
}

void Spawner::DelaySpawn() { StartSequence(DelaySpawnIE()); }

engine::Sequence Spawner::DelaySpawnIE() {
    co_await _spawnDelay;
    // The field is asked after the wait, so if it stopped allowing spawns meanwhile, nothing
    // appears.
    Spawn();
}

void Spawner::DrawTrajectoryLine() {
    engine::LineRenderer* line = _lineRenderer.Get();
    if (!line || !_spawnPoint) return;
    const glm::vec3 top = _spawnPoint->transform().Position();
    // Without a bottom border the line shrinks to a point. Positions are read now, so a moved
    // spawn point needs another call.
    const float bottom = _borderBot ? _borderBot->transform().Position().y : top.y;
    line->SetPositions({top, glm::vec3(top.x, bottom, top.z)});
}

void Spawner::ClearLine() {
    if (engine::LineRenderer* line = _lineRenderer.Get()) line->SetPositions({});
}

}  // namespace dolljar
