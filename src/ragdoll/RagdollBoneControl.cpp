#include "ragdoll/RagdollBoneControl.h"

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"

namespace dolljar {

engine::Rigidbody& BodyOf(engine::SceneObject& object) {
    if (auto* body = object.GetComponent<engine::Rigidbody>()) return *body;
    return object.AddComponent<engine::Rigidbody>();
}

void RagdollBoneControl::PhysicsBone() {
    engine::Transform& bone = transform();
    if (!RB) RB = &BodyOf(sceneObject());
    if (engine::SceneObject* connectTo = ChJbodyToConnect.Get()) {
        engine::Rigidbody& parentBody = BodyOf(*connectTo);
        if (!ChJ) {
            // The joint takes its rest orientation from the two bodies when it is connected, so the bone
            // is put in its animated place at the middle of its range for that moment.
            bone.SetParent(Parent ? &Parent->transform() : nullptr);
            bone.SetLocalPosition(LocalPosition);
            const glm::quat rotationNow = bone.LocalRotation();
            bone.SetLocalEulerAngles(ChJLocalRotation);
            engine::CharacterJoint& joint = sceneObject().AddComponent<engine::CharacterJoint>();
            ChJ = &joint;
            joint.SetAxis(axis);
            joint.SetSwingAxis(-swingAxis);
            joint.SetLowTwistLimit({LimitMin.x, 0.1f, 0.0f});
            joint.SetHighTwistLimit({LimitMax.x, 0.1f, 0.0f});
            joint.SetSwing1Limit({(LimitMax.y - LimitMin.y) * 0.5f, 0.1f, 0.0f});
            joint.SetSwing2Limit({(LimitMax.z - LimitMin.z) * 0.5f, 0.1f, 0.0f});
            if (joint.LowTwistLimit().limit != 0.0f) joint.SetTwistLimitSpring({ChJSpring, ChJDamper});
            if (joint.Swing1Limit().limit != 0.0f || joint.Swing2Limit().limit != 0.0f)
                joint.SetSwingLimitSpring({ChJSpring, ChJDamper});
            joint.SetConnectedBody(&parentBody);
            bone.SetLocalRotation(rotationNow);
        }
        parentBody.SetIsKinematic(false);
    }
    bone.SetParent(Root ? &Root->transform() : nullptr, true);
    RB->SetIsKinematic(false);
}

void RagdollBoneControl::AnimateBone() {
    if (RB) RB->SetIsKinematic(true);
    engine::Transform& bone = transform();
    bone.SetParent(Parent ? &Parent->transform() : nullptr, true);
    bone.SetLocalPosition(LocalPosition);
}

}  // namespace dolljar
