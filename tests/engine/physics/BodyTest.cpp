/*
 * Drives rigid bodies through fixed simulation steps and compares their positions and velocities
 * with values worked out from the rules of motion. The fixture starts without gravity, and a test
 * that needs weight turns it on before it creates its bodies. Changes go in through the body, its
 * collider or its transform; some must show at once, the others are read back after stepping.
 * Expected numbers depend on the step length, 0.02 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Rigidbody;
using engine::SceneObject;
using engine::World;

class Body : public PhysicsTest {
protected:
    // Without gravity a body's velocity changes only through what the test does to it, so small
    // tolerances are enough.
    void SetUp() override { physics.SetGravity(glm::vec3(0.0f)); }
};

// Velocity after one step of a 2 kg body pushed by (3, 0, 0) in each mode, from the mode's definition.
TEST_F(Body, ForceModesChangeVelocityByTheirDefinition) {
    struct Case {
        ForceMode mode;
        float expected;  // metres per second after one step
    };
    const float dt = World::kFixedStep;
    // Mass divides Force and Impulse, and the step length scales Force and Acceleration. With 0.02
    // s steps the four speeds are 0.03, 0.06, 1.5 and 3 m/s.
    const Case cases[] = {
        {ForceMode::Force, 3.0f / 2.0f * dt},
        {ForceMode::Acceleration, 3.0f * dt},
        {ForceMode::Impulse, 3.0f / 2.0f},
        {ForceMode::VelocityChange, 3.0f},
    };
    for (const Case& c : cases) {
        Rigidbody& rb = DynamicSphere("ball", glm::vec3(0.0f));
        rb.SetMass(2.0f);
        Steps(1);
        rb.AddForce(glm::vec3(3, 0, 0), c.mode);
        Steps(1);
        EXPECT_NEAR(rb.Velocity().x, c.expected, 1e-4f) << "mode " << int(c.mode);
        // A force lasts one step only.
        Steps(1);
        EXPECT_NEAR(rb.Velocity().x, c.expected, 1e-4f) << "mode " << int(c.mode);
        // The next case puts its ball at the same spot; a leftover one would overlap it and push
        // it away.
        world.DestroyImmediate(rb.sceneObject());
    }
}

TEST_F(Body, KinematicBodiesIgnoreForcesAndGravity) {
    physics.SetGravity(glm::vec3(0, -9.81f, 0));
    Rigidbody& rb = DynamicSphere("ball", glm::vec3(0, 1, 0));
    rb.SetIsKinematic(true);
    rb.AddForce(glm::vec3(100, 0, 0), ForceMode::VelocityChange);
    Steps(10);
    // Compared exactly: a kinematic body may not drift at all, even after a push that would give a
    // free one 100 m/s.
    EXPECT_EQ(rb.Position(), glm::vec3(0, 1, 0));
    rb.SetIsKinematic(false);
    Steps(10);
    // Ten steps of free fall drop the ball about 0.2 m, to roughly y = 0.8.
    EXPECT_LT(rb.Position().y, 0.9f);
}

TEST_F(Body, DragSlowsByTheStatedFactorPerStep) {
    Rigidbody& rb = DynamicSphere("ball", glm::vec3(0.0f));
    rb.SetDrag(10.0f);
    rb.SetAngularDrag(0.0f);
    rb.SetVelocity(glm::vec3(1, 0, 0));
    Steps(5);
    // Each step divides the speed by 1 + drag · dt = 1.2, so five steps leave about 0.402 m/s. The
    // tolerance is tight enough to tell this from exponential decay (0.368) or from multiplying by
    // 1 − drag · dt (0.328).
    EXPECT_NEAR(rb.Velocity().x, std::pow(1.0f / (1.0f + 10.0f * World::kFixedStep), 5.0f), 2e-3f);
}

TEST_F(Body, ExplosionPushesInsideTheRadiusOnlyAndWeakensWithDistance) {
    const glm::vec3 center(0.0f);
    const float radius = 6.0f;
    struct Case {
        glm::vec3 at;
        float expected;  // speed after one step of a 1 kg body, strength 100, force mode
    };
    const float dt = World::kFixedStep;
    // The push falls off linearly, as 1 − distance / radius, with the distance taken to the body's
    // centre. At 1, 3 and 4.5 m from the blast that gives about 1.67, 1 and 0.5 m/s.
    const Case cases[] = {
        {glm::vec3(1, 0, 0), 100.0f * (1.0f - 1.0f / 6.0f) * dt},
        {glm::vec3(0, 0, -3), 100.0f * 0.5f * dt},
        {glm::vec3(0, 4.5f, 0), 100.0f * 0.25f * dt},
        {glm::vec3(6.5f, 0, 0), 0.0f},  // beyond the radius
        {glm::vec3(0, 0, 6.0f), 0.0f},  // exactly at it
    };
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases) bodies.push_back(&DynamicSphere("part", c.at, 0.1f));
    Steps(1);
    for (Rigidbody* rb : bodies) rb->AddExplosionForce(100.0f, center, radius);
    Steps(1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const glm::vec3 v = bodies[i]->Velocity();
        EXPECT_NEAR(glm::length(v), cases[i].expected, 1e-3f) << "body " << i;
        // Bodies out of reach have no velocity, and normalizing a zero vector gives NaN.
        if (cases[i].expected > 0.0f) {  // straight away from the centre
            EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(cases[i].at - center)), 0.999f)
                << "body " << i;
        }
    }
}

TEST_F(Body, ExplosionUpwardModifierLiftsThePush) {
    Rigidbody& rb = DynamicSphere("part", glm::vec3(2, 0, 0), 0.1f);
    Steps(1);
    // The body is level with the blast centre, so without the upward modifier (the 1.0f) the push
    // would have no vertical part.
    rb.AddExplosionForce(50.0f, glm::vec3(0.0f), 6.0f, 1.0f, ForceMode::Impulse);
    Steps(1);
    EXPECT_GT(rb.Velocity().y, 0.0f);
    EXPECT_GT(rb.Velocity().x, 0.0f);
}

// A fast small part against a 5 cm wall: discrete detection steps over it, continuous detection stops it.
TEST_F(Body, ContinuousDetectionStopsAFastCapsuleThatDiscretePassesThrough) {
    struct Case {
        engine::CollisionDetectionMode mode;
        bool stopped;
    };
    const Case cases[] = {
        {engine::CollisionDetectionMode::Discrete, false},
        {engine::CollisionDetectionMode::Continuous, true},
        {engine::CollisionDetectionMode::ContinuousDynamic, true},
        {engine::CollisionDetectionMode::ContinuousSpeculative, true},
    };
    for (const Case& c : cases) {
        // Each mode gets a world of its own, so no wall or capsule is left over from the case
        // before.
        World w;
        engine::PhysicsWorld::Of(w).SetGravity(glm::vec3(0.0f));
        SceneObject& wall = w.CreateObject("wall");
        wall.transform().SetPosition(glm::vec3(5, 0, 0));
        wall.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.05f, 4, 4));
        SceneObject& part = w.CreateObject("part");
        auto& capsule = part.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.05f);
        capsule.SetHeight(0.3f);
        capsule.SetDirection(0);
        auto& rb = part.AddComponent<Rigidbody>();
        rb.SetCollisionDetectionMode(c.mode);
        w.Tick(World::kFixedStep);
        // Steps land at x = 4.8 and then 6.0. The capsule reaches at most 0.15 m from its centre,
        // to 4.95, while the wall spans 4.975 to 5.025, so at no step do the two overlap.
        rb.SetVelocity(glm::vec3(60, 0, 0));  // 1.2 m per step
        for (int i = 0; i < 20; ++i) w.Tick(World::kFixedStep);
        // Twenty steps would carry an unhindered capsule to about x = 24, so the side of the wall
        // it ends on is clear.
        EXPECT_EQ(rb.Position().x < 5.0f, c.stopped)
            << "mode " << int(c.mode) << " ended at x " << rb.Position().x;
    }
}

TEST_F(Body, StaticColliderScaledUpUnderARestingBodyLiftsIt) {
    physics.SetGravity(glm::vec3(0, -9.81f, 0));
    Floor();
    // The spring's box stands on its base at y = 0 and grows upward with its scale.
    SceneObject& spring = StaticBox("spring", glm::vec3(0.0f), glm::vec3(1, 0.5f, 1));
    spring.GetComponent<engine::BoxCollider>()->SetCenter(glm::vec3(0, 0.25f, 0));
    Rigidbody& doll = DynamicBox("doll", glm::vec3(0, 0.75f, 0));
    Steps(30);
    // The box top at 0.5 plus half the doll's height, 0.25. The growth below means nothing unless
    // the doll rests there first.
    ASSERT_NEAR(doll.Position().y, 0.75f, 0.03f);
    for (int i = 1; i <= 20; ++i) {
        // Each pass raises the top by 0.05 m, well under the doll's height, up to 0.5 · 3 = 1.5 m.
        // The top rises at 2.5 m/s, so the doll may be thrown up; the 40 steps afterwards leave
        // time to land.
        spring.transform().SetLocalScale(glm::vec3(1, 1.0f + i * 0.1f, 1));
        Steps(1);
    }
    Steps(40);
    EXPECT_NEAR(doll.Position().y, 1.5f + 0.25f, 0.05f);  // on top of the grown box (height 1.5)
}

TEST_F(Body, MovingStaticColliderCarriesWhatRestsOnIt) {
    physics.SetGravity(glm::vec3(0, -9.81f, 0));
    SceneObject& platform = StaticBox("platform", glm::vec3(0, -0.25f, 0), glm::vec3(4, 0.5f, 4));
    platform.GetComponent<engine::BoxCollider>()->SetMaterial(
        std::make_shared<engine::PhysicsMaterial>(engine::PhysicsMaterial{1.0f, 0.0f}));
    Rigidbody& doll = DynamicBox("doll", glm::vec3(0, 0.25f, 0));
    Steps(20);
    for (int i = 1; i <= 50; ++i) {  // 1 m/s sideways for a second
        platform.transform().SetPosition(glm::vec3(i * 0.02f, -0.25f, 0));
        Steps(1);
    }
    // The platform travels 50 · 0.02 = 1 m; the tolerance allows for some slip while the doll
    // picks up speed.
    EXPECT_NEAR(doll.Position().x, 1.0f, 0.15f);
    EXPECT_NEAR(doll.Position().y, 0.25f, 0.05f);
}

// A mill's arm turned by code (no body on it) sweeps a box lying in its way along with it.
TEST_F(Body, TurningStaticColliderSweepsABodyAlong) {
    physics.SetGravity(glm::vec3(0, -9.81f, 0));
    Floor();
    SceneObject& mill = Object("mill", glm::vec3(0, 0.3f, 0));
    Object("arm", glm::vec3(1.5f, 0.3f, 0), &mill.transform());
    Box(*world.FindObject("arm"), glm::vec3(2.0f, 0.4f, 0.2f));
    Rigidbody& box = DynamicBox("box", glm::vec3(1.5f, 0.25f, -0.6f), glm::vec3(0.4f));
    Steps(10);
    for (int i = 1; i <= 50; ++i) {  // a quarter turn over a second, the arm sweeping toward −z
        // The angle is set afresh from i, not added up, and reaches 90° at i = 50. At the box, 1.5
        // m out, the arm moves about 0.05 m a step, less than its own 0.2 m thickness, so it
        // cannot jump over the box.
        mill.transform().SetLocalRotation(glm::angleAxis(glm::radians(1.8f * i), glm::vec3(0, 1, 0)));
        Steps(1);
    }
    const glm::vec3 p = box.Position();
    EXPECT_LT(p.z, -1.0f);  // pushed round with the arm, not left where it lay or passed through
    // The box rests with its centre at 0.2; a lower value would mean the arm had pressed it into
    // the floor.
    EXPECT_GT(p.y, 0.1f);
}

TEST_F(Body, ColliderOnAChildObjectMovesWithItsParentBody) {
    SceneObject& root = Object("root", glm::vec3(0.0f));
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    SceneObject& arm = Object("arm", glm::vec3(2, 0, 0), &root.transform());
    auto& armBox = Box(arm, glm::vec3(0.5f));
    // The collider finds the body on its parent as soon as it is added, before any step.
    EXPECT_EQ(armBox.AttachedRigidbody(), &rb);
    Steps(1);
    rb.SetVelocity(glm::vec3(0, 0, 1));
    Steps(50);  // 1 m along z
    EXPECT_NEAR(arm.transform().Position().z, 1.0f, 1e-3f);
    // The collider is where its object is: a ray finds it there.
    engine::RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(glm::vec3(2, 5, 1), glm::vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, &armBox);
    EXPECT_EQ(hit.rigidbody, &rb);
    // The ray starts at y = 5 and meets the top of the 0.5 m box at 0.25.
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
}

TEST_F(Body, CollidersMoveBetweenBodiesAsBodiesComeAndGo) {
    SceneObject& root = Object("root", glm::vec3(0.0f));
    auto& box = Box(root, glm::vec3(1.0f));
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    auto& rb = root.AddComponent<Rigidbody>();
    EXPECT_EQ(box.AttachedRigidbody(), &rb);
    rb.SetEnabled(false);
    // No step runs between these changes, so adding or disabling a body must update the collider's
    // link at once.
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    Steps(5);
    EXPECT_EQ(root.transform().Position(), glm::vec3(0.0f));
}

TEST_F(Body, TeleportByCodeMovesTheBody) {
    Rigidbody& rb = DynamicSphere("ball", glm::vec3(0.0f));
    Steps(1);
    // The move goes through the transform, not the body; the next step must take it over instead
    // of writing the old pose back.
    rb.transform().SetPosition(glm::vec3(3, 4, 5));
    Steps(1);
    EXPECT_EQ(rb.Position(), glm::vec3(3, 4, 5));
}

TEST_F(Body, DefaultCentreOfMassFollowsTheColliders) {
    SceneObject& o = Object("bone", glm::vec3(0.0f));
    Box(o, glm::vec3(0.2f)).SetCenter(glm::vec3(0, 0.5f, 0));
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    Steps(1);
    // The box sits 0.5 m above the object's origin, so a centre of mass left at the origin would
    // fail here.
    EXPECT_NEAR(rb.WorldCenterOfMass().y, 0.5f, 1e-5f);
    EXPECT_NEAR(rb.CenterOfMass().y, 0.5f, 1e-5f);
    // A centre set by hand wins over the one derived from the colliders, also in later steps.
    rb.SetCenterOfMass(glm::vec3(0.0f));
    Steps(1);
    EXPECT_NEAR(rb.WorldCenterOfMass().y, 0.0f, 1e-5f);
}

TEST_F(Body, InterpolatedTransformLiesBetweenSteps) {
    Rigidbody& rb = DynamicSphere("ball", glm::vec3(0.0f));
    rb.SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    Steps(1);
    rb.SetVelocity(glm::vec3(1, 0, 0));
    Steps(2);
    const float stepped = rb.Position().x;
    // The view trails the simulation by up to one step. In numbers, the body stands at 0.04 and
    // the view at 0.03; after the second half step they are at 0.06 and 0.04.
    world.Tick(World::kFixedStep * 0.5f);  // half a step: no simulation, the view moves half way back
    EXPECT_EQ(rb.Position().x, stepped);
    EXPECT_NEAR(rb.transform().Position().x, stepped - 0.5f * World::kFixedStep, 1e-4f);
    world.Tick(World::kFixedStep * 0.5f);  // completes a step: the view starts again from the step before
    EXPECT_NEAR(rb.Position().x, stepped + World::kFixedStep, 1e-4f);
    EXPECT_NEAR(rb.transform().Position().x, stepped, 1e-4f);
}

TEST_F(Body, SleepsWhenAtRestAndWakesWhenPushed) {
    physics.SetGravity(glm::vec3(0, -9.81f, 0));
    Floor();
    Rigidbody& rb = DynamicBox("box", glm::vec3(0, 0.25f, 0));
    // Four seconds, time enough for the box to settle on the floor and fall asleep.
    Steps(200);
    EXPECT_TRUE(rb.IsSleeping());
    rb.AddForce(glm::vec3(0, 5, 0), ForceMode::VelocityChange);
    // Checked before stepping: the push itself must wake the body, or a sleeping one could miss
    // it.
    EXPECT_FALSE(rb.IsSleeping());
    Steps(2);
    // Two steps at nearly 5 m/s lift the box from 0.25 to about 0.44.
    EXPECT_GT(rb.Position().y, 0.3f);
}

}  // namespace
}  // namespace physics_test
