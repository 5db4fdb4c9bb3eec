#pragma once
#include <vector>

#include "dolls/PartType.h"
#include "engine/physics/RagdollDescription.h"

namespace dolljar {

// The jar doll's body: ten parts (the torso as the root bone "Hips", the head, upper and lower arms
// and legs), their colliders, masses, rest pose and joint limits, at level-0 size. The doll builder,
// the physics benchmark and the tests all build this one description.
struct DollBody {
    engine::RagdollDescription ragdoll;
    std::vector<PartType> types;  // per part: which reward a hit on it gives

    static const DollBody& Get();
};

}  // namespace dolljar
