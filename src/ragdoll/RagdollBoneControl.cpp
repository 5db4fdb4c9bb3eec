/*
 * Moves one bone between the animated skeleton and the simulated ragdoll. PhysicsBone makes the
 * body and the joint if they are not there yet, then puts the bone under Root with a dynamic body;
 * AnimateBone makes the body kinematic and returns the bone to Parent. RB and ChJ keep what was
 * made, or what Adopt handed over, so later switches reuse it.
 */
#include "ragdoll/RagdollBoneControl.h"

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "ragdoll/CharacterRagdoll.h"

namespace dolljar {

engine::Rigidbody& BodyOf(engine::SceneObject& object) {
    if (auto* body = object.GetComponent<engine::Rigidbody>()) return *body;
    return object.AddComponent<engine::Rigidbody>();
}

void RagdollBoneControl::PhysicsBone() {
    engine::Transform& bone = transform();
    if (!RB) RB = &BodyOf(sceneObject());
    if (engine::SceneObject* connectTo = ChJbodyToConnect.Get()) {
        // The bone this one hangs from may not have been switched yet, so its body is made here if
        // needed.
        engine::Rigidbody& parentBody = BodyOf(*connectTo);
        if (!ChJ) {
            // The joint takes its rest orientation from the two bodies when it is connected, so the bone
            // is put in its animated place at the middle of its range for that moment.
            bone.SetParent(Parent ? &Parent->transform() : nullptr);
            bone.SetLocalPosition(LocalPosition);
            // Read after the bone is back under Parent, so it is relative to the same parent when
            // it is restored below.
            const glm::quat rotationNow = bone.LocalRotation();
            bone.SetLocalEulerAngles(ChJLocalRotation);
            engine::CharacterJoint& joint = sceneObject().AddComponent<engine::CharacterJoint>();
            ChJ = &joint;
            const engine::RagdollJoint j = JointOf(*this);
            joint.SetAxis(j.axis);
            joint.SetSwingAxis(j.swingAxis);
            joint.SetLowTwistLimit(j.lowTwist);
            joint.SetHighTwistLimit(j.highTwist);
            joint.SetSwing1Limit(j.swing1);
            joint.SetSwing2Limit(j.swing2);
            joint.SetTwistLimitSpring(j.twistSpring);
            joint.SetSwingLimitSpring(j.swingSpring);
            // Connected after the axes and limits are set and before the old rotation returns;
            // restoring it earlier would give the joint the wrong rest orientation.
            joint.SetConnectedBody(&parentBody);
            bone.SetLocalRotation(rotationNow);
        }
        // The Hips have no record of their own, so a bone joined to them makes their body dynamic
        // here.
        parentBody.SetIsKinematic(false);
    }
    bone.SetParent(Root ? &Root->transform() : nullptr, true);
    RB->SetIsKinematic(false);
}

void RagdollBoneControl::Adopt(engine::Rigidbody* body, engine::CharacterJoint* joint) {
    RB = body;
    ChJ = joint;
}

void RagdollBoneControl::AnimateBone() {
    // Made kinematic before the bone is moved, so the simulation no longer drives it.
    if (RB) RB->SetIsKinematic(true);
    engine::Transform& bone = transform();
    bone.SetParent(Parent ? &Parent->transform() : nullptr, true);
    bone.SetLocalPosition(LocalPosition);
}

}  // namespace dolljar
