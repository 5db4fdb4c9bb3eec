#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ragdoll/JointLimits.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

// What the ragdoll builder asks of the humanoid rig, in one place.
namespace dolljar::rig {

// The rig component on this object itself, or null.
engine::Component* Find(const engine::SceneObject& object);
// The bone the rig maps to a humanoid bone name ("LeftUpperArm"), or null when it maps none.
engine::SceneObject* Bone(engine::Component& rig, std::string_view humanBone);
// The rig description: one record per mapped humanoid bone.
std::vector<RigLimitRecord> Description(engine::Component& rig);
// The default range of the muscle of (humanoid bone, degree of freedom 0–2), degrees.
void DefaultRange(const std::string& humanBone, int freedom, float& min, float& max);
bool PlaybackEnabled(engine::Component& rig);
void SetPlaybackEnabled(engine::Component& rig, bool enabled);
// Whether an animation controller (something to play) is assigned.
bool HasController(engine::Component& rig);

}  // namespace dolljar::rig
