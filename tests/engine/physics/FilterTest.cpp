#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::SceneObject;
using engine::World;

class Filter : public PhysicsTest {
protected:
    // Drops a ball on layer `ballLayer` onto a floor on layer `floorLayer`; true if the floor held it.
    bool FloorHolds(int ballLayer, int floorLayer) {
        SceneObject& floor = Floor();
        floor.SetLayer(floorLayer);
        engine::Rigidbody& ball = DynamicSphere("ball", glm::vec3(0, 0.5f, 0));
        ball.sceneObject().SetLayer(ballLayer);
        Steps(40);
        return ball.Position().y > 0.0f;
    }
};

TEST_F(Filter, LayerMatrixDecidesWhichPairsTouch) {
    struct Case {
        int ballLayer, floorLayer;
        int offA, offB;  // pair switched off; -1: none
        bool holds;
    };
    const Case cases[] = {
        {0, 0, -1, -1, true},   // everything collides by default
        {6, 8, 6, 8, false},    // the pair itself
        {6, 8, 8, 6, false},    // the matrix is symmetric
        {6, 8, 6, 6, true},     // another pair on one of the layers
        {6, 6, 6, 6, false},    // a layer against itself
        {31, 0, 31, 0, false},  // the last layer
        {0, 31, 0, 30, true},
    };
    for (const Case& c : cases) {
        engine::World w;
        engine::PhysicsWorld& p = engine::PhysicsWorld::Of(w);
        if (c.offA >= 0) p.SetLayerCollision(c.offA, c.offB, false);
        EXPECT_EQ(p.LayersCollide(c.ballLayer, c.floorLayer), c.holds);
        FloorIn(w).sceneObject().SetLayer(c.floorLayer);
        SceneObject& ball = w.CreateObject("ball");
        ball.SetLayer(c.ballLayer);
        ball.transform().SetPosition(glm::vec3(0, 0.5f, 0));
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
        auto& rb = ball.AddComponent<engine::Rigidbody>();
        for (int i = 0; i < 40; ++i) w.Tick(engine::World::kFixedStep);
        EXPECT_EQ(rb.Position().y > 0.0f, c.holds) << "ball on " << c.ballLayer << ", floor on "
                                                   << c.floorLayer << ", off " << c.offA << "/" << c.offB;
    }
}

TEST_F(Filter, MatrixChangeAppliesToPairsAlreadyTouching) {
    EXPECT_TRUE(FloorHolds(6, 8));
    engine::Rigidbody* ball = world.FindObject("ball")->GetComponent<engine::Rigidbody>();
    physics.SetLayerCollision(6, 8, false);
    Steps(20);
    EXPECT_LT(ball->Position().y, -0.5f);  // fell through once the pair was switched off
}

TEST_F(Filter, LayerChangeOfAnObjectTakesEffect) {
    physics.SetLayerCollision(6, 0, false);
    EXPECT_TRUE(FloorHolds(0, 0));
    engine::Rigidbody* ball = world.FindObject("ball")->GetComponent<engine::Rigidbody>();
    ball->sceneObject().SetLayer(6);
    Steps(20);
    EXPECT_LT(ball->Position().y, -0.5f);
}

TEST_F(Filter, IgnoredPairsNeverTouchWhileOthersStillDo) {
    SceneObject& floor = Floor();
    auto* floorCollider = floor.GetComponent<engine::BoxCollider>();
    engine::Rigidbody& ghost = DynamicSphere("ghost", glm::vec3(-1, 0.5f, 0));
    engine::Rigidbody& solid = DynamicSphere("solid", glm::vec3(1, 0.5f, 0));
    auto& ghostLog = ghost.sceneObject().AddComponent<ReportLog>();
    physics.IgnoreCollision(*ghost.sceneObject().GetComponent<engine::Collider>(), *floorCollider);
    EXPECT_TRUE(
        physics.IsIgnoringCollision(*floorCollider, *ghost.sceneObject().GetComponent<engine::Collider>()));
    Steps(40);
    EXPECT_LT(ghost.Position().y, -0.5f);
    EXPECT_GT(solid.Position().y, 0.2f);
    EXPECT_TRUE(ghostLog.entries.empty());

    // Ignoring a pair that already touches stops it; lifting the ignore brings it back.
    engine::Collider& solidCollider = *solid.sceneObject().GetComponent<engine::Collider>();
    physics.IgnoreCollision(solidCollider, *floorCollider);
    Steps(10);
    EXPECT_LT(solid.Position().y, 0.1f);
    physics.IgnoreCollision(solidCollider, *floorCollider, false);
    solid.transform().SetPosition(glm::vec3(1, 1, 0));
    solid.SetVelocity(glm::vec3(0.0f));
    Steps(40);
    EXPECT_NEAR(solid.Position().y, 0.25f, 0.05f);
}

// A body with two colliders: the one ignored (or on a layer that does not meet the floor's) sinks
// through the floor while the other holds the body up.
TEST_F(Filter, CompoundCollidersAreFilteredOneByOne) {
    for (bool byLayer : {false, true}) {
        World w;
        engine::PhysicsWorld& p = engine::PhysicsWorld::Of(w);
        auto& floorBox = FloorIn(w);
        auto& floorLog = floorBox.sceneObject().AddComponent<ReportLog>();
        SceneObject& body = w.CreateObject("body");
        body.transform().SetPosition(glm::vec3(0, 0.5f, 0));
        body.AddComponent<engine::Rigidbody>();
        SceneObject& a = w.CreateObject("a", &body.transform());
        SceneObject& b = w.CreateObject("b", &body.transform());
        a.transform().SetPosition(glm::vec3(-0.5f, 0.5f, 0));
        b.transform().SetPosition(glm::vec3(0.5f, 0.5f, 0));
        auto& aBox = a.AddComponent<engine::BoxCollider>();
        aBox.SetSize(glm::vec3(0.4f));
        b.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.4f));
        if (byLayer) {
            a.SetLayer(6);
            p.SetLayerCollision(6, 0, false);
        } else {
            p.IgnoreCollision(aBox, floorBox);
        }
        for (int i = 0; i < 100; ++i) w.Tick(World::kFixedStep);
        EXPECT_GT(b.transform().Position().y, 0.1f) << (byLayer ? "layer" : "ignore");
        EXPECT_LT(a.transform().Position().y, b.transform().Position().y - 0.2f)
            << (byLayer ? "layer" : "ignore");
        for (const ReportLog::Entry& e : floorLog.entries) EXPECT_NE(e.otherCollider, &aBox);
    }
}

}  // namespace
}  // namespace physics_test
