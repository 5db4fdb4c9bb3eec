#pragma once
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "ragdoll/BoneTable.h"

namespace dolljar {

class RagdollBoneColliders;

// A reference pose of the character: a stored template (cloned into the scene when its bones are
// needed) or a character already in the scene, used as it is.
struct PoseTemplate {
    engine::Template asset;
    engine::Handle<engine::SceneObject> object;
    bool IsSet() const { return asset.IsSet() || object; }
};

// Turns the animated humanoid on its own object into a ragdoll when it is first enabled: collider
// holders with capsules sized from the bones, one joint record per bone but the Hips with axes from the
// T pose and limits from the rig centred on the muscle pose, and a RagdollControl that switches the
// character between animation and physics. Then it removes itself.
class RagdollBuilder : public engine::Component {
public:
    bool JustRagdoll = false;  // a pure ragdoll: the root keeps only its transform and RagdollControl
    bool Animate = true;       // the mode handed to RagdollControl
    bool GenerateCollidersOnStart = true;  // make default colliders when none are given; cleared after
    float Mass = 60.0f;                    // kilograms over all bone bodies
    float Drag = 0.0f;
    float AngularDrag = 0.05f;
    engine::RigidbodyInterpolation RBI = engine::RigidbodyInterpolation::None;
    engine::CollisionDetectionMode RBCDM = engine::CollisionDetectionMode::Discrete;
    float ChJSpring = 10000.0f;  // joint limit springs, newton-metres per radian
    float ChJDamper = 100.0f;
    PoseTemplate TPose;        // the same character in T pose (required)
    PoseTemplate MusclesPose;  // the same character with every bone at the middle of its range (required)
    BoneTable<engine::Handle<RagdollBoneColliders>> BoneCollidersControl;  // one holder per bone, or empty
    std::shared_ptr<engine::PhysicsMaterial> CollidersMaterial;            // given to every bone collider

    // Fills BoneCollidersControl from holders already under the bones (for authoring tools).
    void GetDefaultColliders();

protected:
    void OnFirstEnabled() override;

private:
    void Warnings();
    void GetBones();
    void GetBone(const char* bone, int layer, int index);
    void GetAxisAndLimits();
    void AddDefaultColliders();
    void SetIDsAndMaterial();
    void AddConnections();
    void FreeRigidbodies();
    void DestroyComponents(engine::SceneObject& object);
    void DeletePoseClones();

    engine::SceneObject* PoseObject(const PoseTemplate& pose,
                                    const engine::Handle<engine::SceneObject>& clone) const;
    engine::SceneObject* LookUp(const PoseTemplate& pose, const engine::Handle<engine::SceneObject>& clone,
                                const char* bone) const;

    engine::Handle<engine::SceneObject> TPoseInScene;
    engine::Handle<engine::SceneObject> MusclesPoseInScene;
    engine::Handle<engine::Component> animator;
    BoneTable<engine::SceneObject*> Bones;
    BoneTable<engine::SceneObject*> BonesTPose;
    BoneTable<engine::SceneObject*> BonesMPose;
    BoneTable<glm::vec3> Axis;
    BoneTable<glm::vec3> SwingAxis;
    BoneTable<glm::vec3> LimitMin;
    BoneTable<glm::vec3> LimitMax;
};

}  // namespace dolljar
