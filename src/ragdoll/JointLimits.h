#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "ragdoll/BoneTable.h"

namespace dolljar {

// normalize(v): v / |v| when |v| > 0.00001, otherwise zero, so coincident bones give a zero axis.
glm::vec3 SafeNormalize(const glm::vec3& v);

// World twist (a) and swing (s) directions of the joint in a cell, from the T-pose bone positions
// (`tpose` holds a position for every present cell). Both are unit length or zero.
struct JointDirections {
    glm::vec3 twist{0.0f};
    glm::vec3 swing{0.0f};
};
JointDirections TwistAndSwing(const BoneTable<std::optional<glm::vec3>>& tpose, int layer, int cell);

// One record of a rig description: a mapped humanoid bone with its muscle limits (degrees; x, y, z are
// the bone's degrees of freedom 0, 1, 2).
struct RigLimitRecord {
    std::string skeletonBone;  // name of the bone's scene object
    std::string humanBone;     // humanoid bone name, such as "Hips"
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool useDefaults = false;
};

// The rig service's default range of a muscle, degrees: (bone, degree of freedom) → (min, max).
using DefaultMuscleRange =
    std::function<void(const std::string& humanBone, int freedom, float& min, float& max)>;

// Index of the first record whose skeleton bone name is `skeletonBone`.
std::optional<size_t> FindRecord(const std::vector<RigLimitRecord>& records, const std::string& skeletonBone);

// The live rig's record for a bone found at position `templateIndex` of the T-pose description. The
// record at the same position is used only when it names the same skeleton bone; otherwise the bone
// is looked up by name, so differently ordered or shorter descriptions never lend a bone another's
// limits.
const RigLimitRecord* LiveRecord(const std::vector<RigLimitRecord>& live, size_t templateIndex,
                                 const std::string& skeletonBone);

// The record's limits (defaults filled in where it asks for them), before the side rules.
void RecordLimits(const RigLimitRecord& record, const DefaultMuscleRange& defaults, glm::vec3& min,
                  glm::vec3& max);

// Mirrors the ranges a chain's side turns the other way; `min`/`max` are read as they were before.
void ApplySideRule(int layer, int cell, const glm::vec3& min, const glm::vec3& max, glm::vec3& limitMin,
                   glm::vec3& limitMax);

// Moves the lower arm's twist range to the hand and the lower leg's to the foot, leaving zero behind;
// run once over a whole table (LimitMin, then LimitMax), whatever the cells hold.
void TransferTwistToEnds(BoneTable<glm::vec3>& limits);

// The local rotation a bone takes while its joint is made: its muscle-pose local rotation turned back by
// the middle of each swing range (about the swing axis, then about axis × swing), so that the joint's
// symmetric swing limits of half the range's width cover the rig's range. Axes are in the bone's frame.
glm::quat JointRestRotation(const glm::quat& musclePoseLocal, const glm::vec3& axis,
                            const glm::vec3& swingAxis, const glm::vec3& limitMin, const glm::vec3& limitMax);

}  // namespace dolljar
