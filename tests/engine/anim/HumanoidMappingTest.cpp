/*
 * Builds small artificial skeletons in several naming styles and checks that MapHumanoid recovers
 * the humanoid bone behind each name. A name table goes through Figure, which places the joints
 * and links each to its nearest named ancestor, then through Skeleton, which turns parent names
 * into indices. The same table is afterwards the expected answer, so input and expectation cannot
 * drift apart. Extra rows act as decoys that must be passed over and reported. Separate tests
 * cover a spine segment of zero length and the reading of single names by GuessBoneName.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/anim/HumanoidMapping.h"

namespace {

using engine::HumanBone;
using B = HumanBone;

// A skeleton written as (name, parent name, position) rows; parents come first.
struct Row {
    // Names double as keys: a parent is found by name, so names within one skeleton must be
    // unique. With a duplicate, later children would attach to the last row of that name.
    std::string name;
    // Empty for a root.
    std::string parent;
    // Measured from the figure's origin, not from the parent: the left foot is at height 0.09
    // although its parent knee is at 0.5.
    glm::vec3 position;
};

// Converts rows to the index-based form the mapper takes, in the same order. A parent that has not
// appeared yet makes index.at throw std::out_of_range, so a badly ordered table fails at once
// instead of producing a wrong hierarchy.
std::vector<engine::SkeletonBone> Skeleton(const std::vector<Row>& rows) {
    std::vector<engine::SkeletonBone> out;
    std::map<std::string, int> index;
    for (const Row& r : rows) {
        engine::SkeletonBone b;
        b.name = r.name;
        b.parent = r.parent.empty() ? -1 : index.at(r.parent);
        b.position = r.position;
        // Taken before the push_back, when the current size is the index this bone is about to
        // get.
        index[r.name] = static_cast<int>(out.size());
        out.push_back(b);
    }
    return out;
}

// A standing figure's joints (the left side at -x), by humanoid bone; names come from a convention.
// Bones a convention leaves out collapse into their parent; extras are added by each case.
std::vector<Row> Figure(const std::map<HumanBone, std::string>& names, const std::vector<Row>& extras = {}) {
    // The order matters: rows are emitted in this sequence, and Skeleton needs each parent before
    // its children. Hips come first, so they end up at the front of the figure, which the
    // convention test relies on when it attaches a root. Both sides mirror each other in x, so for
    // these joints left and right differ only in sign and name.
    const std::vector<std::pair<HumanBone, glm::vec3>> joints = {
        {B::Hips, {0, 0.95f, 0}},
        {B::Spine, {0, 1.04f, 0}},
        {B::Chest, {0, 1.17f, 0}},
        {B::UpperChest, {0, 1.30f, 0}},
        {B::Neck, {0, 1.45f, 0}},
        {B::Head, {0, 1.55f, 0}},
        {B::LeftShoulder, {-0.04f, 1.41f, 0}},
        {B::LeftUpperArm, {-0.18f, 1.41f, 0}},
        {B::LeftLowerArm, {-0.45f, 1.41f, 0}},
        {B::LeftHand, {-0.70f, 1.41f, 0}},
        {B::RightShoulder, {0.04f, 1.41f, 0}},
        {B::RightUpperArm, {0.18f, 1.41f, 0}},
        {B::RightLowerArm, {0.45f, 1.41f, 0}},
        {B::RightHand, {0.70f, 1.41f, 0}},
        {B::LeftUpperLeg, {-0.1f, 0.91f, 0}},
        {B::LeftLowerLeg, {-0.1f, 0.5f, 0}},
        {B::LeftFoot, {-0.1f, 0.09f, 0}},
        {B::LeftToes, {-0.1f, 0.03f, 0.13f}},
        {B::RightUpperLeg, {0.1f, 0.91f, 0}},
        {B::RightLowerLeg, {0.1f, 0.5f, 0}},
        {B::RightFoot, {0.1f, 0.09f, 0}},
        {B::RightToes, {0.1f, 0.03f, 0.13f}},
    };
    std::vector<Row> rows;
    for (const auto& [bone, at] : joints) {
        auto it = names.find(bone);
        if (it == names.end()) continue;
        // Climbs until it meets a bone this convention names. In the rig without clavicles or an
        // upper chest, the upper arm passes the shoulder and the upper chest and is linked to
        // "Chest". If the climb runs out of ancestors, the row gets an empty parent and becomes a
        // root.
        std::optional<HumanBone> parent = engine::HumanParent(bone);
        while (parent && !names.count(*parent)) parent = engine::HumanParent(*parent);
        rows.push_back({it->second, parent ? names.at(*parent) : "", at});
    }
    for (const Row& r : extras) {
        // Extras name their parent; insert each after it so parents still come first.
        auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return x.name == r.parent; });
        // The extra lands directly behind its parent and so ahead of the parent's real children:
        // "Bip01 L ForeTwist" comes before "Bip01 L Hand", and a mapper that took the first child
        // would pick the decoy. Two extras with the same parent end up in reverse order. An extra
        // whose parent is not among the rows goes to the front, where Skeleton accepts it only if
        // its parent is empty.
        rows.insert(at == rows.end() ? rows.begin() : at + 1, r);
    }
    return rows;
}

// One naming style with everything needed to build a rig and judge the result. The names map is
// both the input to Figure and the expected mapping.
struct Convention {
    // Shown in the failure trace, so a failing expectation can be tied to its convention.
    const char* label;
    std::map<HumanBone, std::string> names;  // what each humanoid bone is called; absent: the rig lacks it
    std::vector<Row> extras;                 // traps: twist segments, fingers, end markers, roots, helpers
    std::vector<Row> roots;                  // above the hips
};

// The table of rigs the mapping test runs through. To cover another style, add an entry here; the
// test needs no change as long as the hips are named and each extra names a parent that is in the
// figure.
std::vector<Convention> Conventions() {
    std::vector<Convention> out;
    // The digits here run one behind the spine order: "Spine1" is the chest and "Spine2" the upper
    // chest, while in the lower-case style below "spine_01" is the spine itself. A number in a
    // name therefore cannot be tied to a fixed bone. "LeftArm" and "LeftLeg" also need care, as
    // they mean the upper arm but the lower leg.
    out.push_back({"camelCase with a namespace prefix",
                   {{B::Hips, "mixamorig:Hips"},
                    {B::Spine, "mixamorig:Spine"},
                    {B::Chest, "mixamorig:Spine1"},
                    {B::UpperChest, "mixamorig:Spine2"},
                    {B::Neck, "mixamorig:Neck"},
                    {B::Head, "mixamorig:Head"},
                    {B::LeftShoulder, "mixamorig:LeftShoulder"},
                    {B::LeftUpperArm, "mixamorig:LeftArm"},
                    {B::LeftLowerArm, "mixamorig:LeftForeArm"},
                    {B::LeftHand, "mixamorig:LeftHand"},
                    {B::RightShoulder, "mixamorig:RightShoulder"},
                    {B::RightUpperArm, "mixamorig:RightArm"},
                    {B::RightLowerArm, "mixamorig:RightForeArm"},
                    {B::RightHand, "mixamorig:RightHand"},
                    {B::LeftUpperLeg, "mixamorig:LeftUpLeg"},
                    {B::LeftLowerLeg, "mixamorig:LeftLeg"},
                    {B::LeftFoot, "mixamorig:LeftFoot"},
                    {B::LeftToes, "mixamorig:LeftToeBase"},
                    {B::RightUpperLeg, "mixamorig:RightUpLeg"},
                    {B::RightLowerLeg, "mixamorig:RightLeg"},
                    {B::RightFoot, "mixamorig:RightFoot"},
                    {B::RightToes, "mixamorig:RightToeBase"}},
                   {{"mixamorig:HeadTop_End", "mixamorig:Head", {0, 1.75f, 0}},
                    {"mixamorig:LeftHandIndex1", "mixamorig:LeftHand", {-0.8f, 1.41f, 0.02f}},
                    {"mixamorig:RightToe_End", "mixamorig:RightToeBase", {0.1f, 0.03f, 0.2f}}},
                   {}});
    // The root "Bip01" is at the same position as the pelvis and its name is the prefix of all the
    // other bones, so neither place nor prefix may make it the hips.
    out.push_back({"spaced words with L/R and a rig prefix, a root on the pelvis",
                   {{B::Hips, "Bip01 Pelvis"},
                    {B::Spine, "Bip01 Spine"},
                    {B::Chest, "Bip01 Spine1"},
                    {B::UpperChest, "Bip01 Spine2"},
                    {B::Neck, "Bip01 Neck"},
                    {B::Head, "Bip01 Head"},
                    {B::LeftShoulder, "Bip01 L Clavicle"},
                    {B::LeftUpperArm, "Bip01 L UpperArm"},
                    {B::LeftLowerArm, "Bip01 L Forearm"},
                    {B::LeftHand, "Bip01 L Hand"},
                    {B::RightShoulder, "Bip01 R Clavicle"},
                    {B::RightUpperArm, "Bip01 R UpperArm"},
                    {B::RightLowerArm, "Bip01 R Forearm"},
                    {B::RightHand, "Bip01 R Hand"},
                    {B::LeftUpperLeg, "Bip01 L Thigh"},
                    {B::LeftLowerLeg, "Bip01 L Calf"},
                    {B::LeftFoot, "Bip01 L Foot"},
                    {B::LeftToes, "Bip01 L Toe0"},
                    {B::RightUpperLeg, "Bip01 R Thigh"},
                    {B::RightLowerLeg, "Bip01 R Calf"},
                    {B::RightFoot, "Bip01 R Foot"},
                    {B::RightToes, "Bip01 R Toe0"}},
                   {{"Bip01 L ForeTwist", "Bip01 L Forearm", {-0.55f, 1.41f, 0}},
                    {"Bip01 R Finger0", "Bip01 R Hand", {0.78f, 1.41f, 0.03f}}},
                   {{"Bip01", "", {0, 0.95f, 0}}}});
    // The twist segments repeat the full limb name and side, as in "upperarm_twist_01_l" beside
    // "upperarm_l", so the word "twist" has to rule them out. Here the root is at the floor, well
    // away from the pelvis, and the toes are called "ball".
    out.push_back({"lower-case words with _l/_r suffixes, twist segments, a root bone",
                   {{B::Hips, "pelvis"},
                    {B::Spine, "spine_01"},
                    {B::Chest, "spine_02"},
                    {B::UpperChest, "spine_03"},
                    {B::Neck, "neck_01"},
                    {B::Head, "head"},
                    {B::LeftShoulder, "clavicle_l"},
                    {B::LeftUpperArm, "upperarm_l"},
                    {B::LeftLowerArm, "lowerarm_l"},
                    {B::LeftHand, "hand_l"},
                    {B::RightShoulder, "clavicle_r"},
                    {B::RightUpperArm, "upperarm_r"},
                    {B::RightLowerArm, "lowerarm_r"},
                    {B::RightHand, "hand_r"},
                    {B::LeftUpperLeg, "thigh_l"},
                    {B::LeftLowerLeg, "calf_l"},
                    {B::LeftFoot, "foot_l"},
                    {B::LeftToes, "ball_l"},
                    {B::RightUpperLeg, "thigh_r"},
                    {B::RightLowerLeg, "calf_r"},
                    {B::RightFoot, "foot_r"},
                    {B::RightToes, "ball_r"}},
                   {{"upperarm_twist_01_l", "upperarm_l", {-0.3f, 1.41f, 0}},
                    {"lowerarm_twist_01_r", "lowerarm_r", {0.6f, 1.41f, 0}},
                    {"thigh_twist_01_l", "thigh_l", {-0.1f, 0.7f, 0}}},
                   {{"root", "", {0, 0, 0}}}});
    // "ORG-upper_arm.L" has the same parent, position and words as "DEF-upper_arm.L", which leaves
    // the prefix as the sole difference. "MCH-foot_ik.R" is placed exactly on the right foot but
    // hangs from the pelvis. The unnumbered "DEF-spine" is the first of its chain, so ".001" is
    // already the chest.
    out.push_back({"dotted side suffixes with deform and control bones",
                   {{B::Hips, "DEF-pelvis"},
                    {B::Spine, "DEF-spine"},
                    {B::Chest, "DEF-spine.001"},
                    {B::UpperChest, "DEF-spine.002"},
                    {B::Neck, "DEF-neck"},
                    {B::Head, "DEF-head"},
                    {B::LeftShoulder, "DEF-shoulder.L"},
                    {B::LeftUpperArm, "DEF-upper_arm.L"},
                    {B::LeftLowerArm, "DEF-forearm.L"},
                    {B::LeftHand, "DEF-hand.L"},
                    {B::RightShoulder, "DEF-shoulder.R"},
                    {B::RightUpperArm, "DEF-upper_arm.R"},
                    {B::RightLowerArm, "DEF-forearm.R"},
                    {B::RightHand, "DEF-hand.R"},
                    {B::LeftUpperLeg, "DEF-thigh.L"},
                    {B::LeftLowerLeg, "DEF-shin.L"},
                    {B::LeftFoot, "DEF-foot.L"},
                    {B::LeftToes, "DEF-toe.L"},
                    {B::RightUpperLeg, "DEF-thigh.R"},
                    {B::RightLowerLeg, "DEF-shin.R"},
                    {B::RightFoot, "DEF-foot.R"},
                    {B::RightToes, "DEF-toe.R"}},
                   {{"ORG-upper_arm.L", "DEF-shoulder.L", {-0.18f, 1.41f, 0}},
                    {"MCH-foot_ik.R", "DEF-pelvis", {0.1f, 0.09f, 0}}},
                   {}});
    // Joint names: "Hips" is the pelvis but a sided "Hip" is the thigh; "Shoulder" is the upper arm when
    // no clavicle is named; elbow, wrist, knee and ankle name the bone below the joint.
    out.push_back({"joint names without clavicles or an upper chest",
                   {{B::Hips, "Hips"},
                    {B::Spine, "Spine"},
                    {B::Chest, "Chest"},
                    {B::Neck, "Neck"},
                    {B::Head, "Head"},
                    {B::LeftUpperArm, "L_Shoulder"},
                    {B::LeftLowerArm, "L_Elbow"},
                    {B::LeftHand, "L_Wrist"},
                    {B::RightUpperArm, "R_Shoulder"},
                    {B::RightLowerArm, "R_Elbow"},
                    {B::RightHand, "R_Wrist"},
                    {B::LeftUpperLeg, "L_Hip"},
                    {B::LeftLowerLeg, "L_Knee"},
                    {B::LeftFoot, "L_Ankle"},
                    {B::RightUpperLeg, "R_Hip"},
                    {B::RightLowerLeg, "R_Knee"},
                    {B::RightFoot, "R_Ankle"}},
                   {},
                   {}});
    // Here the hips are a singular "hip" without a side, and "abdomen" stands for the spine. Since
    // the collars take the shoulder bones, "lShldr" must be read as the upper arm. The upper chest
    // is absent as well and has to stay unmapped.
    out.push_back({"joint names with collars, no toes, no neck",
                   {{B::Hips, "hip"},
                    {B::Spine, "abdomen"},
                    {B::Chest, "chest"},
                    {B::Head, "head"},
                    {B::LeftShoulder, "lCollar"},
                    {B::LeftUpperArm, "lShldr"},
                    {B::LeftLowerArm, "lForeArm"},
                    {B::LeftHand, "lHand"},
                    {B::RightShoulder, "rCollar"},
                    {B::RightUpperArm, "rShldr"},
                    {B::RightLowerArm, "rForeArm"},
                    {B::RightHand, "rHand"},
                    {B::LeftUpperLeg, "lThigh"},
                    {B::LeftLowerLeg, "lShin"},
                    {B::LeftFoot, "lFoot"},
                    {B::RightUpperLeg, "rThigh"},
                    {B::RightLowerLeg, "rShin"},
                    {B::RightFoot, "rFoot"}},
                   {},
                   {}});
    return out;
}

TEST(HumanoidMapping, NamingConventionsMapToTheHumanoidBones) {
    for (const Convention& c : Conventions()) {
        SCOPED_TRACE(c.label);
        std::vector<Row> rows = c.roots;
        std::vector<Row> figure = Figure(c.names, c.extras);
        // The front row is the hips, since Figure emits them first and each extra here goes in
        // behind its parent. They are hung from the last root, so roots must be listed from the
        // outermost inwards.
        if (!c.roots.empty() && !figure.empty()) figure.front().parent = c.roots.back().name;
        // Roots go in first because Skeleton looks up the hips' parent by name.
        rows.insert(rows.end(), figure.begin(), figure.end());
        engine::MappingReport report;
        const engine::HumanDescription d = engine::MapHumanoid(Skeleton(rows), &report);
        for (int b = 0; b < engine::kBodyBoneCount; ++b) {
            const HumanBone bone = static_cast<HumanBone>(b);
            auto it = c.names.find(bone);
            // An absent bone must give an empty name, so filling a gap with a wrong guess fails
            // just like missing a real bone. In the rig without clavicles, for example,
            // "L_Shoulder" must not also appear as LeftShoulder.
            EXPECT_EQ(d.BoneName(bone), it == c.names.end() ? "" : it->second) << engine::HumanBoneName(bone);
        }
        EXPECT_TRUE(report.Usable()) << report.Text();
        // Leaving a decoy unmapped is not enough; the report must also name it as skipped. The
        // roots are not part of this check.
        for (const Row& extra : c.extras)
            EXPECT_NE(report.Text().find("skipped " + extra.name), std::string::npos) << extra.name << "\n"
                                                                                      << report.Text();
    }
}

// A segment that adds no length (a helper sitting on its parent) is passed by in the spine's count, so
// it neither takes the Spine nor pushes the chest bones up by one.
TEST(HumanoidMapping, ZeroLengthSegmentsArePassedBy) {
    // Shoulders and toes are left out, so the upper arms hang straight from "spine_03" and the
    // spine chain is the part under test.
    const std::map<HumanBone, std::string> names = {{B::Hips, "pelvis"},
                                                    {B::Spine, "spine_01"},
                                                    {B::Chest, "spine_02"},
                                                    {B::UpperChest, "spine_03"},
                                                    {B::Neck, "neck_01"},
                                                    {B::Head, "head"},
                                                    {B::LeftUpperArm, "upperarm_l"},
                                                    {B::LeftLowerArm, "lowerarm_l"},
                                                    {B::LeftHand, "hand_l"},
                                                    {B::RightUpperArm, "upperarm_r"},
                                                    {B::RightLowerArm, "lowerarm_r"},
                                                    {B::RightHand, "hand_r"},
                                                    {B::LeftUpperLeg, "thigh_l"},
                                                    {B::LeftLowerLeg, "calf_l"},
                                                    {B::LeftFoot, "foot_l"},
                                                    {B::RightUpperLeg, "thigh_r"},
                                                    {B::RightLowerLeg, "calf_r"},
                                                    {B::RightFoot, "foot_r"}};
    std::vector<Row> rows = Figure(names);
    // "spine_base" sits on the pelvis and carries the spine: named like a spine bone, placed first in the
    // chain.
    rows.insert(rows.begin() + 1, Row{"spine_base", "pelvis", {0, 0.95f, 0}});
    // Puts the helper between the pelvis and the spine, giving pelvis, spine_base, spine_01,
    // spine_02, spine_03. The helper is at height 0.95 like the pelvis, so its segment has length
    // 0, while the next one measures 1.04 - 0.95 = 0.09. Were it counted, spine_base would become
    // the Spine, spine_01 the Chest and spine_02 the UpperChest.
    for (Row& r : rows)
        if (r.name == "spine_01") r.parent = "spine_base";
    const engine::HumanDescription d = engine::MapHumanoid(Skeleton(rows));
    EXPECT_EQ(d.BoneName(B::Spine), "spine_01");
    EXPECT_EQ(d.BoneName(B::Chest), "spine_02");
    EXPECT_EQ(d.BoneName(B::UpperChest), "spine_03");
    EXPECT_EQ(d.BoneName(B::Hips), "pelvis");
}

// Which words a name is read as, whatever the convention: the side comes off, prefixes go.
TEST(HumanoidMapping, NamesAreReadAsSideAndWords) {
    using Side = engine::BoneNameGuess::Side;
    // The expected part is what remains once side and prefix are gone: lower-case words separated
    // by single spaces. The skipped flag states whether the guess must carry a reason for not
    // using the bone.
    struct Case {
        const char* name;
        Side side;
        const char* part;
        bool skipped;
    };
    // Words split at separators, at capitals and before digits, so "RightHandThumb2" gives "hand
    // thumb 2", whereas "upperarm" has no such break and stays one word. "DEF-" is dropped as a
    // prefix, but "ORG-" stays as the word "org" and gets the bone skipped. The plural in "Hips"
    // is kept, which lets it be told apart from the sided "L_Hip".
    const Case cases[] = {
        {"mixamorig:LeftUpLeg", Side::Left, "up leg", false},
        {"Bip01 R Forearm", Side::Right, "forearm", false},
        {"DEF-upper_arm.L", Side::Left, "upper arm", false},
        {"upperarm_twist_01_l", Side::Left, "upperarm twist 01", true},
        {"L_Hip", Side::Left, "hip", false},
        {"Hips", Side::Center, "hips", false},
        {"RightHandThumb2", Side::Right, "hand thumb 2", true},
        {"Armature|spine.003", Side::Center, "spine 003", false},
        {"ORG-thigh.R", Side::Right, "org thigh", true},
        {"HeadTop_End", Side::Center, "head top end", true},
        {"lShldr", Side::Left, "shldr", false},
    };
    for (const Case& c : cases) {
        const engine::BoneNameGuess g = engine::GuessBoneName(c.name);
        EXPECT_EQ(g.side, c.side) << c.name;
        EXPECT_EQ(g.part, c.part) << c.name;
        // Just the presence of a reason is compared; its wording is printed on failure and may
        // change freely.
        EXPECT_EQ(!g.skip.empty(), c.skipped) << c.name << ": " << g.skip;
    }
}

}  // namespace
