#pragma once
#include <optional>
#include <string_view>

namespace engine {

// The bones a humanoid rig can map. The first 22 are the body every ragdoll and clip works with
// (Neck, UpperChest, both Shoulders and both Toes may be missing); the rest are extras a rig may carry.
enum class HumanBone {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    // Extras: mapped when present, never required.
    Jaw,
    LeftEye,
    RightEye,
};

inline constexpr int kBodyBoneCount = 22;   // Hips … RightToes
inline constexpr int kHumanBoneCount = 25;  // with the extras

// "Hips", "LeftUpperArm", …: the bone's name as mapping files and rig descriptions spell it.
std::string_view HumanBoneName(HumanBone bone);
std::optional<HumanBone> HumanBoneFromName(std::string_view name);

// A humanoid rig is usable only with these: Hips, Spine, Chest, Head, and both arms and legs down to
// the hands and feet.
bool IsRequiredBone(HumanBone bone);

// The nearest bone toward the Hips in a full rig (Hips has none). With optional bones missing, the
// mapped parent is the nearest mapped one up this chain.
std::optional<HumanBone> HumanParent(HumanBone bone);

inline constexpr int Index(HumanBone bone) { return static_cast<int>(bone); }

}  // namespace engine
