#include "ragdoll/RagdollControl.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "ragdoll/RagdollBoneControl.h"
#include "ragdoll/internal/Rig.h"

namespace dolljar {

void RagdollControl::GatherBones(std::vector<RagdollBoneControl*>& out) const {
    out.clear();
    sceneObject().GetComponentsInChildren(out);
}

void RagdollControl::OnFirstEnabled() {
    std::vector<RagdollBoneControl*> bones;
    GatherBones(bones);
    for (RagdollBoneControl* bone : bones) {
        bone->transform().SetParent(&transform(), true);
        bone->ChJSpring = ChJSpring;
        bone->ChJDamper = ChJDamper;
    }
    // The whole body at once, shared out by collider volume (each collider once; equal shares when
    // there is no volume at all), through the engine's one ragdoll path.
    _built = DescribeCharacterRagdoll(sceneObject(), Mass, Drag, AngularDrag);
    InstantiateBuilt(bones);
    for (RagdollBoneControl* bone : bones) bone->PhysicsBone();

    std::vector<engine::Collider*> own, all;
    sceneObject().GetComponents(own);
    sceneObject().GetComponentsInChildren(all);
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world());
    GOC.clear();
    for (engine::Collider* g : own) {
        GOC.emplace_back(g);
        for (engine::Collider* c : all)
            if (c != g) physics.IgnoreCollision(*g, *c);
    }

    engine::Component* rig = rig::Find(sceneObject());
    A = rig;
    if (!rig) {
        world().Destroy(*this);  // a pure ragdoll: its bones stay physical for good
        return;
    }
    rig::SetPlaybackEnabled(*rig, Animate);
    if (Animate) Do();
}

void RagdollControl::InstantiateBuilt(const std::vector<RagdollBoneControl*>& bones) {
    // The holders already carry the colliders: the description's are for reading, not for making.
    engine::RagdollDescription bodiesAndJoints = _built.description;
    for (engine::RagdollPart& part : bodiesAndJoints.parts) part.colliders.clear();
    // Each joint takes its rest orientation from its bone at the middle of the range, in place in the
    // animated skeleton, at the moment it is made.
    std::vector<std::pair<RagdollBoneControl*, glm::quat>> moved;
    for (RagdollBoneControl* bone : bones) {
        engine::Transform& t = bone->transform();
        t.SetParent(bone->Parent ? &bone->Parent->transform() : nullptr);
        t.SetLocalPosition(bone->LocalPosition);
        moved.emplace_back(bone, t.LocalRotation());
        t.SetLocalRotation(engine::Transform::EulerToQuat(bone->ChJLocalRotation));
    }
    engine::RagdollBodySettings settings;
    settings.layer = _built.bones.empty() ? 0 : _built.bones.front()->Layer();
    settings.interpolation = RBI;
    settings.collisionDetection = RBCDM;
    const engine::RagdollParts made = engine::InstantiateRagdoll(bodiesAndJoints, _built.bones, settings);
    for (size_t i = 0; i < made.objects.size(); ++i)
        if (auto* record = made.objects[i]->GetComponent<RagdollBoneControl>())
            record->Adopt(made.bodies[i], made.joints[i]);
    for (auto& [bone, rotation] : moved) bone->transform().SetLocalRotation(rotation);
    Mass = 0.0f;
    for (const engine::RagdollPart& part : _built.description.parts) Mass += part.mass;
}

void RagdollControl::Do() {
    if (!RB) RB = GetComponent<engine::Rigidbody>();
    engine::Component* rig = A.Get();
    if (rig) rig::SetPlaybackEnabled(*rig, Animate);
    std::vector<RagdollBoneControl*> bones;
    GatherBones(bones);
    if (Animate) {
        for (RagdollBoneControl* bone : bones) {
            bone->AnimateBone();
            // The Hips carry no record of their own but hold the body the trunk hangs from: under the
            // animation it must be kinematic too, or it falls away from the pose it is given.
            if (engine::SceneObject* to = bone->ChJbodyToConnect.Get())
                if (!to->GetComponent<RagdollBoneControl>())
                    if (auto* body = to->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
        }
        for (const auto& c : GOC)
            if (c) c->SetEnabled(true);
        if (RB) RB->SetIsKinematic(false);
        _previousPoses.clear();
        _lastPoses.clear();
    } else {
        for (RagdollBoneControl* bone : bones) bone->PhysicsBone();
        if (RB) RB->SetIsKinematic(true);
        for (const auto& c : GOC)
            if (c) c->SetEnabled(false);
        CarryAnimatedVelocity();
    }
}

void RagdollControl::OnFrame(const engine::FrameTime&) {
    engine::Component* rig = A.Get();
    if (rig && rig::PlaybackEnabled(*rig) != Animate) Do();
}

void RagdollControl::OnAfterFrame(const engine::FrameTime& time) {
    if (Animate) RememberPoses();
    _lastDelta = time.delta;
}

void RagdollControl::RememberPoses() {
    std::swap(_previousPoses, _lastPoses);
    _lastPoses.clear();
    std::vector<engine::Rigidbody*> bodies;
    sceneObject().GetComponentsInChildren(bodies);
    for (engine::Rigidbody* body : bodies) {
        if (&body->sceneObject() == &sceneObject()) continue;
        const engine::Transform& t = body->transform();
        _lastPoses.push_back({&body->sceneObject(), t.Position(), t.Rotation()});
    }
}

// The animation moved each bone from its previous pose to its last one in one frame: a body that
// goes physical keeps that speed instead of stopping dead.
void RagdollControl::CarryAnimatedVelocity() {
    if (_lastDelta <= 0.0f || _previousPoses.size() != _lastPoses.size()) return;
    for (size_t i = 0; i < _lastPoses.size(); ++i) {
        const Pose& last = _lastPoses[i];
        const Pose& before = _previousPoses[i];
        engine::SceneObject* bone = last.bone.Get();
        if (!bone || before.bone.Get() != bone) continue;
        auto* body = bone->GetComponent<engine::Rigidbody>();
        if (!body || body->IsKinematic()) continue;
        body->SetVelocity((last.position - before.position) / _lastDelta);
        glm::quat turn = last.rotation * glm::inverse(before.rotation);
        if (turn.w < 0.0f) turn = -turn;  // the short way round
        const float angle = 2.0f * std::acos(std::fmin(1.0f, turn.w));
        const float sine = std::sqrt(std::fmax(0.0f, 1.0f - turn.w * turn.w));
        if (sine > 1e-6f)
            body->SetAngularVelocity(glm::vec3(turn.x, turn.y, turn.z) / sine * angle / _lastDelta);
    }
    _previousPoses.clear();
    _lastPoses.clear();
}

}  // namespace dolljar
