/*
 * Holds the fixed facts about humanoid bones: their spelling, which ones a rig must have, and how
 * they hang together in a full rig. The functions keep no state and work on constant tables or
 * switches, so the enum's order and the name table must change together.
 */
#include "engine/anim/HumanBone.h"

#include <array>

namespace engine {

namespace {

// Indexed by the enum's value, so the order must match HumanBone exactly. A swapped pair would
// compile and misname both bones in mapping files and reports.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",          "Spine",         "Chest",         "UpperChest",    "Neck",
    "Head",          "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",  "LeftHand",
    "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",     "LeftUpperLeg",
    "LeftLowerLeg",  "LeftFoot",      "LeftToes",      "RightUpperLeg", "RightLowerLeg",
    "RightFoot",     "RightToes",     "Jaw",           "LeftEye",       "RightEye",
};

}  // namespace

// A value outside the enum gives an empty view. Other views point at string literals and stay
// valid for the whole run.
std::string_view HumanBoneName(HumanBone bone) {
    const int i = Index(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

// The match is exact and case-sensitive: "LeftHand" is found, "lefthand" is not.
std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

// Lists the nine optional bones, which leaves 16 required. A bone added to the enum counts as
// required until it is listed here.
bool IsRequiredBone(HumanBone bone) {
    switch (bone) {
        case HumanBone::UpperChest:
        case HumanBone::Neck:
        case HumanBone::LeftShoulder:
        case HumanBone::RightShoulder:
        case HumanBone::LeftToes:
        case HumanBone::RightToes:
        case HumanBone::Jaw:
        case HumanBone::LeftEye:
        case HumanBone::RightEye:
            return false;
        default:
            return true;
    }
}

// Each parent has a lower enum value than its child, so repeated calls end at Hips: LeftHand,
// LeftLowerArm, LeftUpperArm, LeftShoulder, UpperChest, Chest, Spine, Hips.
std::optional<HumanBone> HumanParent(HumanBone bone) {
    using B = HumanBone;
    switch (bone) {
        case B::Hips:
            return std::nullopt;
        case B::Spine:
            return B::Hips;
        case B::Chest:
            return B::Spine;
        case B::UpperChest:
            return B::Chest;
        case B::Neck:
            return B::UpperChest;
        case B::Head:
            return B::Neck;
        case B::LeftShoulder:
        case B::RightShoulder:
            return B::UpperChest;
        case B::LeftUpperArm:
            return B::LeftShoulder;
        case B::LeftLowerArm:
            return B::LeftUpperArm;
        case B::LeftHand:
            return B::LeftLowerArm;
        case B::RightUpperArm:
            return B::RightShoulder;
        case B::RightLowerArm:
            return B::RightUpperArm;
        case B::RightHand:
            return B::RightLowerArm;
        case B::LeftUpperLeg:
        case B::RightUpperLeg:
            return B::Hips;
        case B::LeftLowerLeg:
            return B::LeftUpperLeg;
        case B::LeftFoot:
            return B::LeftLowerLeg;
        case B::LeftToes:
            return B::LeftFoot;
        case B::RightLowerLeg:
            return B::RightUpperLeg;
        case B::RightFoot:
            return B::RightLowerLeg;
        case B::RightToes:
            return B::RightFoot;
        case B::Jaw:
        case B::LeftEye:
        case B::RightEye:
            return B::Head;
    }
    return std::nullopt;
}

}  // namespace engine
