/*
 * Sets up a doll, opens it to merging and hit rewards once dropped, and takes it apart at death.
 * Initialize has to come first: it stores the field and the level record, looks up the merger and
 * renderer, and collects the parts that later steps loop over. Merging itself is left to the
 * Merger, while score goes to the PlayField.
 */
#include "dolls/Doll.h"

#include <string>

#include "dolls/DollPart.h"
#include "dolls/DollsManager.h"
#include "dolls/FloatingNumber.h"
#include "dolls/Merger.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Text.h"
#include "playfield/PlayField.h"
#include "services/VibrationManager.h"

namespace dolljar {

void Doll::Initialize(const DollView& view, bool createdByMerge, PlayField* field) {
    _field = field;
    _dollView = view;
    _level = view.level;
    _merger = GetComponent<Merger>();
    _renderer = _mesh ? _mesh->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
    if (Merger* merger = _merger.Get())
        merger->Initialize(*this);
    else
        engine::LogError() << "doll '" << sceneObject().Name() << "' has no Merger; it will never merge";
    // FindParts fills the list that InitializeParts and SetRagdoll walk, so it goes first.
    FindParts();
    InitializeParts();
    SetRagdoll(false);
    // The same number the goal shows, so the doll to make reads at a glance.
    if (engine::ui::Text* badge = _levelBadge.Get()) badge->text = std::to_string(view.level);
    SetColor(view.color).OnSpawn(createdByMerge);
    // A doll born of a merge can merge at once; OnDrop grants the ability to the others.
    if (createdByMerge) {
        SetAbilityToMerge(true);
        OnSpawnEffect();
    }
}

void Doll::FindParts() {
    _dollPart.clear();
    sceneObject().GetComponentsInChildren(_dollPart);
}

void Doll::InitializeParts() {
    for (DollPart* part : _dollPart) part->Initialize(*this);
}

// Gravity and kinematic are switched as opposites: true lets physics drive the parts, false holds
// them against forces.
void Doll::SetRagdoll(bool value) {
    for (DollPart* part : _dollPart) {
        part->UseGravity(value);
        part->SetKinematic(!value);
    }
}

Doll& Doll::SetColor(const glm::vec4& color) {
    if (auto* renderer = _renderer.Get()) renderer->SetColor(color);
    for (const auto& extra : _additionalMeshRenderers)
        if (auto* renderer = extra.Get()) renderer->SetColor(color);
    return *this;
}

void Doll::OnDrop() {
    StartSequence(RewardForHitTimeIE());
    if (PlayField* field = _field.Get()) field->OnDollDrop();
    SetAbilityToMerge(true);
}

// Hits pay out from the drop until _rewardForHitDelay has passed; GiveHitReward checks the flag.
engine::Sequence Doll::RewardForHitTimeIE() {
    _rewardForHit = true;
    co_await _rewardForHitDelay;
    _rewardForHit = false;
}

void Doll::Merge(Doll& doll) {
    if (Merger* merger = _merger.Get()) merger->Merge(doll);
}

// Takes effect once: a second call returns before it can break the doll apart or destroy it again.
void Doll::Death(bool breakdown) {
    if (_isDead) return;
    _isDead = true;
    // It lingers until the end of the frame: a same-level contact meanwhile must not merge with it.
    SetAbilityToMerge(false);
    _brokenApart = breakdown;
    // Breakdown moves the part meshes out from under the doll, so it has to come before the doll
    // is destroyed.
    if (breakdown) Breakdown();
    world().Destroy(sceneObject());
}

void Doll::Breakdown() {
    engine::Transform* parent = EffectsParent();
    for (DollPart* part : _dollPart) {
        if (_hips) _hips->SetActive(false);
        engine::Transform* mesh = part->GetPartMesh();
        if (!mesh) continue;
        mesh->SetParent(parent, true);
        mesh->sceneObject().SetActive(true);
    }
}

// Pays nothing outside the drop window, after death or without a catalogue to price the part.
// Without a field the number still shows, but no score is added.
void Doll::GiveHitReward(PartType partType, const glm::vec3& hitPosition) {
    if (!_rewardForHit || _isDead) return;
    DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
    if (!catalogue) return;
    const int points = catalogue->GetRewardForPartHit(partType);
    if (PlayField* field = _field.Get()) field->AddScore(points);
    SpawnFloatingNumber(points, hitPosition);
}

bool Doll::ShowMergeReward(int amount) {
    if (_isMerged) return false;
    // The flag is set after this call, because SpawnFloatingNumber clears it on its way out; set
    // earlier, it would be lost and a second call would show the reward again.
    SpawnFloatingNumber(amount, _hips ? _hips->transform().Position() : transform().Position());
    _isMerged = true;
    return true;
}

// Loose pieces and bursts live under the level in play; without one (a sandbox), at the scene root.
engine::Transform* Doll::EffectsParent() const {
    PlayField* field = _field.Get();
    return field ? field->EffectsParent() : nullptr;
}

void Doll::SpawnFloatingNumber(int rewardAmount, const glm::vec3& position) {
    // A reward earned where a number still shows adds to it, so two numbers never overlap.
    if (FloatingNumber* shown = FloatingNumber::Overlapping(position)) {
        shown->Add(rewardAmount);
    } else if (_floatingNumberPrefab.IsSet()) {
        // Parented to the catalogue, not the doll, so the number is not tied to a doll about to be
        // destroyed.
        DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
        engine::Transform* parent = catalogue ? &catalogue->transform() : nullptr;
        FloatingNumber* number = _floatingNumberPrefab.CloneAs<FloatingNumber>(
            world(), parent, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (number) number->Initialize(rewardAmount);
    }
    _isMerged = false;
}

void Doll::OnSpawnEffect() {
    engine::Transform* parent = EffectsParent();
    const glm::vec3 at = _hips ? _hips->transform().Position() : transform().Position();
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    if (_whiteImpact.IsSet()) _whiteImpact.Clone(world(), parent, at, none);
    if (_colorParticle.IsSet()) {
        engine::SceneObject& burst = _colorParticle.Clone(world(), parent, at, none);
        if (auto* particles = burst.GetComponent<engine::ParticleBurst>())
            particles->SetStartColor(GetColor());
    }
    if (VibrationManager* haptics = VibrationManager::vibrationManagerCLs.Get()) haptics->LightButton();
}

// False without a field or a store, so a skin counts as locked when there is nothing to ask.
bool Doll::SkinOpened() const {
    PlayField* field = _field.Get();
    SkinStore* skins = field ? field->Skins() : nullptr;
    return skins && skins->DollSkinOpened(_skinView.index);
}

// Follows the base body, which physics can move away from the doll's own transform, and falls back
// to that transform without one.
glm::vec3 Doll::GetPosition() const {
    if (engine::Rigidbody* body = _baseRigidbody.Get()) return body->transform().Position();
    return transform().Position();
}

// A doll without a Merger reports false, and SetAbilityToMerge does nothing for it.
bool Doll::GetAbilityToMerge() const { return _merger && _merger->GetAbilityToMerge(); }

void Doll::SetAbilityToMerge(bool value) {
    if (Merger* merger = _merger.Get()) merger->SetAbilityToMerge(value);
}

engine::Transform* Doll::GetHips() const { return _hips ? &_hips->transform() : nullptr; }

}  // namespace dolljar
