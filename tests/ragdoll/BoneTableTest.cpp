/*
 * Checks the table that gives each named bone a layer and a cell, and the two rules for walking
 * it: which present bone a bone hangs from, and which one comes next towards the outer end of its
 * chain. The tests describe a rig only by a presence table, with 1 for a bone that is there and 0
 * for one that is missing, so no scene or physics world is needed. The helpers turn names into
 * cells and back, which lets the cases be read as bone names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ragdoll/BoneTable.h"

namespace {

using dolljar::BoneCell;
using dolljar::BonePresence;

BonePresence FullRig() { return dolljar::MakeBoneTable<char>(1); }

// Starts from the full rig and clears the named cells. A name the table doesn't know fails the
// test instead of leaving the rig silently full.
BonePresence Without(std::initializer_list<const char*> missing) {
    BonePresence present = FullRig();
    for (const char* name : missing) {
        const auto cell = dolljar::FindBoneCell(name);
        EXPECT_TRUE(cell) << name;
        // EXPECT_TRUE doesn't leave the function, so the empty result must still be kept from
        // being dereferenced.
        if (cell) present[cell->layer][cell->cell] = 0;
    }
    return present;
}

// Gives "-" when the bone hangs from nothing, as Hips does. The bone itself must be in the table,
// because its cell is used unchecked.
std::string ConnectedName(const BonePresence& present, const char* bone) {
    const auto cell = dolljar::FindBoneCell(bone);
    const auto to = dolljar::ConnectedCell(present, cell->layer, cell->cell);
    return to ? std::string(dolljar::BoneName(to->layer, to->cell)) : std::string("-");
}

// Cells count from the outer end of a chain inwards: Head is cell 0 and Hips cell 5 of layer 0,
// while hands and toes are cell 0 of their limbs.
TEST(BoneTable, VisitOrderAndBoneNumbersFollowTheChains) {
    const std::vector<std::string> expected = {
        "Head",          "Neck",          "UpperChest",    "Chest",        "Spine",        "Hips",
        "LeftHand",      "LeftLowerArm",  "LeftUpperArm",  "LeftShoulder", "RightHand",    "RightLowerArm",
        "RightUpperArm", "RightShoulder", "LeftToes",      "LeftFoot",     "LeftLowerLeg", "LeftUpperLeg",
        "RightToes",     "RightFoot",     "RightLowerLeg", "RightUpperLeg"};
    std::vector<std::string> visited;
    std::vector<int> numbers;
    for (int layer = 0; layer < dolljar::kBoneLayers; ++layer)
        for (int cell = 0; cell < dolljar::kLayerCells[layer]; ++cell) {
            visited.emplace_back(dolljar::BoneName(layer, cell));
            numbers.push_back(dolljar::BoneNumber(layer, cell));
        }
    EXPECT_EQ(visited, expected);
    // The number is layer · 10 + cell: LeftFoot, layer 3 and cell 1, is 31.
    EXPECT_EQ(numbers, (std::vector<int>{0,  1,  2,  3,  4,  5,  10, 11, 12, 13, 20,
                                         21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43}));
    EXPECT_FALSE(dolljar::FindBoneCell("LeftEye"));
    // Layer 1 has cells 0 to 3, so cell 4 is just past its end and has an empty name.
    EXPECT_EQ(dolljar::BoneName(1, 4), "");
}

// A bone hangs from the next present bone further in. When its limb runs out, the search goes on
// in the trunk, from UpperChest inwards for arms and at Hips for legs. Without shoulders and
// UpperChest, RightUpperArm skips its own cell 3, then trunk cell 2, and lands on Chest.
TEST(BoneTable, ConnectionRuleOnFullAndPartialRigs) {
    struct Case {
        const char* rig;
        BonePresence present;
        const char* bone;
        const char* hangsFrom;
    };
    const Case cases[] = {
        {"full", FullRig(), "Head", "Neck"},
        {"full", FullRig(), "Neck", "UpperChest"},
        {"full", FullRig(), "UpperChest", "Chest"},
        {"full", FullRig(), "Chest", "Spine"},
        {"full", FullRig(), "Spine", "Hips"},
        {"full", FullRig(), "Hips", "-"},
        {"full", FullRig(), "LeftHand", "LeftLowerArm"},
        {"full", FullRig(), "RightLowerArm", "RightUpperArm"},
        {"full", FullRig(), "LeftUpperArm", "LeftShoulder"},
        {"full", FullRig(), "RightShoulder", "UpperChest"},
        {"full", FullRig(), "LeftToes", "LeftFoot"},
        {"full", FullRig(), "RightFoot", "RightLowerLeg"},
        {"full", FullRig(), "LeftLowerLeg", "LeftUpperLeg"},
        {"full", FullRig(), "RightUpperLeg", "Hips"},
        {"no UpperChest", Without({"UpperChest"}), "Neck", "Chest"},
        {"no UpperChest", Without({"UpperChest"}), "LeftShoulder", "Chest"},
        {"no UpperChest", Without({"UpperChest"}), "RightShoulder", "Chest"},
        {"no Shoulders", Without({"LeftShoulder", "RightShoulder"}), "LeftUpperArm", "UpperChest"},
        {"no Shoulders, UpperChest", Without({"LeftShoulder", "RightShoulder", "UpperChest"}),
         "RightUpperArm", "Chest"},
        {"no Neck", Without({"Neck"}), "Head", "UpperChest"},
        {"no Toes", Without({"LeftToes"}), "LeftFoot", "LeftLowerLeg"},
        {"no Chest, UpperChest", Without({"Chest", "UpperChest"}), "LeftShoulder", "Spine"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectedName(c.present, c.bone), c.hangsFrom) << c.rig << ": " << c.bone;
}

TEST(BoneTable, OutwardCellSkipsMissingBonesDownToTheChainEnd) {
    const BonePresence noNeck = Without({"Neck"});
    EXPECT_EQ(dolljar::OutwardCell(noNeck, 0, 2), 0);  // UpperChest looks past the Neck to the Head
    EXPECT_EQ(dolljar::OutwardCell(noNeck, 0, 5), 4);
    const BonePresence noChests = Without({"Chest", "UpperChest"});
    // From Spine, cell 4, the empty cells 3 and 2 are passed over, which leaves Neck at cell 1.
    EXPECT_EQ(dolljar::OutwardCell(noChests, 0, 4), 1);
    const BonePresence noToes = Without({"LeftToes"});
    EXPECT_EQ(dolljar::OutwardCell(noToes, 3, 1), 0);  // cell 0 even when it is empty
}

}  // namespace
