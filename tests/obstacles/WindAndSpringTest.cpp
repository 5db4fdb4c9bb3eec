#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ObstacleRig.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "obstacles/Spring.h"
#include "obstacles/SpringCollider.h"
#include "obstacles/WindZone.h"

namespace {

using namespace obstaclerig;
using Kind = ObstacleDescription::Kind;

// A ball of 1 kg that drifts sideways, without gravity.
engine::Rigidbody& Ball(Rig& rig, glm::vec3 at, glm::vec3 velocity) {
    engine::SceneObject& ball = rig.world.CreateObject("Ball");
    ball.transform().SetPosition(at);
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    auto& body = ball.AddComponent<engine::Rigidbody>();
    body.SetVelocity(velocity);
    return body;
}

// The fan blows up along its zone: 100 N for one 0.02 s step on 1 kg is 2 m/s, given once per entry.
TEST(Wind, PushesEachBodyOnceOnEveryEntry) {
    ObstacleRig rig({.gravity = false});
    ObstacleDescription d = Describe(Kind::Fan, {0.0f, 1.0f}, 2.0f);
    d.windForce = 100.0f;
    d.reach = 4.0f;
    d.speed = 0.0f;
    rig.Build(d);
    engine::Rigidbody& ball = Ball(rig, {-2.5f, 3.0f, 0.0f}, {3.0f, 0.0f, 0.0f});  // crosses the zone
    rig.Seconds(0.6f);                                                             // well inside by now
    EXPECT_NEAR(ball.Velocity().y, 2.0f, 0.05f) << "one push on entry";
    const float upAfterFirst = ball.Velocity().y;
    rig.Seconds(0.3f);
    EXPECT_NEAR(ball.Velocity().y, upAfterFirst, 1e-3f) << "nothing more while inside";

    // Out of the zone and back in: a second push.
    ball.transform().SetPosition({-2.5f, 3.0f, 0.0f});
    ball.SetVelocity({3.0f, 0.0f, 0.0f});
    rig.Seconds(0.6f);
    EXPECT_NEAR(ball.Velocity().y, 2.0f, 0.05f);

    // A body resting inside gets nothing after its first push.
    ball.SetVelocity(glm::vec3(0.0f));
    rig.Seconds(1.0f);
    EXPECT_NEAR(glm::length(ball.Velocity()), 0.0f, 1e-3f);
}

TEST(Wind, BlowsAlongTheFansDirectionAndIgnoresBodilessColliders) {
    ObstacleRig rig({.gravity = false});
    ObstacleDescription d = Describe(Kind::Fan, {-4.0f, 4.0f}, 2.0f);
    d.angle = -90.0f;  // on the left wall, blowing right
    d.windForce = 100.0f;
    d.reach = 4.0f;
    rig.Build(d);
    engine::SceneObject& ghost = rig.world.CreateObject("StaticBall");  // no body: ignored, no fault
    ghost.transform().SetPosition({-2.0f, 4.0f, 0.0f});
    ghost.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    engine::Rigidbody& ball = Ball(rig, {-2.0f, 6.5f, 0.0f}, {0.0f, -3.0f, 0.0f});
    rig.Seconds(1.0f);
    EXPECT_NEAR(ball.Velocity().x, 2.0f, 0.05f);
    EXPECT_EQ(ghost.transform().Position(), glm::vec3(-2.0f, 4.0f, 0.0f));
}

struct SpringParts {
    Spring* spring = nullptr;
    engine::Transform* coil = nullptr;
    SpringCollider* surface = nullptr;
};

SpringParts BuildSpring(ObstacleRig& rig, bool constant = false, float restScale = 1.0f) {
    ObstacleDescription d = Describe(Kind::Spring, {0.0f, 0.1f}, 1.6f);
    d.size.y = 0.8f;
    d.constant = constant;
    engine::SceneObject& object = rig.Build(d);
    SpringParts parts;
    parts.spring = object.GetComponent<Spring>();
    parts.coil = &parts.spring->_activeSpring->transform();
    parts.surface = parts.spring->_springCollider.Get();
    parts.coil->SetLocalScale(glm::vec3(1.0f, restScale, 1.0f));
    return parts;
}

// y scale of the coil sampled at given times after the trigger, seconds (frames of 0.02 s).
TEST(Spring, AShotWaitsStretchesWithABounceAndEasesBack) {
    struct Case {
        const char* what;
        float rest;
    };
    for (const Case& c : {Case{"rest 1.0 grows", 1.0f}, Case{"rest 2.0 shrinks and grows back", 2.0f}}) {
        ObstacleRig rig({.gravity = false});
        SpringParts s = BuildSpring(rig, false, c.rest);
        s.spring->Fire();
        std::vector<float> y;
        std::vector<bool> running;
        for (int frame = 1; frame <= 75; ++frame) {
            rig.Frame();
            y.push_back(s.coil->LocalScale().y);
            running.push_back(s.spring->_cooldown);
            if (frame == 10) s.spring->Fire();  // a second trigger mid-shot is ignored, not queued
        }
        EXPECT_FLOAT_EQ(y[3], c.rest) << c.what << ": still waiting at 0.08 s";
        EXPECT_NEAR(y[20], 1.5f, 0.01f) << c.what << ": stretched at 0.42 s";
        EXPECT_TRUE(running[20]) << c.what;
        EXPECT_NEAR(y[71], c.rest, 0.01f) << c.what << ": back at 1.44 s";
        EXPECT_FALSE(running[71]) << c.what << ": ready again";
        EXPECT_FLOAT_EQ(y[74], c.rest) << c.what << ": the ignored trigger started nothing";
        EXPECT_FLOAT_EQ(s.coil->LocalScale().x, 1.0f);
    }
}

TEST(Spring, FiresForADollInPlayOnly) {
    ObstacleRig rig({.gravity = false});
    SpringParts s = BuildSpring(rig);
    Doll& hanging = rig.MakeDoll(1, {0.0f, 6.0f, 0.0f});
    Report(*s.surface, PartOf(hanging, PartType::Leg));
    EXPECT_FALSE(s.spring->_cooldown);
    Doll& dropped = rig.DroppedDoll(1, {2.0f, 6.0f, 0.0f});
    Report(*s.surface, PartOf(dropped, PartType::Leg), engine::ContactDispatch::Kind::ContactStays);
    EXPECT_TRUE(s.spring->_cooldown);
}

TEST(Spring, AConstantSpringFiresEveryShotLengthByItself) {
    ObstacleRig rig({.gravity = false});
    SpringParts s = BuildSpring(rig, true);
    // A shot shows as the coil leaving its rest length (the shot ends, and the next starts, inside a
    // physics step, so the cooldown flag itself never reads false between frames).
    std::vector<int> starts;
    bool resting = true;
    for (int frame = 0; frame < 220; ++frame) {
        rig.Frame();
        const bool rest = std::abs(s.coil->LocalScale().y - 1.0f) < 1e-4f;
        if (!rest && resting) starts.push_back(frame);
        resting = rest;
    }
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); ++i) {
        const int gap = starts[i] - starts[i - 1];
        EXPECT_GE(gap, 70) << "1.4 s a shot";
        EXPECT_LE(gap, 71) << "plus at most one frame";
    }
}

// The plate rides up on the coil: a doll lying on it is thrown, with no force added by code.
TEST(Spring, ItsStretchLaunchesWhatLiesOnIt) {
    ObstacleRig rig;
    SpringParts s = BuildSpring(rig);
    Doll& doll = rig.DroppedDoll(1, {0.0f, 2.2f, 0.0f});
    doll.ActivatePhysics();
    float fastestUp = 0.0f;
    bool fired = false;
    for (int i = 0; i < 100; ++i) {
        rig.Frame();
        fired |= s.spring->_cooldown;
        if (engine::Rigidbody* hips = doll.GetBaseRigidbody())
            fastestUp = std::max(fastestUp, hips->Velocity().y);
    }
    EXPECT_TRUE(fired);
    EXPECT_GT(fastestUp, 1.5f);
}

// A spring throws as high whatever the frame rate: the plate moves a step's worth in every physics
// step, not a whole frame's worth in the first step of a slow frame (which threw 2.5 times as fast at
// 20 frames per second, high into the limit zone).
TEST(Spring, ThrowsAsHighAtEveryFrameRate) {
    auto highest = [](float fps) {
        ObstacleRig rig;
        BuildSpring(rig);
        Doll& doll = rig.DroppedDoll(1, {0.0f, 2.2f, 0.0f});
        doll.ActivatePhysics();
        return rig.HighestHips(doll, fps, 3.0);
    };
    const float reference = highest(1.0f / engine::World::kFixedStep);  // one physics step a frame
    EXPECT_GT(reference, 3.5f) << "the spring threw";
    for (float fps : {2.0f, 10.0f, 20.0f, 30.0f, 60.0f, 144.0f})
        EXPECT_NEAR(highest(fps), reference, 0.1f * reference) << fps << " frames per second";
}

}  // namespace
