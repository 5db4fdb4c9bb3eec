#pragma once
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/HumanBone.h"

namespace engine {

// Limits of one mapped bone, in degrees; x, y, z are its freedoms 0, 1, 2 (see MuscleRanges.h). With
// useDefaultValues the rig's own min and max are not meant to be used: the default muscle ranges are.
struct HumanLimit {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool useDefaultValues = true;
};

// One record of a rig description: which skeleton bone (scene object name) plays which humanoid bone.
struct HumanBoneRecord {
    std::string boneName;   // the skeleton bone's scene object name, "mixamorig:LeftArm"
    std::string humanName;  // the humanoid bone's name, "LeftUpperArm"
    HumanLimit limit;
};

// The rig description of a character: one record per mapped bone, in HumanBone order.
struct HumanDescription {
    std::vector<HumanBoneRecord> human;

    // The record of a humanoid bone, or none when it is not mapped.
    const HumanBoneRecord* Find(HumanBone bone) const;
    // The skeleton bone name of a humanoid bone, empty when it is not mapped.
    std::string BoneName(HumanBone bone) const;
};

}  // namespace engine
