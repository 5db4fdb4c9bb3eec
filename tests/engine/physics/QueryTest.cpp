/*
 * Runs rays and overlap shapes through small scenes whose distances can be worked out by hand, and
 * checks which colliders come back. The fixture turns gravity off and supplies the world, the
 * tests place boxes and spheres by name, and results are compared by object name. Between them the
 * tests cover layer masks, trigger rules, bodies moved between steps, compound bodies and the
 * debug lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Collider;
using engine::LayerMask;
using engine::QueryTriggers;
using engine::RaycastHit;
using engine::SceneObject;

class Queries : public PhysicsTest {
protected:
    // Without gravity a dynamic body stays where a test put it, so stepping the world does not
    // shift the expected distances.
    void SetUp() override { physics.SetGravity(glm::vec3(0.0f)); }

    // Sorting makes the comparison independent of the order in which the query returns colliders.
    // Duplicates are kept, so a collider reported twice fails the test.
    static std::vector<std::string> Names(const std::vector<Collider*>& found) {
        std::vector<std::string> names;
        for (const Collider* c : found) names.push_back(c->sceneObject().Name());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Boxes of 1 m along a ray down the z axis; each case names the collider the ray should stop at.
TEST_F(Queries, RaycastReturnsTheClosestHitTheMaskAndTriggerRuleAllow) {
    SceneObject& near = StaticBox("near", glm::vec3(0, 0, 3), glm::vec3(1.0f));
    SceneObject& mid = StaticBox("mid", glm::vec3(0, 0, 6), glm::vec3(1.0f));
    StaticBox("far", glm::vec3(0, 0, 9), glm::vec3(1.0f));
    // As a trigger, near is the closest hit under Collide and is passed through under Ignore.
    near.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    mid.SetLayer(LayerMask::kIgnoreRaycastLayer);
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        float maxDistance;
        const char* expected;  // nullptr: no hit
        // From the origin to the front face, half a metre before the box's centre: 3 - 0.5 = 2.5
        // for near. Not read when no hit is expected.
        float distance;
    };
    const Case cases[] = {
        {LayerMask::DefaultRaycast(), QueryTriggers::Collide, 100.0f, "near", 2.5f},
        {LayerMask::DefaultRaycast(), QueryTriggers::Ignore, 100.0f, "far",
         8.5f},  // skips the ignore-raycast layer
        {LayerMask::All(), QueryTriggers::Ignore, 100.0f, "mid", 5.5f},
        {LayerMask::Of(LayerMask::kIgnoreRaycastLayer), QueryTriggers::Collide, 100.0f, "mid", 5.5f},
        {LayerMask::All(), QueryTriggers::Collide, 2.0f, nullptr, 0.0f},  // out of reach
        {LayerMask::None(), QueryTriggers::Collide, 100.0f, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // The direction has length 2 on purpose: the distances expected below are still in metres,
        // so the query must not scale them by the vector's length.
        const bool found =
            physics.Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 2), hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(found, c.expected != nullptr) << "mask " << c.mask.value;
        if (!found) continue;
        EXPECT_EQ(hit.collider->sceneObject().Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +z, so the hit point's z equals the
        // distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        EXPECT_EQ(hit.rigidbody, nullptr);
    }
}

TEST_F(Queries, RaycastSeesABodyMovedByCodeThisFrame) {
    engine::Rigidbody& rb = DynamicBox("doll", glm::vec3(0, 0, 10));
    Steps(1);
    // No step runs between this move and the ray. The front face is now at 4 - 0.25 = 3.75; a
    // query still using the pose from the last step would report 9.75.
    rb.transform().SetPosition(glm::vec3(0, 0, 4));
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.distance, 3.75f, 1e-3f);
}

// Small spheres at known distances from the origin; each query shape names what it must find.
TEST_F(Queries, OverlapsFindTheCollidersInsideTheShape) {
    StaticBox("floor", glm::vec3(0, -2.7f, 0), glm::vec3(10, 1, 10));  // top at y = -2.2
    auto ball = [this](const char* name, const glm::vec3& at) {
        SceneObject& o = Object(name, at);
        o.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    };
    ball("centre", glm::vec3(0.0f));
    // With a radius of 0.1 the nearest surface is 1.4 from the origin; for x3 it is 2.9, and for
    // y1 and layer6 0.9.
    ball("x1.5", glm::vec3(1.5f, 0, 0));
    ball("x3", glm::vec3(3, 0, 0));
    ball("y1", glm::vec3(0, 1, 0));
    Object("layer6", glm::vec3(0, 0, 1)).SetLayer(6);
    world.FindObject("layer6")->AddComponent<engine::SphereCollider>().SetRadius(0.1f);

    using V = std::vector<std::string>;
    // Radius 2 stops short of the floor's top at -2.2 and of x3 at 2.9.
    EXPECT_EQ(Names(physics.OverlapSphere(glm::vec3(0.0f), 2.0f)), (V{"centre", "layer6", "x1.5", "y1"}));
    EXPECT_EQ(Names(physics.OverlapSphere(glm::vec3(0.0f), 2.0f, LayerMask::Of(6))), (V{"layer6"}));
    // 1.35 falls just short of x1.5, whose surface starts at 1.4. layer6 is within reach, so the
    // mask alone keeps it out.
    EXPECT_EQ(Names(physics.OverlapSphere(glm::vec3(0.0f), 1.35f, LayerMask::AllExcept(6))),
              (V{"centre", "y1"}));
    EXPECT_EQ(Names(physics.OverlapSphere(glm::vec3(0, -3.2f, 0), 0.5f)), (V{"floor"}));
    // A thin box along x, then the same box turned 90° about z so it runs along y.
    EXPECT_EQ(Names(physics.OverlapBox(glm::vec3(0.0f), glm::vec3(3.5f, 0.2f, 0.2f))),
              (V{"centre", "x1.5", "x3"}));
    // The size passed to OverlapBox is a half extent: 3.5 reaches x3, which a full width of 3.5
    // would not. Turned, the 1.5 runs along y and takes in y1, while x1.5 drops out because the
    // box is now 0.2 to each side in x.
    const glm::quat turn = glm::angleAxis(1.5707963f, glm::vec3(0, 0, 1));
    EXPECT_EQ(Names(physics.OverlapBox(glm::vec3(0.0f), glm::vec3(1.5f, 0.2f, 0.2f), turn)),
              (V{"centre", "y1"}));
    // A capsule between two end points.
    EXPECT_EQ(Names(physics.OverlapCapsule(glm::vec3(1.5f, 0, 0), glm::vec3(3, 0, 0), 0.2f)),
              (V{"x1.5", "x3"}));
    // Equal end points leave a sphere of radius 0.45 around y = 0.5. Both balls have their surface
    // 0.4 away from it.
    EXPECT_EQ(Names(physics.OverlapCapsule(glm::vec3(0, 0.5f, 0), glm::vec3(0, 0.5f, 0), 0.45f)),
              (V{"centre", "y1"}));
    EXPECT_TRUE(physics.OverlapSphere(glm::vec3(0, 50, 0), 1.0f).empty());
}

TEST_F(Queries, OverlapTriggerRuleAndCompoundChildren) {
    SceneObject& zone = StaticBox("zone", glm::vec3(0.0f), glm::vec3(1.0f));
    zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    SceneObject& doll = Object("doll", glm::vec3(5, 0, 0));
    // The body's object has no collider of its own; its shapes come from the two children added
    // next.
    doll.AddComponent<engine::Rigidbody>();
    Box(Object("head", glm::vec3(5, 1, 0), &doll.transform()), glm::vec3(0.3f));
    Box(Object("leg", glm::vec3(5, -1, 0), &doll.transform()), glm::vec3(0.3f));
    using V = std::vector<std::string>;
    EXPECT_EQ(Names(physics.OverlapSphere(glm::vec3(0.0f), 0.2f)), (V{"zone"}));
    EXPECT_TRUE(
        physics.OverlapSphere(glm::vec3(0.0f), 0.2f, LayerMask::All(), QueryTriggers::Ignore).empty());
    // Each collider of the doll is told apart, though they share one body.
    EXPECT_EQ(Names(physics.OverlapSphere(glm::vec3(5, 1, 0), 0.3f)), (V{"head"}));
    // The head spans 0.85 to 1.15 above the doll's centre and the leg mirrors it below, so 1.2
    // reaches both.
    EXPECT_EQ(Names(physics.OverlapSphere(glm::vec3(5, 0, 0), 1.2f)), (V{"head", "leg"}));
    RaycastHit hit;
    // Coming from below, the ray meets the leg at y = -1.15 before the head at 0.85.
    ASSERT_TRUE(physics.Raycast(glm::vec3(5, -5, 0), glm::vec3(0, 1, 0), hit));
    EXPECT_EQ(hit.collider->sceneObject().Name(), "leg");
}

TEST_F(Queries, DebugViewCollectsLinesWhenBuiltIn) {
    StaticBox("box", glm::vec3(0.0f), glm::vec3(1.0f));
    Steps(1);
    std::vector<engine::PhysicsDebugLine> lines;
    // A false return means the debug view is not built in, and the list must then stay untouched.
    if (physics.CollectDebugLines(lines)) {
        EXPECT_GE(lines.size(), 12u);  // at least the box's edges
    } else {
        EXPECT_TRUE(lines.empty());
    }
}

}  // namespace
}  // namespace physics_test
