#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace dolljar {

// The builder's bone tables: five chains, each from its free end (cell 0) toward the trunk, so a lower
// cell lies outward and a higher one inward. Every table the builder keeps has this one shape.
//   layer 0 spine      Head, Neck, UpperChest, Chest, Spine, Hips
//   layer 1 left arm   LeftHand, LeftLowerArm, LeftUpperArm, LeftShoulder
//   layer 2 right arm  RightHand, RightLowerArm, RightUpperArm, RightShoulder
//   layer 3 left leg   LeftToes, LeftFoot, LeftLowerLeg, LeftUpperLeg
//   layer 4 right leg  RightToes, RightFoot, RightLowerLeg, RightUpperLeg
constexpr int kBoneLayers = 5;
constexpr std::array<int, kBoneLayers> kLayerCells{6, 4, 4, 4, 4};
constexpr int kHipsLayer = 0;
constexpr int kHipsCell = 5;

template <class T>
using BoneTable = std::vector<std::vector<T>>;

// A table of the builder's shape with every cell set to `fill`.
template <class T>
BoneTable<T> MakeBoneTable(const T& fill = T{}) {
    BoneTable<T> table(kBoneLayers);
    for (int layer = 0; layer < kBoneLayers; ++layer) table[layer].assign(kLayerCells[layer], fill);
    return table;
}

// The humanoid bone name held by a cell ("Hips", "LeftLowerArm", ...).
std::string_view BoneName(int layer, int cell);
// Bone number of a cell: 10 × layer + cell (0–5 spine, 10–13 and 20–23 arms, 30–33 and 40–43 legs).
constexpr int BoneNumber(int layer, int cell) { return 10 * layer + cell; }

struct BoneCell {
    int layer = 0;
    int cell = 0;
    bool operator==(const BoneCell&) const = default;
};
// The cell that holds a humanoid bone name, if any.
std::optional<BoneCell> FindBoneCell(std::string_view boneName);

// Which cells the live rig maps.
using BonePresence = BoneTable<char>;

// The next bone outward from a cell: the nearest present cell below it, scanning down to cell 1; when
// none is present, cell 0 (which may itself be empty).
int OutwardCell(const BonePresence& present, int layer, int cell);

// The bone a cell's joint hangs from: the first present cell inward in the same layer; past the end of
// a leg, the Hips; otherwise the first present of UpperChest, Chest, Spine and Hips. None for the Hips
// themselves or when nothing fits.
std::optional<BoneCell> ConnectedCell(const BonePresence& present, int layer, int cell);

}  // namespace dolljar
