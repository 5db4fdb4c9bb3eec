#pragma once
#include <string>
#include <vector>

#include "engine/physics/RagdollDescription.h"

namespace dolljar {

class RagdollBoneControl;

// A built character's ragdoll as the engine's ragdoll description, with the bone behind each part. The
// builder's joint records and collider holders are read as they stand: one part per bone (the bone the
// trunk hangs from first, then every bone after the one it hangs from), the holders' colliders in the
// bone's frame, the total mass shared out by collider volume and each record's joint.
struct CharacterRagdoll {
    engine::RagdollDescription description;
    std::vector<engine::SceneObject*> bones;  // by part
    std::vector<int> boneNumbers;             // by part: the holder's bone number, -1 without a holder
};

CharacterRagdoll DescribeCharacterRagdoll(engine::SceneObject& root, float totalMass, float drag,
                                          float angularDrag);

// The joint a record asks for. Limits are brought into the joint's ranges and axes the rig left at zero
// get the joint's own fallback, so the description always validates.
engine::RagdollJoint JointOf(const RagdollBoneControl& record);

}  // namespace dolljar
