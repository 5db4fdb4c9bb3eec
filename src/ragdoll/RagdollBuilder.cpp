/*
 * Builds a ragdoll on a rigged character when the component is first enabled, then removes the
 * component. It looks the bones up in the live rig and in two pose templates, derives joint axes
 * and limits, puts collider holders and joint records on the bones, and hands the settings to a
 * new RagdollControl. The steps share tables indexed by layer and cell, and their order matters
 * because later steps read what earlier ones filled. Bodies and joints are not made here; the
 * joint records make them on the switch to physics. GetDefaultColliders is a separate entry that
 * only collects holders already on the bones.
 */
#include "ragdoll/RagdollBuilder.h"

#include <optional>
#include <typeinfo>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "ragdoll/ColliderSizing.h"
#include "ragdoll/JointLimits.h"
#include "ragdoll/LookRotation.h"
#include "ragdoll/RagdollBoneColliders.h"
#include "ragdoll/RagdollBoneControl.h"
#include "ragdoll/RagdollControl.h"
#include "ragdoll/internal/Rig.h"

namespace dolljar {

namespace {

// Pose clones are only read, never seen: they are made far below the scene and gone at the frame's end.
constexpr glm::vec3 kCloneOffset{0.0f, -1000.0f, 0.0f};

// Reduces a table of pointers to one flag per cell, the form in which OutwardCell and
// ConnectedCell are told which bones exist.
template <class T>
BonePresence PresenceOf(const BoneTable<T*>& table) {
    BonePresence present = MakeBoneTable<char>(0);
    for (int layer = 0; layer < kBoneLayers; ++layer)
        for (int cell = 0; cell < kLayerCells[layer]; ++cell)
            present[layer][cell] = table[layer][cell] != nullptr;
    return present;
}

// Looks at direct children only and returns the first holder found, or null when the bone has
// none.
RagdollBoneColliders* HolderUnder(engine::SceneObject& bone) {
    for (const auto& child : bone.Children())
        if (auto* holder = child->GetComponent<RagdollBoneColliders>()) return holder;
    return nullptr;
}

}  // namespace

void RagdollBuilder::OnFirstEnabled() {
    animator = rig::Find(sceneObject());
    if (TPose.IsSet() && MusclesPose.IsSet() && animator) {
        GetBones();
        GetAxisAndLimits();
        // A table that is already filled keeps its holders; new ones are made only when it is
        // empty.
        if (GenerateCollidersOnStart && BoneCollidersControl.empty()) AddDefaultColliders();
        SetIDsAndMaterial();
        AddConnections();
        FreeRigidbodies();
        // The clones go last because BonesTPose and BonesMPose may point into them, and
        // AddConnections still reads the muscle pose.
        DeletePoseClones();
    } else {
        Warnings();
    }
}

// Reports every missing input rather than stopping at the first, then removes the component, since
// the build needs all three.
void RagdollBuilder::Warnings() {
    const std::string& name = sceneObject().Name();
    if (!TPose.IsSet()) engine::LogWarning() << name << " in 'RagdollBuilder' does not have 'T Pose' prefab.";
    if (!MusclesPose.IsSet())
        engine::LogWarning() << name << " in 'RagdollBuilder' does not have 'Muscles Pose' prefab.";
    if (!animator) engine::LogWarning() << name << " in 'RagdollBuilder' does not have 'Animator'.";
    world().Destroy(*this);
}

void RagdollBuilder::GetBones() {
    // Null marks an absent bone in all three tables, and the steps that follow pass over such
    // cells.
    Bones = MakeBoneTable<engine::SceneObject*>(nullptr);
    BonesTPose = Bones;
    BonesMPose = Bones;
    for (int layer = 0; layer < kBoneLayers; ++layer)
        for (int cell = 0; cell < kLayerCells[layer]; ++cell)
            GetBone(std::string(BoneName(layer, cell)).c_str(), layer, cell);
}

// A clone, once made, takes the place of the template's own object.
engine::SceneObject* RagdollBuilder::PoseObject(const PoseTemplate& pose,
                                                const engine::Handle<engine::SceneObject>& clone) const {
    return clone ? clone.Get() : pose.object.Get();
}

// Gives null when the pose has no object, the object has no rig, or the rig does not map the bone.
engine::SceneObject* RagdollBuilder::LookUp(const PoseTemplate& pose,
                                            const engine::Handle<engine::SceneObject>& clone,
                                            const char* bone) const {
    engine::SceneObject* object = PoseObject(pose, clone);
    engine::Component* poseRig = object ? rig::Find(*object) : nullptr;
    return poseRig ? rig::Bone(*poseRig, bone) : nullptr;
}

void RagdollBuilder::GetBone(const char* bone, int layer, int index) {
    engine::SceneObject* live = rig::Bone(*animator, bone);
    // A bone the live rig lacks is not looked up in the poses either, so its cell stays null
    // everywhere.
    if (!live) return;
    Bones[layer][index] = live;
    // A stored template answers no lookup: the first bone makes one clone of it, used from then on.
    auto cloneIfNeeded = [&](const PoseTemplate& pose, engine::Handle<engine::SceneObject>& clone) {
        // No clone is made when there already is one, when the template itself answers, or when
        // there is no asset to copy. An existing clone is kept even if it lacks this bone.
        if (clone || LookUp(pose, clone, bone) || !pose.asset.IsSet()) return;
        clone = &pose.asset.Clone(world(), nullptr, kCloneOffset, glm::quat(1, 0, 0, 0));
        // Playback is switched off so that no animation moves the clone out of the pose being
        // read.
        if (engine::Component* poseRig = rig::Find(*clone)) rig::SetPlaybackEnabled(*poseRig, false);
    };
    cloneIfNeeded(TPose, TPoseInScene);
    cloneIfNeeded(MusclesPose, MusclesPoseInScene);
    BonesTPose[layer][index] = LookUp(TPose, TPoseInScene, bone);
    BonesMPose[layer][index] = LookUp(MusclesPose, MusclesPoseInScene, bone);
}

void RagdollBuilder::GetAxisAndLimits() {
    Axis = MakeBoneTable<glm::vec3>(glm::vec3(0.0f));
    // Zero is what a bone keeps if the loop below skips it.
    SwingAxis = LimitMin = LimitMax = Axis;
    engine::SceneObject* tposeObject = PoseObject(TPose, TPoseInScene);
    engine::Component* tposeRig = tposeObject ? rig::Find(*tposeObject) : nullptr;
    const std::vector<RigLimitRecord> templateRecords =
        tposeRig ? rig::Description(*tposeRig) : std::vector<RigLimitRecord>{};
    const std::vector<RigLimitRecord> liveRecords = rig::Description(*animator);

    BoneTable<std::optional<glm::vec3>> positions = MakeBoneTable<std::optional<glm::vec3>>();
    for (int layer = 0; layer < kBoneLayers; ++layer)
        for (int cell = 0; cell < kLayerCells[layer]; ++cell)
            if (BonesTPose[layer][cell])
                positions[layer][cell] = BonesTPose[layer][cell]->transform().Position();

    // The positions of all T-pose bones are gathered before this loop because TwistAndSwing takes
    // the whole table, not a single bone.
    for (int layer = 0; layer < kBoneLayers; ++layer) {
        for (int cell = 0; cell < kLayerCells[layer]; ++cell) {
            engine::SceneObject* bone = Bones[layer][cell];
            if (!bone) continue;
            // Records are matched by the name of the live bone's object. A bone the T-pose
            // description does not name keeps zero axes and limits.
            const std::optional<size_t> k = FindRecord(templateRecords, bone->Name());
            if (!k) continue;
            engine::SceneObject* tposeBone = BonesTPose[layer][cell];
            if (!tposeBone) {
                engine::LogWarning() << "'" << bone->Name() << "' of '" << sceneObject().Name()
                                     << "' is missing from the T pose; its joint keeps zero axes and limits.";
                continue;
            }
            const JointDirections d = TwistAndSwing(positions, layer, cell);
            // The directions are in world space. Turned into the T-pose bone's local frame, they
            // can be used on the live bone whatever pose it is in at this moment.
            Axis[layer][cell] = tposeBone->transform().InverseTransformDirection(d.twist);
            SwingAxis[layer][cell] = tposeBone->transform().InverseTransformDirection(d.swing);
            const RigLimitRecord* record = LiveRecord(liveRecords, *k, bone->Name());
            // Axes are already stored at this point, so the Hips, or a bone without a live record,
            // have axes but zero limits.
            if (!record || record->humanBone == "Hips") continue;
            glm::vec3 min, max;
            RecordLimits(*record, rig::DefaultRange, min, max);
            ApplySideRule(layer, cell, min, max, LimitMin[layer][cell], LimitMax[layer][cell]);
        }
    }
    // Has to wait until every cell is filled: a range moved earlier could be overwritten when the
    // loop reached the hand or foot. For example, a lower arm twist minimum of -80 ends up in the
    // hand's x, and the lower arm's x becomes 0.
    TransferTwistToEnds(LimitMin);
    TransferTwistToEnds(LimitMax);
}

void RagdollBuilder::AddDefaultColliders() {
    BoneCollidersControl = MakeBoneTable<engine::Handle<RagdollBoneColliders>>();
    const BonePresence present = PresenceOf(Bones);
    for (int layer = 0; layer < kBoneLayers; ++layer) {
        for (int cell = 0; cell < kLayerCells[layer]; ++cell) {
            engine::SceneObject* bone = Bones[layer][cell];
            if (!bone) continue;
            const glm::vec3 axis = Axis[layer][cell], swing = SwingAxis[layer][cell];
            engine::SceneObject& holderObject =
                world().CreateObject(bone->Name() + " Collider", &bone->transform());
            // The holder takes the bone's layer, so collision filtering by layer treats its
            // collider like the bone.
            holderObject.SetLayer(bone->Layer());
            engine::Transform& h = holderObject.transform();
            // The holder's local z runs along the twist axis and its y towards the swing axis. A
            // zero twist axis leaves the holder unrotated against the bone.
            h.SetLocalPositionAndRotation(glm::vec3(0.0f), LookRotation(axis, swing));
            h.SetLocalScale(glm::vec3(1.0f));

            RagdollBoneColliders& holder = holderObject.AddComponent<RagdollBoneColliders>();
            holder.ID = BoneNumber(layer, cell);
            holder.DirectionX = axis;
            holder.DirectionY = swing;
            holder.DirectionZ = glm::cross(axis, swing);
            // Cell 0 is given no next bone, so its Length stays 0 and DefaultCapsule has to size
            // it without one.
            if (cell != 0) {
                if (engine::SceneObject* next = Bones[layer][OutwardCell(present, layer, cell)]) {
                    holder.Length = glm::distance(bone->transform().Position(), next->transform().Position());
                    holder.NextBone = next;
                }
            }
            // Length is a distance in world space while the capsule's sizes are in the holder's
            // local space, so the holder's world scale is passed along.
            const CapsuleShape shape = DefaultCapsule(layer, cell, holder.Length, h.LossyScale().x);
            engine::CapsuleCollider& capsule = holderObject.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(shape.radius);
            capsule.SetHeight(shape.height);
            capsule.SetDirection(shape.direction);
            capsule.SetCenter(shape.center);
            // Must be filled before the holder's OnFirstEnabled runs, because a holder without
            // colliders destroys its own object.
            holder.colliders = {&capsule};
            BoneCollidersControl[layer][cell] = &holder;
        }
    }
    GenerateCollidersOnStart = false;
}

void RagdollBuilder::SetIDsAndMaterial() {
    for (int layer = 0; layer < kBoneLayers; ++layer)
        for (int cell = 0; cell < kLayerCells[layer]; ++cell) {
            engine::SceneObject* bone = Bones[layer][cell];
            // Holders are found through the bones rather than through BoneCollidersControl, so
            // ready-made and newly generated ones are treated alike. The holder at layer 2, cell 3
            // gets number 23.
            RagdollBoneColliders* holder = bone ? HolderUnder(*bone) : nullptr;
            if (!holder) continue;
            holder->ID = BoneNumber(layer, cell);
            for (const auto& collider : holder->colliders)
                if (collider) collider->SetMaterial(CollidersMaterial);
        }
}

void RagdollBuilder::AddConnections() {
    const BonePresence present = PresenceOf(Bones);
    for (int layer = 0; layer < kBoneLayers; ++layer) {
        for (int cell = 0; cell < kLayerCells[layer]; ++cell) {
            // The break leaves only the inner loop: the next layer carries on, but a cell after
            // the Hips in their own layer would be passed over.
            if (layer == kHipsLayer && cell == kHipsCell) break;  // the Hips get no joint
            engine::SceneObject* bone = Bones[layer][cell];
            if (!bone) continue;
            engine::Transform& b = bone->transform();
            // The muscle pose's local rotation is the middle of the rig's range; a pose without the bone
            // leaves the bone's own.
            const glm::quat middle = BonesMPose[layer][cell]
                                         ? BonesMPose[layer][cell]->transform().LocalRotation()
                                         : b.LocalRotation();
            // A swing range of -20 to 60 has its middle at 20, so the rest pose is turned back by
            // 20 and a symmetric limit of 40 covers the whole range.
            const glm::quat rest = JointRestRotation(middle, Axis[layer][cell], SwingAxis[layer][cell],
                                                     LimitMin[layer][cell], LimitMax[layer][cell]);
            RagdollBoneControl& control = bone->AddComponent<RagdollBoneControl>();
            control.Root = &sceneObject();
            // Parent and local position are recorded while the bone is still in the animated
            // skeleton. PhysicsBone later moves it under Root, and AnimateBone needs both to bring
            // it back.
            control.Parent = bone->Parent();
            control.LocalPosition = b.LocalPosition();
            control.ChJLocalRotation = engine::Transform::QuatToEuler(rest);
            control.axis = Axis[layer][cell];
            control.swingAxis = SwingAxis[layer][cell];
            control.LimitMin = LimitMin[layer][cell];
            control.LimitMax = LimitMax[layer][cell];
            control.ChJSpring = ChJSpring;
            control.ChJDamper = ChJDamper;
            // Without a connected cell the handle stays empty, and PhysicsBone then gives the bone
            // a body but no joint.
            if (const std::optional<BoneCell> to = ConnectedCell(present, layer, cell))
                control.ChJbodyToConnect = Bones[to->layer][to->cell];
        }
    }
}

void RagdollBuilder::FreeRigidbodies() {
    std::vector<engine::Collider*> own;
    // Collects the colliders on the character object itself, not those of the holders under its
    // bones.
    sceneObject().GetComponents(own);
    RagdollControl& control = sceneObject().AddComponent<RagdollControl>();
    control.Animate = Animate;
    control.Mass = Mass;
    control.Drag = Drag;
    control.AngularDrag = AngularDrag;
    control.RBI = RBI;
    control.RBCDM = RBCDM;
    control.ChJSpring = ChJSpring;
    control.ChJDamper = ChJDamper;
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    if (JustRagdoll) {
        // DestroyComponents spares the body, which is destroyed on the next line, after the
        // components that may depend on it.
        DestroyComponents(sceneObject());
        if (body) world().Destroy(*body);
        sceneObject().SetName(sceneObject().Name() + " Ragdoll");
    } else {
        for (engine::Collider* collider : own) {
            if (!collider->Material()) collider->SetMaterial(CollidersMaterial);
            // While animated, the character's own colliders are on and its body is dynamic; as a
            // ragdoll, the colliders are off and the body is kinematic, leaving collisions to the
            // bones.
            collider->SetEnabled(Animate);
        }
        if (body) body->SetIsKinematic(!Animate);
        if (!rig::HasController(*animator))
            engine::LogWarning()
                << sceneObject().Name()
                << " in 'Animator' does not have 'Controller'. 'RagdollBuilder' may not work properly.";
    }
    world().Destroy(*this);
    // The rig leaves with a pure ragdoll; switched off now, so the control's first run finds none.
    if (JustRagdoll && animator) {
        animator->SetEnabled(false);
        world().Destroy(*animator);
    }
}

void RagdollBuilder::DestroyComponents(engine::SceneObject& object) {
    for (const auto& component : object.Components()) {
        const engine::Component& c = *component;
        // Compares exact types, so a class derived from one of the three is destroyed like the
        // rest.
        const std::type_info& kind = typeid(c);
        // The builder is spared because FreeRigidbodies is still running on it and removes it
        // itself, and the control because it was only just added.
        if (kind == typeid(engine::Rigidbody) || kind == typeid(RagdollBuilder) ||
            kind == typeid(RagdollControl))
            continue;
        world().Destroy(*component);
    }
}

void RagdollBuilder::DeletePoseClones() {
    // Only clones are destroyed; a template that answered the lookups itself has no clone and is
    // left alone.
    if (TPoseInScene) world().Destroy(*TPoseInScene);
    if (MusclesPoseInScene) world().Destroy(*MusclesPoseInScene);
}

void RagdollBuilder::GetDefaultColliders() {
    animator = rig::Find(sceneObject());
    if (!TPose.IsSet() || !MusclesPose.IsSet() || !animator) {
        Warnings();
        return;
    }
    GetBones();
    // Filling the table also keeps OnFirstEnabled from generating colliders, even if some bones
    // turn out to have no holder.
    BoneCollidersControl = MakeBoneTable<engine::Handle<RagdollBoneColliders>>();
    for (int layer = 0; layer < kBoneLayers; ++layer)
        for (int cell = 0; cell < kLayerCells[layer]; ++cell)
            if (engine::SceneObject* bone = Bones[layer][cell])
                BoneCollidersControl[layer][cell] = HolderUnder(*bone);
    DeletePoseClones();
}

}  // namespace dolljar
