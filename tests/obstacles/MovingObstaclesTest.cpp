#include <gtest/gtest.h>

#include <cmath>

#include "ObstacleRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "obstacles/Fan.h"
#include "obstacles/Mill.h"
#include "obstacles/PinballPetal.h"
#include "obstacles/Saw.h"

namespace {

using namespace obstaclerig;
using Kind = ObstacleDescription::Kind;

// Signed angle in degrees of the turn from `from` to `to` about `axis` (both unit quaternions).
float TurnAbout(const glm::quat& from, const glm::quat& to, const glm::vec3& axis) {
    const glm::quat d = glm::inverse(from) * to;
    const float angle = glm::degrees(2.0f * std::atan2(glm::dot(glm::vec3(d.x, d.y, d.z), axis), d.w));
    return angle > 180.0f ? angle - 360.0f : (angle < -180.0f ? angle + 360.0f : angle);
}

TEST(TurningObstacles, TurnAtTheirRateAboutTheirOwnAxis) {
    struct Case {
        const char* what;
        Kind kind;
        float speed;
        float tilt;      // the obstacle's own z angle: the turn is about its local axis
        float expected;  // degrees after one second of frames
    };
    const Case cases[] = {
        {"mill 90", Kind::Mill, 90.0f, 0.0f, -90.0f},
        {"mill -45, tilted", Kind::Mill, -45.0f, 30.0f, 45.0f},
        {"saw 90", Kind::Saw, 90.0f, 0.0f, -90.0f},
        {"fan 90", Kind::Fan, 90.0f, 0.0f, 90.0f},
        {"fan 120 blowing sideways", Kind::Fan, 120.0f, -90.0f, 120.0f},
    };
    for (const Case& c : cases) {
        ObstacleRig rig({.gravity = false});
        ObstacleDescription d = Describe(c.kind, {0.0f, 5.0f}, 1.5f);
        d.speed = c.speed;
        d.angle = c.tilt;
        engine::SceneObject& object = rig.Build(d);
        engine::Transform* turning = &object.transform();
        glm::vec3 axis(0.0f, 0.0f, 1.0f);
        if (c.kind == Kind::Fan) {
            turning = &object.GetComponent<Fan>()->_activePart->transform();
            axis = glm::vec3(0.0f, 1.0f, 0.0f);
        }
        const glm::quat before = turning->LocalRotation();
        rig.Seconds(0.5f);  // the turn stays within ±180°, so its sign is plain
        const float half = TurnAbout(before, turning->LocalRotation(), axis);
        EXPECT_NEAR(half, c.expected * 0.5f, 0.01f) << c.what;
        rig.Seconds(0.5f);
        const glm::quat mid = turning->LocalRotation();
        EXPECT_NEAR(TurnAbout(before, mid, axis), c.expected, 0.01f) << c.what;
    }
}

// Moving obstacles carry and throw for real only if the physics sees them move and wakes what they hold.
TEST(TurningObstacles, AMillCarriesAndWakesWhatRestsOnIt) {
    ObstacleRig rig;
    ObstacleDescription d = Describe(Kind::Mill, {0.0f, 3.0f}, 4.0f);
    d.size.y = 0.4f;
    d.arms = 1;
    d.speed = 0.0f;
    engine::SceneObject& object = rig.Build(d);
    Mill* mill = object.GetComponent<Mill>();
    engine::SceneObject& box = rig.world.CreateObject("Crate");
    box.transform().SetPosition({1.2f, 3.5f, 0.0f});
    box.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.5f));
    auto& body = box.AddComponent<engine::Rigidbody>();
    rig.Seconds(4.0f);
    ASSERT_TRUE(body.IsSleeping()) << "a crate resting on a still arm falls asleep";
    const float restY = body.Position().y;
    mill->_rotationSpeed = -30.0f;  // counter-clockwise: the arm's right half lifts
    rig.Seconds(0.5f);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_GT(body.Position().y, restY + 0.1f) << "the rising arm lifts the crate";
}

TEST(Petal, SwingsOutAndBackThenWaitsForItsCooldown) {
    ObstacleRig rig({.gravity = false});
    ObstacleDescription d = Describe(Kind::Petal, {-3.0f, 4.0f}, 1.8f);
    d.angle = -20.0f;
    d.hitAngle = -30.0f;
    d.hitSpeed = 0.2f;
    d.hitCooldown = 0.5f;
    engine::SceneObject& object = rig.Build(d);
    auto* petal = object.GetComponent<PinballPetal>();
    Doll& doll = rig.MakeDoll(1, {0.0f, 8.0f, 0.0f});
    DollPart& part = PartOf(doll, PartType::Body);

    // Touched on every step for 3 s: a swing every 0.7 s (out 0.2 s, then the cooldown of 0.5 s
    // counted from the start of the way back), plus at most the frame a tween waits to start.
    std::vector<int> swingStarts;
    float highest = -1e9f, lowest = 1e9f;
    for (int step = 0; step < 150; ++step) {
        const bool ready = petal->_canHit;
        Report(*petal, part, engine::ContactDispatch::Kind::ContactStays);
        if (ready && !petal->_canHit) swingStarts.push_back(step);
        rig.Frame();
        float z = object.transform().EulerAngles().z;
        if (z > 180.0f) z -= 360.0f;
        highest = std::max(highest, z);
        lowest = std::min(lowest, z);
    }
    ASSERT_EQ(swingStarts.size(), 5u);
    EXPECT_EQ(swingStarts.front(), 0);
    for (size_t i = 1; i < swingStarts.size(); ++i) {
        EXPECT_GE(swingStarts[i] - swingStarts[i - 1], 35);
        EXPECT_LE(swingStarts[i] - swingStarts[i - 1], 36);
    }
    EXPECT_NEAR(highest, 30.0f, 0.5f) << "out to −hitAngle";
    EXPECT_NEAR(lowest, -20.0f, 0.5f) << "back to its rest pose, never past it";
}

// With a cooldown shorter than a swing the petal is ready again while still on its way back. Every
// swing still goes from the rest pose to the swung pose and back, with one tween at a time.
TEST(Petal, AShortCooldownNeverDriftsItsRestPose) {
    ObstacleRig rig({.gravity = false});
    ObstacleDescription d = Describe(Kind::Petal, {-3.0f, 4.0f}, 1.8f);
    d.angle = -20.0f;
    d.hitAngle = -40.0f;
    d.hitSpeed = 0.3f;
    d.hitCooldown = 0.1f;
    engine::SceneObject& object = rig.Build(d);
    auto* petal = object.GetComponent<PinballPetal>();
    DollPart& part = PartOf(rig.MakeDoll(1, {0.0f, 8.0f, 0.0f}), PartType::Body);
    for (int step = 0; step < 200; ++step) {
        Report(*petal, part, engine::ContactDispatch::Kind::ContactStays);
        rig.Frame();
        float z = object.transform().EulerAngles().z;
        if (z > 180.0f) z -= 360.0f;
        ASSERT_GE(z, -20.5f) << "step " << step << ": swung past its rest pose";
        ASSERT_LE(z, 40.5f) << "step " << step << ": swung past its swung pose";
    }
    EXPECT_NEAR(petal->RestAngles().z, 340.0f, 0.01f);
    rig.Seconds(1.0f);  // no more contacts: it settles where it started
    EXPECT_NEAR(object.transform().EulerAngles().z, 340.0f, 0.05f);
}

TEST(Petal, ItsSwingThrowsADollLyingOnIt) {
    ObstacleRig rig;
    ObstacleDescription d = Describe(Kind::Petal, {-4.2f, 3.0f}, 2.6f);
    d.angle = -10.0f;
    d.hitAngle = -45.0f;
    d.hitSpeed = 0.12f;
    d.hitCooldown = 5.0f;
    rig.Build(d);
    Doll& doll = rig.DroppedDoll(1, {-2.6f, 4.8f, 0.0f});
    doll.ActivatePhysics();
    float fastestUp = 0.0f;
    for (int i = 0; i < 60; ++i) {
        rig.Frame();
        if (engine::Rigidbody* hips = doll.GetBaseRigidbody())
            fastestUp = std::max(fastestUp, hips->Velocity().y);
    }
    EXPECT_GT(fastestUp, 2.0f) << "the doll is flung up, not just nudged";
}

// A petal flings as high whatever the frame rate: its swing turns it a step's worth in every physics
// step, not a whole frame's worth in the first step of a slow frame (at 20 frames per second a gentle
// level petal threw dolls into the limit zone).
TEST(Petal, FlingsAsHighAtEveryFrameRate) {
    auto highest = [](float fps) {
        ObstacleRig rig;
        ObstacleDescription d = Describe(Kind::Petal, {-4.2f, 3.0f}, 2.6f);
        d.angle = -10.0f;
        d.hitAngle = -38.0f;  // a level's gentle swing
        d.hitSpeed = 0.25f;
        d.hitCooldown = 5.0f;
        rig.Build(d);
        Doll& doll = rig.DroppedDoll(1, {-2.6f, 4.8f, 0.0f});
        doll.ActivatePhysics();
        return rig.HighestHips(doll, fps, 2.5);
    };
    const float reference = highest(1.0f / engine::World::kFixedStep);  // one physics step a frame
    for (float fps : {2.0f, 10.0f, 20.0f, 30.0f, 60.0f, 144.0f})
        EXPECT_NEAR(highest(fps), reference, 0.1f * reference) << fps << " frames per second";
}

}  // namespace
