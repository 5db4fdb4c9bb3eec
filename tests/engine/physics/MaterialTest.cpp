#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::PhysicsMaterial;
using engine::Rigidbody;
using engine::SceneObject;
using engine::World;

std::shared_ptr<PhysicsMaterial> Material(float friction, float bounciness) {
    return std::make_shared<PhysicsMaterial>(PhysicsMaterial{friction, bounciness});
}

class Materials : public PhysicsTest {};

// A ball dropped from 1 m rises again to e² metres, e being the larger of the two bouncinesses.
TEST_F(Materials, BounceUsesTheLargerBounciness) {
    struct Case {
        float floor, ball;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.8f, 0.0f}, {0.0f, 0.6f}, {0.5f, 0.9f}};
    for (const Case& c : cases) {
        World w;
        FloorIn(w).SetMaterial(Material(0.5f, c.floor));
        SceneObject& ball = w.CreateObject("ball");
        ball.transform().SetPosition(glm::vec3(0, 1.1f, 0));
        auto& sphere = ball.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(0.1f);
        sphere.SetMaterial(Material(0.5f, c.ball));
        auto& rb = ball.AddComponent<Rigidbody>();
        float lowest = 10.0f, peakAfter = 0.0f;
        for (int i = 0; i < 150; ++i) {
            w.Tick(World::kFixedStep);
            const float bottom = rb.Position().y - 0.1f;
            lowest = std::min(lowest, bottom);
            if (lowest < 0.05f && rb.Velocity().y >= 0.0f) peakAfter = std::max(peakAfter, bottom);
            if (peakAfter > 0.0f && rb.Velocity().y < -0.5f) break;  // coming down again
        }
        const float e = std::max(c.floor, c.ball);
        EXPECT_NEAR(peakAfter, e * e, 0.08f + 0.1f * e * e) << "floor " << c.floor << " ball " << c.ball;
    }
}

// A box sent sliding at 3 m/s stops after v² / (2 μ g), μ being the product of the two frictions.
TEST_F(Materials, SlidingStopsWhereTheCombinedFrictionSays) {
    struct Case {
        float floor, box;
    };
    const Case cases[] = {{0.5f, 1.0f}, {0.6f, 0.6f}, {1.0f, 0.25f}};
    for (const Case& c : cases) {
        World w;
        FloorIn(w, 40.0f).SetMaterial(Material(c.floor, 0.0f));
        SceneObject& box = w.CreateObject("box");
        box.transform().SetPosition(glm::vec3(0, 0.25f, 0));
        auto& collider = box.AddComponent<engine::BoxCollider>();
        collider.SetSize(glm::vec3(0.5f));
        collider.SetMaterial(Material(c.box, 0.0f));
        auto& rb = box.AddComponent<Rigidbody>();
        rb.SetAngularDrag(0.0f);
        for (int i = 0; i < 10; ++i) w.Tick(World::kFixedStep);
        rb.SetVelocity(glm::vec3(3, 0, 0));
        for (int i = 0; i < 250; ++i) w.Tick(World::kFixedStep);
        const float mu = c.floor * c.box;
        EXPECT_NEAR(rb.Position().x, 9.0f / (2.0f * mu * 9.81f), 0.15f)
            << "floor " << c.floor << " box " << c.box;
    }
}

// Two colliders of one body with different materials: each keeps its own.
TEST_F(Materials, EachColliderOfACompoundKeepsItsMaterial) {
    auto drop = [](bool bouncyFirst) {
        World w;
        FloorIn(w);
        SceneObject& doll = w.CreateObject("doll");
        doll.transform().SetPosition(glm::vec3(0, 1.2f, 0));
        auto& rb = doll.AddComponent<Rigidbody>();
        // The upper ball comes first, so a single material per body would be the upper one's.
        SceneObject& high = w.CreateObject("high", &doll.transform());
        high.transform().SetPosition(glm::vec3(0, 1.5f, 0));
        auto& highBall = high.AddComponent<engine::SphereCollider>();
        highBall.SetRadius(0.1f);
        SceneObject& low = w.CreateObject("low", &doll.transform());
        low.transform().SetPosition(glm::vec3(0, 1.1f, 0));
        auto& lowBall = low.AddComponent<engine::SphereCollider>();
        lowBall.SetRadius(0.1f);
        // Only the lower ball touches the floor.
        (bouncyFirst ? highBall : lowBall).SetMaterial(Material(0.5f, 0.9f));
        (bouncyFirst ? lowBall : highBall).SetMaterial(Material(0.5f, 0.0f));
        float peak = 0.0f;
        bool landed = false;
        for (int i = 0; i < 100; ++i) {
            w.Tick(World::kFixedStep);
            landed |= rb.Velocity().y > 0.5f;
            if (landed) peak = std::max(peak, low.transform().Position().y - 0.1f);
        }
        return peak;
    };
    EXPECT_GT(drop(false), 0.5f);  // the lower ball is the bouncy one
    EXPECT_LT(drop(true), 0.1f);   // the bouncy one never touches
}

}  // namespace
}  // namespace physics_test
