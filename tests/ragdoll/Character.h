#pragma once
// A humanoid made in code for the builder's tests: 22 bones in T pose (any optional bone can be left
// out), a rig that maps them, and the T-pose and muscle-pose templates of the same character.
#include <memory>
#include <set>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "ragdoll/JointLimits.h"
#include "ragdoll/RagdollBuilder.h"

namespace ragdoll_test {

struct CharacterOptions {
    std::set<std::string> missing;  // humanoid bone names the rig lacks
    float scale = 1.0f;             // the root's uniform scale
    bool musclePose = false;        // bones at the middle of their ranges instead of the T pose
    bool useDefaults = true;        // records ask for the default muscle ranges
};

// The skeleton's scene-object name of a humanoid bone ("LeftLowerArm" → "LeftLowerArm_bone").
std::string SkeletonName(const std::string& humanBone);

// Builds the character under `root` (which gets the rig) and returns it.
engine::SceneObject& BuildCharacter(engine::SceneObject& root, const CharacterOptions& options);
engine::SceneObject& SpawnCharacter(engine::World& world, const std::string& name,
                                    const CharacterOptions& options,
                                    const glm::vec3& position = glm::vec3(0.0f));
// A stored template of the same character; `clones`, when given, counts the clones made of it.
engine::Template CharacterTemplate(const std::string& name, const CharacterOptions& options,
                                   std::shared_ptr<int> clones = nullptr);
// A builder on `root` with both pose templates stored, as a character normally carries it.
dolljar::RagdollBuilder& AddBuilder(engine::SceneObject& root, const CharacterOptions& options,
                                    std::shared_ptr<int> clones = nullptr);
// Gives a humanoid bone explicit limits in the live rig's description, before the builder runs.
void SetLimits(engine::SceneObject& root, const std::string& humanBone, const glm::vec3& min,
               const glm::vec3& max);
// Turns the rig off, so the builder finds none.
void RemoveRig(engine::SceneObject& root);
// The live rig's description in reverse order and without `drop`'s record, as another import might
// list it; the T-pose template keeps the usual order.
void ReverseRecords(engine::SceneObject& root, const std::string& drop);
void SetPlayback(engine::SceneObject& root, bool playing);
bool Playback(engine::SceneObject& root);

engine::SceneObject* BoneOf(engine::SceneObject& root, const std::string& humanBone);

}  // namespace ragdoll_test
