#include "ragdoll/RagdollControl.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "ragdoll/ColliderSizing.h"
#include "ragdoll/RagdollBoneControl.h"
#include "ragdoll/internal/Rig.h"

namespace dolljar {

namespace {

// Volume of one collider at its object's world scale x, writing back absolute sizes as the share-out
// has always done.
float ColliderVolume(engine::Collider& collider) {
    const float s = collider.transform().LossyScale().x;
    if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(&collider)) {
        capsule->SetHeight(std::fabs(capsule->Height()));
        capsule->SetRadius(std::fabs(capsule->Radius()));
        return CapsuleVolume(capsule->Radius(), capsule->Height(), s);
    }
    if (auto* sphere = dynamic_cast<engine::SphereCollider*>(&collider)) {
        sphere->SetRadius(std::fabs(sphere->Radius()));
        return SphereVolume(sphere->Radius(), s);
    }
    if (auto* box = dynamic_cast<engine::BoxCollider*>(&collider)) {
        const glm::vec3 size = box->Size();
        box->SetSize({std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)});
        return BoxVolume(box->Size(), s);
    }
    return 0.0f;
}

}  // namespace

float RagdollControl::SetMass(engine::SceneObject& object) {
    std::vector<engine::Collider*> colliders;
    object.GetComponents(colliders);
    float volume = 0.0f;
    for (engine::Collider* c : colliders) volume += ColliderVolume(*c);
    return volume;
}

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
        bone->PhysicsBone();
    }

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

    ShareMassOut();

    engine::Component* rig = rig::Find(sceneObject());
    A = rig;
    if (!rig) {
        world().Destroy(*this);  // a pure ragdoll: its bones stay physical for good
        return;
    }
    rig::SetPlaybackEnabled(*rig, Animate);
    if (Animate) Do();
}

// Each body's share follows the volume of its colliders, each collider counted once; bodies with no
// volume at all share the mass equally.
void RagdollControl::ShareMassOut() {
    std::vector<engine::Rigidbody*> bodies, shared;
    sceneObject().GetComponentsInChildren(bodies);
    std::vector<float> volumes;
    for (engine::Rigidbody* body : bodies) {
        if (&body->sceneObject() == &sceneObject()) continue;
        std::vector<engine::Collider*> colliders;
        body->sceneObject().GetComponentsInChildren(colliders);
        float volume = 0.0f;
        for (engine::Collider* c : colliders) volume += ColliderVolume(*c);
        shared.push_back(body);
        volumes.push_back(volume);
    }
    const std::vector<float> masses = dolljar::ShareMass(Mass, volumes);
    Mass = 0.0f;
    for (size_t i = 0; i < shared.size(); ++i) {
        engine::Rigidbody& body = *shared[i];
        body.SetMass(masses[i]);
        Mass += masses[i];
        body.SetDrag(Drag);
        body.SetAngularDrag(AngularDrag);
        body.SetInterpolation(RBI);
        body.SetCollisionDetectionMode(RBCDM);
    }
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
