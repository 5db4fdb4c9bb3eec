#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "ragdoll/JointLimits.h"

namespace {

using dolljar::BoneTable;
using dolljar::RigLimitRecord;
using Positions = BoneTable<std::optional<glm::vec3>>;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what,
                float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A T pose with a straight vertical spine, the left arm along −x, the right along +x and both legs
// hanging straight down, the toes ahead of the feet.
Positions StraightTPose() {
    Positions p = dolljar::MakeBoneTable<std::optional<glm::vec3>>();
    const float spineY[6] = {1.55f, 1.45f, 1.3f, 1.2f, 1.1f, 1.0f};
    for (int j = 0; j < 6; ++j) p[0][j] = glm::vec3(0, spineY[j], 0);
    const float armX[4] = {0.7f, 0.45f, 0.15f, 0.05f};
    for (int j = 0; j < 4; ++j) {
        p[1][j] = glm::vec3(-armX[j], 1.4f, 0);
        p[2][j] = glm::vec3(armX[j], 1.4f, 0);
    }
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -0.1f : 0.1f;
        p[3 + side][0] = glm::vec3(x, 0.02f, 0.15f);
        p[3 + side][1] = glm::vec3(x, 0.08f, 0);
        p[3 + side][2] = glm::vec3(x, 0.5f, 0);
        p[3 + side][3] = glm::vec3(x, 0.95f, 0);
    }
    return p;
}

TEST(JointAxes, StraightTPoseGivesTheChainDirections) {
    const glm::vec3 up{0, 1, 0}, down{0, -1, 0}, forward{0, 0, 1}, back{0, 0, -1}, left{-1, 0, 0},
        right{1, 0, 0};
    struct Case {
        int layer, cell;
        glm::vec3 twist, swing;
    };
    const Case cases[] = {
        {0, 0, up, forward}, {0, 1, up, forward},    {0, 3, up, forward}, {0, 5, up, forward},
        {1, 0, left, up},    {1, 1, left, forward},  {1, 2, left, up},    {1, 3, left, up},
        {2, 0, right, down}, {2, 1, right, forward}, {2, 2, right, down}, {2, 3, right, down},
        {3, 0, forward, up}, {3, 1, down, forward},  {3, 2, down, back},  {3, 3, down, forward},
        {4, 2, down, back},  {4, 3, down, forward},
    };
    const Positions tpose = StraightTPose();
    for (const Case& c : cases) {
        const auto d = dolljar::TwistAndSwing(tpose, c.layer, c.cell);
        const std::string what = std::string(dolljar::BoneName(c.layer, c.cell));
        ExpectNear(d.twist, c.twist, what + " twist");
        ExpectNear(d.swing, c.swing, what + " swing");
    }
}

TEST(JointAxes, MissingAndCoincidentBones) {
    Positions noNeck = StraightTPose();
    noNeck[0][1].reset();
    ExpectNear(dolljar::TwistAndSwing(noNeck, 0, 0).twist, {0, 1, 0}, "head keeps up");
    // The UpperChest aims at the Head, past the missing Neck: still straight up.
    ExpectNear(dolljar::TwistAndSwing(noNeck, 0, 2).twist, {0, 1, 0}, "upper chest");

    Positions coincident = StraightTPose();
    coincident[1][2] = coincident[1][1];  // upper arm on top of the lower arm
    const auto d = dolljar::TwistAndSwing(coincident, 1, 2);
    ExpectNear(d.twist, glm::vec3(0.0f), "zero twist");
    ExpectNear(d.swing, glm::vec3(0.0f), "zero swing");
}

TEST(JointLimits, SideRulesMirrorEachChainsOwnRanges) {
    const glm::vec3 min{-10, -20, -30}, max{40, 50, 60};
    struct Case {
        int layer, cell;
        glm::vec3 limitMin, limitMax;
    };
    const Case cases[] = {
        {0, 2, {-40, -20, -30}, {10, 50, 60}},  // spine: twist mirrored
        {3, 3, {-40, -20, -30}, {10, 50, 60}},  // left leg: twist mirrored
        {4, 3, {-10, -50, -30}, {40, 20, 60}},  // right leg: first swing mirrored
        {1, 0, {-40, -20, -60}, {10, 50, 30}},  // left arm: twist and second swing
        {1, 1, {-40, -20, -30}, {10, 50, 60}},  // left lower arm: twist only
        {1, 2, {-40, -20, -60}, {10, 50, 30}},
        {2, 2, {-10, -20, -30}, {40, 50, 60}},  // right arm: as the rig says
    };
    for (const Case& c : cases) {
        glm::vec3 limitMin, limitMax;
        dolljar::ApplySideRule(c.layer, c.cell, min, max, limitMin, limitMax);
        const std::string what = std::string(dolljar::BoneName(c.layer, c.cell));
        ExpectNear(limitMin, c.limitMin, what + " min");
        ExpectNear(limitMax, c.limitMax, what + " max");
    }
}

TEST(JointLimits, DefaultsOnALowerArmThenSideRuleAndTransfer) {
    const dolljar::DefaultMuscleRange defaults = [](const std::string&, int freedom, float& min, float& max) {
        min = -10.0f - freedom;
        max = 20.0f + freedom;
    };
    RigLimitRecord record{"arm_lower.L", "LeftLowerArm", {1, 1, 1}, {2, 2, 2}, true};
    glm::vec3 min, max;
    dolljar::RecordLimits(record, defaults, min, max);
    ExpectNear(min, {-10, 0, -12}, "defaults min, no freedom 1");
    ExpectNear(max, {20, 0, 22}, "defaults max");

    BoneTable<glm::vec3> limitMin = dolljar::MakeBoneTable<glm::vec3>(), limitMax = limitMin;
    dolljar::ApplySideRule(1, 1, min, max, limitMin[1][1], limitMax[1][1]);
    ExpectNear(limitMin[1][1], {-20, 0, -12}, "only x mirrored in cell 1");
    ExpectNear(limitMax[1][1], {10, 0, 22}, "only x mirrored in cell 1");
    dolljar::TransferTwistToEnds(limitMin);
    dolljar::TransferTwistToEnds(limitMax);
    EXPECT_FLOAT_EQ(limitMin[1][0].x, -20.0f);
    EXPECT_FLOAT_EQ(limitMax[1][0].x, 10.0f);
    EXPECT_FLOAT_EQ(limitMin[1][1].x, 0.0f);
    EXPECT_FLOAT_EQ(limitMax[1][1].z, 22.0f);

    // Explicit limits are used as they stand.
    RigLimitRecord explicitLimits{"leg_upper.R", "RightUpperLeg", {-1, -2, -3}, {4, 5, 6}, false};
    dolljar::RecordLimits(explicitLimits, defaults, min, max);
    ExpectNear(min, {-1, -2, -3}, "explicit min");
}

TEST(JointLimits, TransferMovesLowerLimbTwistToHandAndFootEvenWhenZero) {
    BoneTable<glm::vec3> t = dolljar::MakeBoneTable<glm::vec3>();
    for (int layer = 0; layer < dolljar::kBoneLayers; ++layer)
        for (int cell = 0; cell < dolljar::kLayerCells[layer]; ++cell)
            t[layer][cell] = glm::vec3(10 * layer + cell + 1);
    t[4][2] = glm::vec3(0.0f);  // not computed: its zero moves too
    dolljar::TransferTwistToEnds(t);
    EXPECT_FLOAT_EQ(t[1][0].x, 12);
    EXPECT_FLOAT_EQ(t[1][1].x, 0);
    EXPECT_FLOAT_EQ(t[2][0].x, 22);
    EXPECT_FLOAT_EQ(t[3][1].x, 33);
    EXPECT_FLOAT_EQ(t[3][2].x, 0);
    EXPECT_FLOAT_EQ(t[4][1].x, 0);
    EXPECT_FLOAT_EQ(t[1][0].y, 11);  // swings stay
    EXPECT_FLOAT_EQ(t[0][0].x, 1);   // the spine is untouched
}

// The live rig's description may be ordered differently from the T-pose template's, or be shorter:
// a bone must get its own limits, never its neighbour's, and nothing is read past the end.
TEST(JointLimits, LiveRecordIsMatchedByName) {
    const std::vector<RigLimitRecord> templateRig = {
        {"hips", "Hips", {}, {}, false}, {"spine", "Spine", {}, {}, false}, {"head", "Head", {}, {}, false}};
    const std::vector<RigLimitRecord> live = {{"spine", "Spine", {-5, 0, 0}, {5, 0, 0}, false},
                                              {"hips", "Hips", {}, {}, false}};
    struct Case {
        const char* bone;
        const char* expected;  // skeleton name of the record used, or null
    };
    const Case cases[] = {{"hips", "hips"}, {"spine", "spine"}, {"head", nullptr}};
    for (const Case& c : cases) {
        const auto k = dolljar::FindRecord(templateRig, c.bone);
        ASSERT_TRUE(k) << c.bone;
        const RigLimitRecord* record = dolljar::LiveRecord(live, *k, c.bone);
        if (!c.expected) {
            EXPECT_EQ(record, nullptr) << c.bone;
        } else {
            ASSERT_NE(record, nullptr) << c.bone;
            EXPECT_EQ(record->skeletonBone, c.expected);
        }
    }
    EXPECT_FALSE(dolljar::FindRecord(templateRig, "tail"));
}

glm::vec3 Turned(const glm::quat& q, const glm::vec3& v) { return q * v; }

TEST(JointFrame, RestRotationTurnsBackByTheMiddleOfEachSwingRange) {
    const glm::vec3 axis{1, 0, 0}, swing{0, 1, 0};
    // Identity pose and symmetric ranges: no turn at all.
    const glm::quat still =
        dolljar::JointRestRotation(glm::quat(1, 0, 0, 0), axis, swing, {-30, -40, -50}, {30, 40, 50});
    ExpectNear(Turned(still, {1, 0, 0}), {1, 0, 0}, "identity x");
    ExpectNear(Turned(still, {0, 1, 0}), {0, 1, 0}, "identity y");

    // Middles 20 and 20: −20° about y, then −20° about the turned z (worked by hand).
    const glm::quat both =
        dolljar::JointRestRotation(glm::quat(1, 0, 0, 0), axis, swing, {0, -10, 0}, {0, 50, 40});
    ExpectNear(Turned(both, {0, 0, 1}), {-0.34202f, 0, 0.93969f}, "z");
    ExpectNear(Turned(both, {0, 1, 0}), {0.32139f, 0.93969f, 0.11698f}, "y");

    // The swing axis is taken in the muscle pose's frame: after 90° about x, −30° about y is applied
    // before it, so x goes to (cos 30, −sin 30, 0).
    const glm::quat pose = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    const glm::quat turned = dolljar::JointRestRotation(pose, axis, swing, {0, 0, 0}, {0, 60, 0});
    ExpectNear(Turned(turned, {1, 0, 0}), {0.86603f, -0.5f, 0}, "x in a turned pose");

    // Zero axes (a bone without a record) leave the pose as it is.
    const glm::quat none =
        dolljar::JointRestRotation(pose, glm::vec3(0), glm::vec3(0), {0, 0, 0}, {0, 60, 60});
    ExpectNear(Turned(none, {0, 1, 0}), Turned(pose, {0, 1, 0}), "zero axes");
}

}  // namespace
