/*
 * Works out the numbers behind a bone's joint: its twist and swing directions from T-pose
 * positions, its angle range from a rig record, and the rest rotation that centres that range.
 * RecordLimits yields a range in the rig's sense, and ApplySideRule flips the axes on which the
 * joint turns the other way. TransferTwistToEnds works on a whole table, so the limb cells must be
 * filled before it runs. No state is kept between calls.
 */
#include "ragdoll/JointLimits.h"

#include <glm/geometric.hpp>

namespace dolljar {

namespace {

constexpr glm::vec3 kRight{1, 0, 0};
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kDown{0, -1, 0};
constexpr glm::vec3 kForward{0, 0, 1};

// Which degrees of freedom a bone's default muscle ranges fill (the others stay 0).
struct FreedomMask {
    // Shorter lists leave the remaining entries null, which FreedomsOf skips.
    const char* bones[9];
    bool x, y, z;
};
constexpr FreedomMask kDefaultFreedoms[] = {
    {{"Head", "Neck", "UpperChest", "Chest", "Spine", "LeftUpperArm", "RightUpperArm", "LeftUpperLeg",
      "RightUpperLeg"},
     true,
     true,
     true},
    {{"LeftShoulder", "RightShoulder", "LeftHand", "RightHand", "LeftFoot", "RightFoot"}, false, true, true},
    {{"LeftLowerArm", "RightLowerArm", "LeftLowerLeg", "RightLowerLeg"}, true, false, true},
    {{"LeftToes", "RightToes"}, false, false, true},
};

const FreedomMask* FreedomsOf(const std::string& humanBone) {
    for (const FreedomMask& mask : kDefaultFreedoms)
        for (const char* bone : mask.bones)
            if (bone && humanBone == bone) return &mask;
    return nullptr;
}

// Turning the sense of an angle swaps the ends as well as the signs, so -20 to 60 becomes -60 to
// 20 and min stays below max.
void Mirror(float& limitMin, float& limitMax, float min, float max) {
    limitMin = -max;
    limitMax = -min;
}

}  // namespace

// Gives zero for a vector too short to have a direction, where a plain normalise could return NaN;
// callers can test for that zero.
glm::vec3 SafeNormalize(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

// The direction toward the next bone outward is the twist axis for most cells, and a cross product
// with a fixed world axis gives the swing. If a needed position is missing, both come back zero.
JointDirections TwistAndSwing(const BoneTable<std::optional<glm::vec3>>& tpose, int layer, int cell) {
    auto at = [&](int j) -> glm::vec3 {
        if (j < 0 || j >= static_cast<int>(tpose[layer].size()) || !tpose[layer][j]) return glm::vec3(0.0f);
        return *tpose[layer][j];
    };
    // A missing neighbour gives a zero direction rather than one toward the origin.
    auto toward = [&](int from, int to) {
        if (!tpose[layer][to] || !tpose[layer][from]) return glm::vec3(0.0f);
        return SafeNormalize(at(to) - at(from));
    };
    BonePresence present = MakeBoneTable<char>(0);
    for (int l = 0; l < kBoneLayers; ++l)
        for (int j = 0; j < kLayerCells[l]; ++j) present[l][j] = tpose[l][j].has_value();
    const int outward = OutwardCell(present, layer, cell);

    glm::vec3 a{0.0f}, s{0.0f};
    if (layer == 0) {
        // The head has no bone further out, so its axis is simply up. For an upright spine, right
        // × up makes the swing axis point forward.
        a = cell == 0 ? kUp : toward(cell, outward);
        s = glm::cross(kRight, a);
    } else if (layer == 1 || layer == 2) {
        if (cell == 0 || cell == 1) {
            // The hand has no outward neighbour and borrows the forearm's direction, so both cells
            // twist about the same line.
            a = toward(1, 0);
            if (cell == 0) {
                s = glm::cross(a, kForward);
            } else {
                // The two cross products together leave forward with its part along the arm
                // removed, so the forearm swings about an axis at right angles to the hand's.
                const glm::vec3 n = SafeNormalize(glm::cross(kForward, a));
                s = glm::cross(a, n);
            }
        } else {
            a = toward(cell, cell - 1);
            s = glm::cross(a, kForward);
        }
    } else {
        switch (cell) {
            case 0:
                a = kForward, s = kUp;
                break;
            case 1:
                // Foot and toes use fixed directions, so they do not depend on which positions the
                // T-pose holds.
                a = kDown, s = kForward;
                break;
            case 2:
                // With the leg pointing straight down this swing axis points backward, while the
                // upper leg's reversed cross product points forward.
                a = toward(cell, outward), s = glm::cross(kRight, a);
                break;
            default:
                a = toward(cell, outward), s = glm::cross(a, kRight);
                break;
        }
    }
    return {SafeNormalize(a), SafeNormalize(s)};
}

// When a bone is listed twice the first record wins.
std::optional<size_t> FindRecord(const std::vector<RigLimitRecord>& records,
                                 const std::string& skeletonBone) {
    for (size_t k = 0; k < records.size(); ++k)
        if (records[k].skeletonBone == skeletonBone) return k;
    return std::nullopt;
}

// Tries the template's index first, since both lists may be in the same order, and searches by
// name only if that slot holds another bone. The pointer is into `live` and lasts only while that
// vector is unchanged.
const RigLimitRecord* LiveRecord(const std::vector<RigLimitRecord>& live, size_t templateIndex,
                                 const std::string& skeletonBone) {
    if (templateIndex < live.size() && live[templateIndex].skeletonBone == skeletonBone)
        return &live[templateIndex];
    const std::optional<size_t> k = FindRecord(live, skeletonBone);
    return k ? &live[*k] : nullptr;
}

void RecordLimits(const RigLimitRecord& record, const DefaultMuscleRange& defaults, glm::vec3& min,
                  glm::vec3& max) {
    min = record.min;
    max = record.max;
    if (!record.useDefaults) return;
    // Everything is cleared first, so freedoms outside the bone's mask, bones not in the table and
    // an empty `defaults` all end at 0 to 0.
    min = max = glm::vec3(0.0f);
    const FreedomMask* mask = FreedomsOf(record.humanBone);
    if (!mask || !defaults) return;
    const bool uses[3] = {mask->x, mask->y, mask->z};
    for (int freedom = 0; freedom < 3; ++freedom)
        if (uses[freedom]) defaults(record.humanBone, freedom, min[freedom], max[freedom]);
}

void ApplySideRule(int layer, int cell, const glm::vec3& min, const glm::vec3& max, glm::vec3& limitMin,
                   glm::vec3& limitMax) {
    // Copying first lets every axis that no case mirrors pass through unchanged, as the whole
    // right arm does.
    limitMin = min;
    limitMax = max;
    switch (layer) {
        case 0:
        case 3:
            Mirror(limitMin.x, limitMax.x, min.x, max.x);
            break;
        case 4:
            Mirror(limitMin.y, limitMax.y, min.y, max.y);
            break;
        case 1:
            Mirror(limitMin.x, limitMax.x, min.x, max.x);
            // The left forearm keeps its z range, unlike the other cells of that arm.
            if (cell != 1) Mirror(limitMin.z, limitMax.z, min.z, max.z);
            break;
        default:
            break;
    }
}

// Moves the forearm's twist to the hand and the lower leg's to the foot, overwriting what the ends
// held. Run it once per table: a second run would copy the cleared zeros outward and lose the
// twist.
void TransferTwistToEnds(BoneTable<glm::vec3>& limits) {
    for (int layer : {1, 2}) {
        limits[layer][0].x = limits[layer][1].x;
        limits[layer][1].x = 0.0f;
    }
    for (int layer : {3, 4}) {
        limits[layer][1].x = limits[layer][2].x;
        limits[layer][2].x = 0.0f;
    }
}

glm::quat JointRestRotation(const glm::quat& musclePoseLocal, const glm::vec3& axis,
                            const glm::vec3& swingAxis, const glm::vec3& limitMin,
                            const glm::vec3& limitMax) {
    // Turning about a world axis that is the frame's own local axis equals turning about that local axis.
    auto turn = [](const glm::quat& q, const glm::vec3& localAxis, float degrees) {
        // A zero axis has no direction to turn about and would normalise to NaN, so the rotation
        // is returned as it was.
        if (glm::length(localAxis) <= 0.00001f || degrees == 0.0f) return q;
        return q * glm::angleAxis(glm::radians(degrees), glm::normalize(localAxis));
    };
    // Turns the frame by minus the middle of the range. For -20 to 60 that is -20 degrees, which
    // pairs with the symmetric 40 that JointOf keeps. The y turn comes before the z turn, and
    // swapping them would give another pose when both are non-zero.
    glm::quat frame = turn(musclePoseLocal, swingAxis, -0.5f * (limitMax.y + limitMin.y));
    frame = turn(frame, SafeNormalize(glm::cross(axis, swingAxis)), -0.5f * (limitMax.z + limitMin.z));
    return frame;
}

}  // namespace dolljar
