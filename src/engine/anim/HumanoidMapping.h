#pragma once
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/HumanBone.h"
#include "engine/anim/HumanDescription.h"
#include "engine/core/LoadResult.h"

namespace engine {

// A skeleton as the mapper sees it: bones by name, their parents and rest positions in model space.
struct SkeletonBone {
    std::string name;
    int parent = -1;  // index into the same list, -1 for a root
    glm::vec3 position{0.0f};
};

// What the mapping did, for the log and the screen: which bone got which id (and how it was found),
// what was left unmapped and why, and which bones were passed over.
struct MappingReport {
    struct Mapped {
        HumanBone bone;
        std::string boneName;
        std::string how;  // "by name", "by its place in the skeleton", "from the mapping file", ...
    };
    struct Unmapped {
        HumanBone bone;
        std::string why;
    };
    std::vector<Mapped> mapped;
    std::vector<Unmapped> unmapped;
    std::vector<std::string> skipped;  // "LeftForeArmTwist: a twist segment"

    // Every required bone is mapped.
    bool Usable() const;
    // One line per humanoid bone, then the skipped bones.
    std::string Text() const;
};

// What a bone's name says about it, whatever the naming convention: side and body part.
struct BoneNameGuess {
    enum class Side { Center, Left, Right };
    Side side = Side::Center;
    std::string part;  // normalised words without side markers and prefixes: "upper arm", "spine 1"
    std::string skip;  // why the bone is no humanoid bone at all (a twist segment, a finger, an end
                       // marker, a control bone); empty when it may be one
};
BoneNameGuess GuessBoneName(const std::string& name);

// Finds the humanoid bones of a skeleton by their names and checks the guesses against the skeleton's
// shape: the Hips above both legs and the spine, the spine chain up to where the arms branch off, the
// neck up to the head, each limb a chain. Limits are left to the defaults.
HumanDescription MapHumanoid(const std::vector<SkeletonBone>& skeleton, MappingReport* report = nullptr);

// A mapping file's overrides (JSON: {"bones": {"LeftUpperArm": "arm_L", "Neck": null}}; null unmaps),
// applied to `description`. Bone names must exist in the skeleton; errors name the file and the field.
[[nodiscard]] LoadResult<> ApplyMappingFile(const std::string& path,
                                            const std::vector<SkeletonBone>& skeleton,
                                            HumanDescription& description, MappingReport* report = nullptr);

// The same from JSON text (`source` names it in errors).
[[nodiscard]] LoadResult<> ApplyMappingJson(const std::string& text, const std::string& source,
                                            const std::vector<SkeletonBone>& skeleton,
                                            HumanDescription& description, MappingReport* report = nullptr);

}  // namespace engine
