#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "dolls/DollSkinView.h"
#include "dolls/DollView.h"
#include "dolls/PartType.h"
#include "dolls/ThrowableEntity.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"

namespace engine {
class Rigidbody;
class MeshRenderer;
class SkinnedMeshRenderer;
struct PhysicsMaterial;
namespace ui {
class Text;
}
}  // namespace engine

namespace dolljar {

class DollPart;
class Merger;
class PlayField;

// A ragdoll doll: body parts under the hips, a skinned mesh over them, a level record and its colour.
// Made only by the catalogue; dropped by the player or made by a merge; dies whole or broken apart.
class Doll : public ThrowableEntity {
public:
    // `field` is the level in play (null in a sandbox).
    void Initialize(const DollView& view, bool createdByMerge, PlayField* field = nullptr);
    using ThrowableEntity::Initialize;

    void OnDrop() override;
    void ActivatePhysics() override { SetRagdoll(true); }
    engine::Rigidbody* GetBaseRigidbody() override { return _baseRigidbody.Get(); }

    // True: every part falls and collides; false: every part held still without gravity.
    void SetRagdoll(bool value);
    void Merge(Doll& doll);
    void Death(bool breakdown);
    // A part's first hit on a reward obstacle within the window after the drop: scores and shows it.
    void GiveHitReward(PartType partType, const glm::vec3& hitPosition);
    // Shows the points the level gave for a merge, once until another reward comes between; false when
    // it did not show (the level then does not score it again).
    bool ShowMergeReward(int amount);
    bool SkinOpened() const;

    glm::vec4 GetColor() const { return _dollView.color; }
    glm::vec3 GetPosition() const;
    const std::shared_ptr<engine::PhysicsMaterial>& GetPhysicMaterial() const { return _physicMaterial; }
    bool GetAbilityToMerge() const;
    void SetAbilityToMerge(bool value);
    engine::Transform* GetHips() const;
    Merger* GetMerger() const { return _merger.Get(); }
    int GetLevel() const { return _level; }
    const DollView& GetDollView() const { return _dollView; }
    engine::SkinnedMeshRenderer* GetRenderer() const { return _renderer.Get(); }
    const DollSkinView& GetSkinView() const { return _skinView; }
    const std::vector<DollPart*>& GetParts() const { return _dollPart; }
    bool IsDead() const { return _isDead; }
    // Its death broke it into loose parts (it stays in the scene until the end of that frame).
    bool IsBrokenApart() const { return _isDead && _brokenApart; }
    bool IsRewardForHitOpen() const { return _rewardForHit; }
    PlayField* Field() const { return _field.Get(); }

private:
    friend class DollBuilder;

    void FindParts();
    void InitializeParts();
    Doll& SetColor(const glm::vec4& color);
    void OnSpawnEffect();
    void Breakdown();
    void SpawnFloatingNumber(int rewardAmount, const glm::vec3& position);
    engine::Transform* EffectsParent() const;
    engine::Sequence RewardForHitTimeIE();

    // Tuning, set by the template.
    engine::Handle<engine::SceneObject> _mesh;                 // carries the skinned mesh renderer
    engine::Handle<engine::SceneObject> _hips;                 // root bone: pivot of scaling and shrinking
    engine::Handle<engine::Rigidbody> _baseRigidbody;          // held by the drag controller
    std::shared_ptr<engine::PhysicsMaterial> _physicMaterial;  // given to every part's collider
    DollSkinView _skinView;
    engine::Template _floatingNumberPrefab;
    engine::Template _whiteImpact;
    engine::Template _colorParticle;
    std::vector<engine::Handle<engine::MeshRenderer>> _additionalMeshRenderers;  // accessories
    engine::Handle<engine::ui::Text> _levelBadge;  // the level number on the chest, a colour-free cue

    int _level = 0;
    std::vector<DollPart*> _dollPart;  // children of this doll: they die with it
    engine::Handle<engine::SkinnedMeshRenderer> _renderer;
    engine::Handle<Merger> _merger;
    DollView _dollView;
    engine::Handle<PlayField> _field;
    bool _isDead = false;
    bool _brokenApart = false;
    bool _isMerged = false;
    bool _rewardForHit = false;
    const engine::WaitSeconds _rewardForHitDelay{3.0f};  // reward-for-hit window after the drop, seconds
};

}  // namespace dolljar
