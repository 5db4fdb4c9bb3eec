/*
 * Answers name and neighbour questions about the five bone chains. The neighbour searches take a
 * presence table, so a rig that lacks optional bones is bridged to the nearest bone it does have.
 */
#include "ragdoll/BoneTable.h"

namespace dolljar {

namespace {

// Empty strings pad the four-cell chains to six; lookups stop at kLayerCells and so never return
// or match the padding.
constexpr std::array<std::array<std::string_view, 6>, kBoneLayers> kBoneLayout{{
    {"Head", "Neck", "UpperChest", "Chest", "Spine", "Hips"},
    {"LeftHand", "LeftLowerArm", "LeftUpperArm", "LeftShoulder", "", ""},
    {"RightHand", "RightLowerArm", "RightUpperArm", "RightShoulder", "", ""},
    {"LeftToes", "LeftFoot", "LeftLowerLeg", "LeftUpperLeg", "", ""},
    {"RightToes", "RightFoot", "RightLowerLeg", "RightUpperLeg", "", ""},
}};

bool Present(const BonePresence& present, int layer, int cell) {
    return layer >= 0 && layer < static_cast<int>(present.size()) && cell >= 0 &&
           cell < static_cast<int>(present[layer].size()) && present[layer][cell];
}

}  // namespace

std::string_view BoneName(int layer, int cell) {
    if (layer < 0 || layer >= kBoneLayers || cell < 0 || cell >= kLayerCells[layer]) return {};
    return kBoneLayout[layer][cell];
}

std::optional<BoneCell> FindBoneCell(std::string_view boneName) {
    if (boneName.empty()) return std::nullopt;
    for (int layer = 0; layer < kBoneLayers; ++layer)
        for (int cell = 0; cell < kLayerCells[layer]; ++cell)
            if (kBoneLayout[layer][cell] == boneName) return BoneCell{layer, cell};
    return std::nullopt;
}

// From cell 3 with cell 2 absent and cell 1 present this gives 1. Cells 0 and 1 skip the loop and
// give 0.
int OutwardCell(const BonePresence& present, int layer, int cell) {
    for (int j = cell - 1; j >= 1; --j)
        if (Present(present, layer, j)) return j;
    return 0;
}

// The layer must be valid, since it indexes kLayerCells unchecked. LeftUpperLeg (3, 3) has nothing
// further inward and so gets the Hips (0, 5).
std::optional<BoneCell> ConnectedCell(const BonePresence& present, int layer, int cell) {
    if (layer == kHipsLayer && cell == kHipsCell) return std::nullopt;
    const int last = kLayerCells[layer] - 1;
    for (int j = cell + 1; j <= last; ++j)
        if (Present(present, layer, j)) return BoneCell{layer, j};
    if (layer == 0) return std::nullopt;  // the spine chain ends in the Hips
    if ((layer == 3 || layer == 4) && cell == last)
        return Present(present, kHipsLayer, kHipsCell)
                   ? std::optional<BoneCell>(BoneCell{kHipsLayer, kHipsCell})
                   : std::nullopt;
    // Starts at UpperChest, so an arm never hangs from the Head or Neck.
    for (int j = 2; j <= kHipsCell; ++j)
        if (Present(present, 0, j)) return BoneCell{0, j};
    return std::nullopt;
}

}  // namespace dolljar
