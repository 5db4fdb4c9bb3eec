#pragma once
#include <glm/vec3.hpp>
#include <string_view>

#include "engine/anim/HumanBone.h"

namespace engine {

// A muscle is one degree of freedom of one humanoid bone: 0 the twist about the bone's own length,
// 1 the first swing, 2 the second swing (x, y and z of a rig's limit vectors). Muscles are numbered
// bone by bone in HumanBone order, freedom by freedom; a bone has only the freedoms a human joint has.
inline constexpr int kMuscleCount = 55;

// The muscle of (bone, freedom 0–2), or -1 when that bone has no such freedom.
int MuscleIndex(HumanBone bone, int dof);
HumanBone MuscleBone(int muscle);
int MuscleDof(int muscle);
std::string_view MuscleName(int muscle);  // "Left Upper Arm Front-Back"

// Default range of a muscle in degrees, from normal human ranges of motion (table in the .cpp).
float DefaultMuscleMin(int muscle);
float DefaultMuscleMax(int muscle);

// The same per bone, as a rig's limit vectors: x, y, z = freedoms 0, 1, 2; 0 where the bone has none.
glm::vec3 DefaultLimitMin(HumanBone bone);
glm::vec3 DefaultLimitMax(HumanBone bone);

}  // namespace engine
