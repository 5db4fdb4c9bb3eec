/*
 * Checks the default muscle ranges from two directions. One test walks the muscle numbers and asks
 * for each one's limits, bone and freedom. The other starts from selected bones and asks for their
 * muscle numbers and limit vectors. Together they hold the flat muscle table and the per-bone view
 * to the same answers.
 */
#include <gtest/gtest.h>

#include "engine/anim/MuscleRanges.h"

namespace {

using engine::HumanBone;

TEST(MuscleRanges, EveryMuscleHasAnOrderedRangeAndOneIndex) {
    for (int m = 0; m < engine::kMuscleCount; ++m) {
        SCOPED_TRACE(std::string(engine::MuscleName(m)));
        EXPECT_LE(engine::DefaultMuscleMin(m), engine::DefaultMuscleMax(m));
        EXPECT_LT(engine::DefaultMuscleMin(m), engine::DefaultMuscleMax(m)) << "a muscle that cannot move";
        EXPECT_GE(engine::DefaultMuscleMin(m), -180.0f);
        EXPECT_LE(engine::DefaultMuscleMax(m), 180.0f);
        // The round trip also proves uniqueness: two muscles sharing one bone and freedom would
        // get the same index back, and one of them would fail here.
        EXPECT_EQ(engine::MuscleIndex(engine::MuscleBone(m), engine::MuscleDof(m)), m);
    }
}

// Which freedoms each bone has, and that the table's two sides agree.
TEST(MuscleRanges, FreedomsFollowTheJointKinds) {
    struct Case {
        HumanBone bone;
        bool x, y, z;
    };
    const Case cases[] = {
        {HumanBone::Hips, false, false, false},        {HumanBone::Spine, true, true, true},
        {HumanBone::Head, true, true, true},           {HumanBone::LeftShoulder, false, true, true},
        {HumanBone::RightUpperArm, true, true, true},  {HumanBone::LeftLowerArm, true, false, true},
        {HumanBone::RightHand, false, true, true},     {HumanBone::LeftUpperLeg, true, true, true},
        {HumanBone::RightLowerLeg, true, false, true}, {HumanBone::LeftFoot, false, true, true},
        {HumanBone::RightToes, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::HumanBoneName(c.bone)));
        // Indexed by freedom number, so 0, 1 and 2 stand for x, y and z, in step with the
        // components of the limit vectors.
        const bool has[3] = {c.x, c.y, c.z};
        const glm::vec3 lo = engine::DefaultLimitMin(c.bone), hi = engine::DefaultLimitMax(c.bone);
        for (int dof = 0; dof < 3; ++dof) {
            EXPECT_EQ(engine::MuscleIndex(c.bone, dof) >= 0, has[dof]) << "freedom " << dof;
            if (has[dof]) {
                EXPECT_LT(lo[dof], hi[dof]);
            } else {
                EXPECT_EQ(lo[dof], 0.0f);
                EXPECT_EQ(hi[dof], 0.0f);
            }
        }
    }
    // The limits of a left and right pair are equal as they stand, with no sign flipped for the
    // mirrored side.
    for (auto [left, right] : {std::pair{HumanBone::LeftUpperArm, HumanBone::RightUpperArm},
                               std::pair{HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg},
                               std::pair{HumanBone::LeftToes, HumanBone::RightToes}}) {
        EXPECT_EQ(engine::DefaultLimitMin(left), engine::DefaultLimitMin(right));
        EXPECT_EQ(engine::DefaultLimitMax(left), engine::DefaultLimitMax(right));
    }
    // Valid freedoms are 0 to 2 and valid muscles 0 to kMuscleCount - 1, so these are the nearest
    // values outside. They must give -1 or a zero limit.
    EXPECT_EQ(engine::MuscleIndex(HumanBone::Spine, 3), -1);
    EXPECT_EQ(engine::DefaultMuscleMin(-1), 0.0f);
    EXPECT_EQ(engine::DefaultMuscleMax(engine::kMuscleCount), 0.0f);
}

}  // namespace
