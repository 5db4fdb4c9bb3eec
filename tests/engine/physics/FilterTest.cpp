#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/CharacterJoint.h"

namespace physics_test {
namespace {

using engine::Rigidbody;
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

// Parts of one figure (bodies tied by character joints, as a doll's) never touch each other, however
// they overlap; a part let go of meets the rest again. Three boxes in a row, the last laid back over the
// first: hips, thigh, shin.
TEST_F(Filter, PartsOfOneFigureNeverTouchUntilLetGo) {
    physics.SetGravity(glm::vec3(0.0f));
    Rigidbody& hips = DynamicBox("hips", glm::vec3(0, 0, 0));
    Rigidbody& thigh = DynamicBox("thigh", glm::vec3(0.6f, 0, 0));
    Rigidbody& shin = DynamicBox("shin", glm::vec3(0.2f, 0.3f, 0));  // overlaps the hips by 0.3 × 0.2 m
    auto join = [](Rigidbody& child, Rigidbody& parent, const glm::vec3& anchor) -> engine::CharacterJoint& {
        auto& joint = child.sceneObject().AddComponent<engine::CharacterJoint>();
        joint.SetAnchor(anchor);
        joint.SetConnectedBody(&parent);
        return joint;
    };
    join(thigh, hips, glm::vec3(-0.3f, 0, 0));
    engine::CharacterJoint& knee = join(shin, thigh, glm::vec3(0.4f, -0.3f, 0));
    auto& hipsLog = hips.sceneObject().AddComponent<ReportLog>();
    Steps(30);
    EXPECT_TRUE(hipsLog.entries.empty());
    EXPECT_NEAR(glm::length(shin.Position() - hips.Position()), glm::length(glm::vec3(0.2f, 0.3f, 0)), 0.01f);

    knee.SetEnabled(false);  // the shin comes off: it is pushed out of the hips
    Steps(30);
    ASSERT_FALSE(hipsLog.entries.empty());
    EXPECT_EQ(hipsLog.entries.front().kind, Kind::ContactBegan);
    EXPECT_EQ(hipsLog.entries.front().other, &shin.sceneObject());
    EXPECT_GT(glm::length(shin.Position() - hips.Position()), 0.45f);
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
