#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/SpringJoint.h"

namespace physics_test {
namespace {

using engine::Rigidbody;
using engine::SceneObject;
using engine::World;

constexpr float kRadToDeg = 57.2957795f;

class Joints : public PhysicsTest {
protected:
    // The drag controller's set-up: a kinematic anchor carrying the spring, a ball hanging from it.
    engine::SpringJoint& Hang(Rigidbody& ball, const glm::vec3& anchorAt, float spring, float damper,
                              float minDistance, float maxDistance) {
        SceneObject& dragger = Object("dragger", anchorAt);
        dragger.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& joint = dragger.AddComponent<engine::SpringJoint>();
        joint.SetSpring(spring);
        joint.SetDamper(damper);
        joint.SetMinDistance(minDistance);
        joint.SetMaxDistance(maxDistance);
        // Automatic connected anchor: measured from where the ball is when it is connected.
        ball.transform().SetPosition(anchorAt);
        joint.SetConnectedBody(&ball);
        return joint;
    }
};

// Once settled under gravity, the spring stretches past the maximum by m·g / k; without gravity a
// spring with equal minimum and maximum holds its body at that distance from wherever it starts.
TEST_F(Joints, SpringKeepsItsBodyBetweenMinimumAndMaximumDistance) {
    struct Case {
        float spring, minDistance, maxDistance, mass;
        bool gravity;
        glm::vec3 startOffset;  // from the anchor, after connecting
        float expected;         // settled distance
    };
    const Case cases[] = {
        {50.0f, 0.0f, 0.2f, 1.0f, true, glm::vec3(0.0f), 0.2f + 9.81f / 50.0f},
        {500.0f, 0.0f, 0.2f, 2.0f, true, glm::vec3(0.0f), 0.2f + 2.0f * 9.81f / 500.0f},
        {200.0f, 0.5f, 0.5f, 1.0f, false, glm::vec3(0.1f, 0, 0), 0.5f},  // pushed out to the minimum
        {200.0f, 0.5f, 0.5f, 1.0f, false, glm::vec3(0, 0, 2.0f), 0.5f},  // pulled in to the maximum
    };
    for (const Case& c : cases) {
        World w;
        engine::PhysicsWorld::Of(w).SetGravity(c.gravity ? glm::vec3(0, -9.81f, 0) : glm::vec3(0.0f));
        SceneObject& ballObject = w.CreateObject("ball");
        ballObject.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        auto& ball = ballObject.AddComponent<Rigidbody>();
        ball.SetMass(c.mass);
        SceneObject& dragger = w.CreateObject("dragger");
        dragger.transform().SetPosition(glm::vec3(0, 5, 0));
        dragger.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& joint = dragger.AddComponent<engine::SpringJoint>();
        joint.SetSpring(c.spring);
        joint.SetDamper(2.0f);
        joint.SetMinDistance(c.minDistance);
        joint.SetMaxDistance(c.maxDistance);
        ballObject.transform().SetPosition(glm::vec3(0, 5, 0));
        joint.SetConnectedBody(&ball);
        ballObject.transform().SetPosition(glm::vec3(0, 5, 0) + c.startOffset);
        for (int i = 0; i < 400; ++i) w.Tick(World::kFixedStep);
        EXPECT_NEAR(glm::length(ball.Position() - glm::vec3(0, 5, 0)), c.expected, 0.02f)
            << "spring " << c.spring << " min " << c.minDistance << " max " << c.maxDistance;
    }
}

TEST_F(Joints, BodyOnAKinematicAnchorHangsAndFollowsItsMoves) {
    Rigidbody& ball = DynamicSphere("doll", glm::vec3(0.0f), 0.1f);
    auto& joint = Hang(ball, glm::vec3(0, 5, 0), 50.0f, 5.0f, 0.0f, 0.2f);
    SceneObject& dragger = joint.sceneObject();
    Steps(100);
    EXPECT_NEAR(ball.Position().x, 0.0f, 1e-3f);
    EXPECT_LT(ball.Position().y, 5.0f);
    for (int i = 1; i <= 50; ++i) {  // the player drags 2 m to the right over a second
        dragger.transform().SetPosition(glm::vec3(i * 0.04f, 5, 0));
        Steps(1);
    }
    bool swung = false;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        swung |= ball.Position().x < 2.0f - 0.05f;
    }
    EXPECT_TRUE(swung);                          // it lagged behind and swung
    EXPECT_NEAR(ball.Position().x, 2.0f, 0.2f);  // slack within the maximum distance
}

TEST_F(Joints, ConnectedBodyCanChangeOrBeCleared) {
    Rigidbody& first = DynamicSphere("first", glm::vec3(0.0f), 0.1f);
    Rigidbody& second = DynamicSphere("second", glm::vec3(3, 5, 0), 0.1f);
    auto& joint = Hang(first, glm::vec3(0, 5, 0), 100.0f, 5.0f, 0.0f, 0.1f);
    Steps(50);
    EXPECT_GT(first.Position().y, 4.0f);
    second.transform().SetPosition(glm::vec3(0, 5, 0));  // the next doll, brought to the spawn point
    joint.SetConnectedBody(&second);                     // the one before falls
    Steps(50);
    EXPECT_LT(first.Position().y, 2.0f);
    EXPECT_GT(second.Position().y, 4.0f);
    joint.SetConnectedBody(nullptr);
    Steps(50);
    EXPECT_LT(second.Position().y, 2.0f);
}

// A stiff, heavily damped spring on a light ball (k·dt²/m = 2, c·dt/m = 10: far past what a plain
// explicit spring survives), tied at its centre and half a metre off it: held, not flung away.
TEST_F(Joints, SpringStaysStableWithStiffSettings) {
    for (float lever : {0.0f, 0.5f}) {
        World w;
        SceneObject& ballObject = w.CreateObject("ball");
        ballObject.transform().SetPosition(glm::vec3(lever, 4.5f, 0));
        ballObject.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        auto& ball = ballObject.AddComponent<Rigidbody>();
        ball.SetMass(0.2f);
        SceneObject& dragger = w.CreateObject("dragger");
        dragger.transform().SetPosition(glm::vec3(0, 5, 0));
        dragger.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& joint = dragger.AddComponent<engine::SpringJoint>();
        joint.SetSpring(1000.0f);
        joint.SetDamper(100.0f);
        joint.SetMaxDistance(0.1f);
        joint.SetAutoConfigureConnectedAnchor(false);
        joint.SetConnectedAnchor(glm::vec3(-lever, 0, 0));  // on the ball, `lever` metres off its centre
        joint.SetConnectedBody(&ball);
        float fastest = 0.0f;
        for (int i = 0; i < 300; ++i) {
            w.Tick(World::kFixedStep);
            fastest = std::max(fastest, glm::length(ball.Velocity()));
        }
        EXPECT_LT(fastest, 10.0f) << "lever " << lever;
        const glm::vec3 anchorOnBall = ball.Position() + ball.Rotation() * glm::vec3(-lever, 0, 0);
        EXPECT_LT(glm::length(anchorOnBall - glm::vec3(0, 5, 0)), 0.15f) << "lever " << lever;
    }
}

// The child's turn from its rest pose read as twist, swing 1, swing 2 in degrees: the turn is swing 2
// about z after swing 1 about y after twist about x (Tait–Bryan z-y-x), x being the joint axis.
glm::vec3 TwistSwing(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(q);  // m[column][row]
    const float swing1 = std::asin(std::clamp(-m[0][2], -1.0f, 1.0f));
    const float twist = std::atan2(m[1][2], m[2][2]);
    const float swing2 = std::atan2(m[0][1], m[0][0]);
    return glm::vec3(twist, swing1, swing2) * kRadToDeg;
}

TEST_F(Joints, CharacterJointKeepsItsChildWithinTwistAndSwingLimitsUnderLoad) {
    const float lowTwist = -10.0f, highTwist = 60.0f, swing1 = 30.0f, swing2 = 20.0f;
    struct Case {
        glm::vec3 torque;  // newton-metres in the child's own frame, held for three seconds
        int loaded;        // 0 twist, 1 swing 1, 2 swing 2
        float bound;       // the limit it must come to rest at
    };
    const Case cases[] = {
        {glm::vec3(20, 0, 0), 0, highTwist},   {glm::vec3(-20, 0, 0), 0, lowTwist},
        {glm::vec3(0, 20, 0), 1, swing1},      {glm::vec3(0, -20, 0), 1, -swing1},
        {glm::vec3(0, 0, 20), 2, swing2},      {glm::vec3(0, 0, -20), 2, -swing2},
        {glm::vec3(20, 20, 20), 0, highTwist},
    };
    // The rest pose is taken when the body is connected: here the child starts turned 30° about x.
    const glm::quat rest = glm::angleAxis(30.0f / kRadToDeg, glm::vec3(1, 0, 0));
    for (const Case& c : cases) {
        World w;
        engine::PhysicsWorld::Of(w).SetGravity(glm::vec3(0.0f));
        SceneObject& parent = w.CreateObject("upperArm");
        parent.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.5f));
        auto& parentBody = parent.AddComponent<Rigidbody>();
        parentBody.SetIsKinematic(true);
        SceneObject& child = w.CreateObject("forearm");
        child.transform().SetPositionAndRotation(glm::vec3(1, 0, 0), rest);
        child.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.5f, 0.2f, 0.2f));
        auto& childBody = child.AddComponent<Rigidbody>();
        auto& joint = child.AddComponent<engine::CharacterJoint>();
        joint.SetAnchor(glm::vec3(-0.5f, 0, 0));
        joint.SetAxis(glm::vec3(1, 0, 0));
        joint.SetSwingAxis(glm::vec3(0, 1, 0));
        joint.SetLowTwistLimit({lowTwist, 0.1f, 0.0f});
        joint.SetHighTwistLimit({highTwist, 0.1f, 0.0f});
        joint.SetSwing1Limit({swing1, 0.1f, 0.0f});
        joint.SetSwing2Limit({swing2, 0.1f, 0.0f});
        joint.SetConnectedBody(&parentBody);
        const auto label = [&c] {
            return ::testing::Message() << "torque " << c.torque.x << "," << c.torque.y << "," << c.torque.z;
        };
        glm::vec3 angles(0.0f);
        for (int i = 0; i < 150; ++i) {
            childBody.AddTorque(childBody.Rotation() * c.torque);
            w.Tick(World::kFixedStep);
            if (i < 25) continue;  // the first swing onto the stop may overshoot briefly
            angles = TwistSwing(glm::inverse(rest) * childBody.Rotation());
            ASSERT_GE(angles.x, lowTwist - 2.0f) << label();
            ASSERT_LE(angles.x, highTwist + 2.0f) << label();
            ASSERT_LE(std::abs(angles.y), swing1 + 2.0f) << label();
            ASSERT_LE(std::abs(angles.z), swing2 + 2.0f) << label();
        }
        EXPECT_NEAR(angles[c.loaded], c.bound, 2.0f) << label();  // pushed all the way to the stop
        // The anchors stay together.
        const glm::vec3 childAnchor = childBody.Position() + childBody.Rotation() * glm::vec3(-0.5f, 0, 0);
        EXPECT_LT(glm::length(childAnchor - glm::vec3(0.5f, 0, 0)), 0.02f) << label();
    }
}

// A collider added to a jointed body moves its centre of mass; the joint still holds at its anchor.
TEST_F(Joints, CharacterJointHoldsItsAnchorWhenTheBodyChangesShape) {
    SceneObject& parent = Object("chest", glm::vec3(0, 5, 0));
    Box(parent, glm::vec3(0.4f));
    auto& parentBody = parent.AddComponent<Rigidbody>();
    parentBody.SetIsKinematic(true);
    SceneObject& child = Object("arm", glm::vec3(0.5f, 5, 0));
    Box(child, glm::vec3(0.4f, 0.1f, 0.1f));
    auto& childBody = child.AddComponent<Rigidbody>();
    auto& joint = child.AddComponent<engine::CharacterJoint>();
    joint.SetAnchor(glm::vec3(-0.25f, 0, 0));
    joint.SetConnectedBody(&parentBody);
    Steps(30);
    SceneObject& hand =
        Object("hand", child.transform().TransformPoint(glm::vec3(0.4f, 0, 0)), &child.transform());
    Box(hand, glm::vec3(0.15f));
    Steps(60);
    const glm::vec3 anchor = childBody.Position() + childBody.Rotation() * glm::vec3(-0.25f, 0, 0);
    EXPECT_LT(glm::length(anchor - glm::vec3(0.25f, 5, 0)), 0.02f);
}

TEST_F(Joints, JointWithoutABodyWarnsOnceAndHoldsNothing) {
    engine::LogCapture capture;
    SceneObject& o = Object("loose", glm::vec3(0.0f));
    o.AddComponent<engine::CharacterJoint>();
    Steps(3);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.Contains("'loose'"));
}

}  // namespace
}  // namespace physics_test
