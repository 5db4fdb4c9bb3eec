#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::SceneObject;

class Reports : public PhysicsTest {};

TEST_F(Reports, ContactBeginsOnceThenStaysEveryStepThenEnds) {
    SceneObject& floor = Floor();
    auto& floorLog = floor.AddComponent<ReportLog>();
    engine::Rigidbody& box = DynamicBox("box", glm::vec3(0, 0.4f, 0));
    auto& log = box.sceneObject().AddComponent<ReportLog>();

    Steps(60);
    ASSERT_EQ(log.Count(Kind::ContactBegan), 1);
    EXPECT_EQ(floorLog.Count(Kind::ContactBegan), 1);
    const int began = log.entries.front().step;
    // Every step from the one after it began carries exactly one stays report.
    for (int s = began + 1; s <= log.step; ++s)
        ASSERT_EQ(log.CountAt(Kind::ContactStays, s), 1) << "step " << s;
    EXPECT_EQ(log.Count(Kind::ContactEnded), 0);
    // Each side is told the other's object, and the normal points from the other side toward it.
    EXPECT_EQ(log.entries.front().other, &floor);
    EXPECT_EQ(floorLog.entries.front().other, &box.sceneObject());
    EXPECT_GT(log.entries.front().normal.y, 0.9f);
    EXPECT_LT(floorLog.entries.front().normal.y, -0.9f);

    box.transform().SetPosition(glm::vec3(0, 5, 0));  // lifted away by code
    Steps(2);
    EXPECT_EQ(log.Count(Kind::ContactEnded), 1);
    EXPECT_EQ(floorLog.Count(Kind::ContactEnded), 1);
    EXPECT_EQ(log.Count(Kind::ContactBegan), 1);
}

TEST_F(Reports, TriggerStaysEveryStepAndStopsWhileDisabled) {
    SceneObject& zone = StaticBox("limit", glm::vec3(0, 0, 0), glm::vec3(2, 2, 2));
    auto* trigger = zone.GetComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    engine::Rigidbody& body = DynamicBox("part", glm::vec3(0, 0, 0));
    body.SetUseGravity(false);
    auto& log = body.sceneObject().AddComponent<ReportLog>();

    Steps(10);
    EXPECT_EQ(log.Count(Kind::TriggerEntered), 1);
    EXPECT_EQ(log.Count(Kind::TriggerStays), 9);
    EXPECT_EQ(log.Count(Kind::ContactBegan), 0);  // a trigger never gives contacts
    EXPECT_EQ(body.Position().y, 0.0f);           // nor pushes

    trigger->SetEnabled(false);
    const size_t before = log.entries.size();
    Steps(10);
    EXPECT_EQ(log.entries.size(), before);

    trigger->SetEnabled(true);
    Steps(3);
    EXPECT_EQ(log.Count(Kind::TriggerEntered), 2);
}

TEST_F(Reports, TriggerExitedWhenTheBodyLeaves) {
    SceneObject& zone = StaticBox("zone", glm::vec3(0, 0, 0), glm::vec3(1, 1, 1));
    zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto& zoneLog = zone.AddComponent<ReportLog>();
    engine::Rigidbody& ball = DynamicSphere("ball", glm::vec3(0, 2, 0), 0.1f);
    auto& log = ball.sceneObject().AddComponent<ReportLog>();
    Steps(80);  // falls through the zone
    EXPECT_EQ(log.Count(Kind::TriggerEntered), 1);
    EXPECT_EQ(log.Count(Kind::TriggerExited), 1);
    EXPECT_EQ(zoneLog.Count(Kind::TriggerEntered), 1);
    EXPECT_EQ(zoneLog.Count(Kind::TriggerExited), 1);
    EXPECT_GT(log.Count(Kind::TriggerStays), 0);
}

// Reports name the body's object, and go to the collider's object and the body's object alike.
TEST_F(Reports, ChildColliderReportsReachBothObjectsAndNameTheBody) {
    Floor();
    SceneObject& doll = Object("doll", glm::vec3(0, 0.5f, 0));
    doll.AddComponent<engine::Rigidbody>();
    auto& dollLog = doll.AddComponent<ReportLog>();
    SceneObject& foot = Object("foot", glm::vec3(0, 0.3f, 0), &doll.transform());
    Box(foot, glm::vec3(0.3f));
    auto& footLog = foot.AddComponent<ReportLog>();
    SceneObject& wall = StaticBox("wall", glm::vec3(0, 0.05f, 3), glm::vec3(1, 0.1f, 1));
    auto& wallLog = wall.AddComponent<ReportLog>();

    Steps(40);
    EXPECT_EQ(dollLog.Count(Kind::ContactBegan), 1);
    EXPECT_EQ(footLog.Count(Kind::ContactBegan), 1);
    EXPECT_EQ(wallLog.Count(Kind::ContactBegan), 0);
    ASSERT_FALSE(footLog.entries.empty());
    EXPECT_EQ(footLog.entries.front().other->Name(), "floor");
}

// Destroys its object on the first report it gets and spawns a body inside the hook, as a merge does.
class DestroyOnFirstStay : public engine::Component {
public:
    DestroyOnFirstStay(int& stays, int& staysAfterDestroy)
        : _stays(stays), _staysAfterDestroy(staysAfterDestroy) {}

protected:
    void OnContactStays(const engine::Contact&) override {
        ++_stays;
        if (sceneObject().IsPendingDestroy()) {
            ++_staysAfterDestroy;
            return;
        }
        world().Destroy(sceneObject());
        engine::SceneObject& spawned = world().CreateObject("spawned");
        spawned.transform().SetPosition(glm::vec3(0, 0.2f, 0));  // overlaps the floor at once
        spawned.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
        spawned.AddComponent<engine::Rigidbody>();
    }

private:
    int& _stays;  // outside the component: it is gone when the test reads them
    int& _staysAfterDestroy;
};

TEST_F(Reports, ReachObjectsDestroyedEarlierInTheFrameAndSurviveChangesInHooks) {
    Floor();
    engine::Rigidbody& box = DynamicBox("box", glm::vec3(0, 0.25f, 0));
    Steps(5);  // resting
    int stays = 0, staysAfterDestroy = 0;
    box.sceneObject().AddComponent<DestroyOnFirstStay>(stays, staysAfterDestroy);
    engine::Handle<SceneObject> handle(&box.sceneObject());
    world.Tick(engine::World::kFixedStep * 3.0f);  // three steps in one frame
    EXPECT_EQ(stays, 3);
    EXPECT_EQ(staysAfterDestroy, 2);
    EXPECT_FALSE(handle);  // gone at the end of that frame
    Steps(10);
    SceneObject* spawned = world.FindObject("spawned");
    ASSERT_NE(spawned, nullptr);
    EXPECT_NEAR(spawned->transform().Position().y, 0.25f, 0.05f);  // the spawned ball rests on the floor
}

}  // namespace
}  // namespace physics_test
