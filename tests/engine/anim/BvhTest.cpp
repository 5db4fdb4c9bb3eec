#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/BvhMotion.h"
#include "engine/anim/Character.h"
#include "engine/core/World.h"

namespace {

using engine::HumanBone;

glm::quat Turn(glm::vec3 axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }
// The file's axes have the figure's left at +x, ours at -x: a point mirrors in x.
glm::vec3 Mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }

constexpr const char* kTwoJoints = R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Chest
  {
    OFFSET 0 10 0
    CHANNELS 3 Yrotation Xrotation Zrotation
    End Site
    {
      OFFSET 0 5 0
    }
  }
}
MOTION
Frames: 2
Frame Time: 0.04
1 90 2  30 40 50  10 20 30
0 90 0  0 0 0  0 0 0
)";

// Rotation channels compose in the order the file lists them: applying the composed turn to a point
// equals turning it by the last channel first, the first channel last.
TEST(Bvh, RotationChannelsComposeInTheFileOrder) {
    const engine::BvhLoadResult loaded = engine::ParseBvh(kTwoJoints, "two.bvh");
    ASSERT_TRUE(loaded) << loaded.error;
    const engine::BvhMotion& m = *loaded.motion;
    ASSERT_EQ(m.joints.size(), 2u);
    EXPECT_EQ(m.channelCount, 9);
    EXPECT_FLOAT_EQ(m.frameTime, 0.04f);
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const glm::vec3 p(0.3f, -0.2f, 0.9f);
    struct Case {
        int joint;
        glm::vec3 (*turn)(glm::vec3);
    };
    // In the file's own axes: hips Rz(30) Rx(40) Ry(50), chest Ry(10) Rx(20) Rz(30).
    const glm::vec3 hips = Turn(Z, 30) * (Turn(X, 40) * (Turn(Y, 50) * Mirror(p)));
    const glm::vec3 chest = Turn(Y, 10) * (Turn(X, 20) * (Turn(Z, 30) * Mirror(p)));
    for (auto [joint, expected] : {std::pair{0, hips}, std::pair{1, chest}}) {
        const glm::vec3 got = m.LocalRotation(joint, 0) * p;
        EXPECT_LT(glm::distance(got, Mirror(expected)), 1e-5f) << "joint " << joint;
    }
    // The other order gives another turn, so the order matters here.
    const glm::vec3 reversed = Turn(Y, 50) * (Turn(X, 40) * (Turn(Z, 30) * Mirror(p)));
    EXPECT_GT(glm::distance(m.LocalRotation(0, 0) * p, Mirror(reversed)), 0.05f);
    // Positions: the root's channels are its place; a joint without them sits at its offset.
    EXPECT_EQ(m.LocalPosition(0, 0), glm::vec3(-1, 90, 2));
    EXPECT_EQ(m.LocalPosition(1, 1), glm::vec3(0, 10, 0));
    EXPECT_EQ(m.Skeleton()[1].position, glm::vec3(0, 10, 0));
}

TEST(Bvh, BadFilesNameTheLine) {
    const std::string good = kTwoJoints;
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "x.bvh:1: expected HIERARCHY"},
        {replace("Yrotation Xrotation Zrotation", "Yrotation Xrotation Wrotation"),
         "x.bvh:9: unknown channel \"Wrotation\" of Chest"},
        {replace("CHANNELS 3", "CHANNELS 9"), "x.bvh:9: CHANNELS needs a count of 0 to 6"},
        {replace("0 0 0  0 0 0\n", "0 0\n"), "x.bvh:21: frame values end early"},
        {replace("Frame Time: 0.04", "Frame Time: 0"), "x.bvh:18: expected Frame Time:"},
        {replace("  }\n}\nMOTION", "  }\nMOTION"), "x.bvh:15: the hierarchy is not closed"},
        {replace("OFFSET 0 10 0", "OFFSET 0 ten 0"), "x.bvh:8: OFFSET needs three numbers"},
    };
    for (const Case& c : cases) {
        const engine::BvhLoadResult r = engine::ParseBvh(c.text, "x.bvh");
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
}

// A motion in another naming convention, at another size: turning its left upper arm down by 60
// degrees turns the character's left upper arm the same way, and the hips travel in proportion.
TEST(Bvh, RetargetsByHumanoidBoneOntoACharacter) {
    // A small figure in centimetres: hips 90 high (the character's are 95 cm), facing +z, its left at +x.
    const std::string bvh = R"(HIERARCHY
ROOT pelvis
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT spine_01 { OFFSET 0 10 0 CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT spine_02 { OFFSET 0 12 0 CHANNELS 3 Zrotation Xrotation Yrotation
      JOINT neck_01 { OFFSET 0 14 0 CHANNELS 3 Zrotation Xrotation Yrotation
        JOINT head { OFFSET 0 10 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 18 0 } } }
      JOINT upperarm_l { OFFSET 17 10 0 CHANNELS 3 Zrotation Xrotation Yrotation
        JOINT lowerarm_l { OFFSET 26 0 0 CHANNELS 3 Zrotation Xrotation Yrotation
          JOINT hand_l { OFFSET 24 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 15 0 0 } } } }
      JOINT upperarm_r { OFFSET -17 10 0 CHANNELS 3 Zrotation Xrotation Yrotation
        JOINT lowerarm_r { OFFSET -26 0 0 CHANNELS 3 Zrotation Xrotation Yrotation
          JOINT hand_r { OFFSET -24 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET -15 0 0 } } } } } }
  JOINT thigh_l { OFFSET 10 -4 0 CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT calf_l { OFFSET 0 -40 0 CHANNELS 3 Zrotation Xrotation Yrotation
      JOINT foot_l { OFFSET 0 -40 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 -5 12 } } } }
  JOINT thigh_r { OFFSET -10 -4 0 CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT calf_r { OFFSET 0 -40 0 CHANNELS 3 Zrotation Xrotation Yrotation
      JOINT foot_r { OFFSET 0 -40 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 -5 12 } } } }
}
MOTION
Frames: 2
Frame Time: 0.5
0 90 0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 0 0
0 90 18 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0  -60 0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 0 0
)";
    const engine::BvhLoadResult motion = engine::ParseBvh(bvh, "arm.bvh");
    ASSERT_TRUE(motion) << motion.error;
    const engine::CharacterLoadResult character = engine::LoadCharacter("characters/humanoid.glb");
    ASSERT_TRUE(character) << character.error;
    engine::MappingReport report;
    const auto clip = engine::RetargetBvh(*motion.motion, *character.character, "Wave", &report);
    ASSERT_TRUE(report.Usable()) << report.Text();
    EXPECT_FLOAT_EQ(clip->Duration(), 0.5f);

    engine::World world;
    engine::Animator& rig = engine::InstantiateCharacter(world, *character.character, "Hero", nullptr,
                                                         engine::CharacterPose::TPose);
    engine::Transform* shoulder = rig.GetBoneTransform(HumanBone::LeftUpperArm);
    engine::Transform* hand = rig.GetBoneTransform(HumanBone::LeftHand);
    const glm::vec3 joint = shoulder->Position(), restHand = hand->Position();
    const glm::vec3 hipsRest = rig.GetBoneTransform(HumanBone::Hips)->Position();
    rig.ApplyPose(*clip, 0.5f);
    // Zrotation -60 in the file's axes, where the figure's left arm lies along +x: the arm turns down.
    // Mirrored into ours, the left arm along -x turns down by the same 60 degrees.
    // 18 cm forward on 90 cm hips is 19 cm on the character's 95 cm hips; the whole figure moves along.
    const glm::vec3 travel = rig.GetBoneTransform(HumanBone::Hips)->Position() - hipsRest;
    EXPECT_LT(glm::distance(travel, glm::vec3(0, 0, 0.19f)), 1e-3f);
    const glm::vec3 expected = joint + travel + Turn({0, 0, 1}, 60) * (restHand - joint);
    EXPECT_LT(glm::distance(hand->Position(), expected), 1e-3f);
    EXPECT_LT(hand->Position().y, restHand.y - 0.3f);
    EXPECT_LT(
        glm::distance(rig.GetBoneTransform(HumanBone::RightHand)->Position(),
                      rig.GetBoneTransform(HumanBone::RightUpperArm)->Position() + glm::vec3(0.52f, 0, 0)),
        1e-3f)
        << "the right arm stays in its T pose";
}

}  // namespace
