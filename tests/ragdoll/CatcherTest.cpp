/*
 * These tests put a small trigger sphere on a ragdolled head and check what each catch mode leaves
 * behind on the head's body and in the catcher's records. SetUp spawns the character as a ragdoll
 * and ticks once; a test then calls MakeCatcher and steps the world with Frames. Catching and
 * releasing happen during ticks, so expectations about them come after a Frames call. The helpers
 * share the fixture's world, root, head and catcherObject, and MakeCatcher overwrites
 * catcherObject, so the fixture tracks a single catcher at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "ragdoll/RagdollBoneCatcher.h"
#include "ragdoll/RagdollBoneColliders.h"
#include "ragdoll/RagdollControl.h"

namespace ragdoll_test {
namespace {

using dolljar::CatchType;
using dolljar::RagdollBoneCatcher;

// A ragdolled character and a trigger catcher that sits on its head.
class Catcher : public ::testing::Test {
protected:
    engine::World world;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* head = nullptr;
    engine::SceneObject* catcherObject = nullptr;

    void SetUp() override {
        // Without gravity the loose head stays about where it was spawned, so a sphere placed at
        // HeadTop still touches it some ticks later.
        engine::PhysicsWorld::Of(world).SetGravity(glm::vec3(0.0f));
        root = &SpawnCharacter(world, "Hero", {}, {0, 0, 0});
        AddBuilder(*root, {}).Animate = false;
        Frames(1);
        head = BoneOf(*root, "Head");
    }
    // The id list and mode are set after the component is added, so no tick may run before this
    // returns: an empty list at a tick removes the catcher.
    RagdollBoneCatcher& MakeCatcher(CatchType type, std::vector<int32_t> ids, const glm::vec3& at) {
        catcherObject = &world.CreateObject("Hook");
        catcherObject->transform().SetPosition(at);
        auto& sphere = catcherObject->AddComponent<engine::SphereCollider>();
        sphere.SetRadius(0.05f);
        sphere.SetIsTrigger(true);
        auto& catcher = catcherObject->AddComponent<RagdollBoneCatcher>();
        catcher.ID = std::move(ids);
        catcher.CT = type;
        return catcher;
    }
    // With the sphere's radius of 0.05, a catcher here spans from the head bone's origin to 0.1
    // above it.
    glm::vec3 HeadTop() const { return head->transform().Position() + glm::vec3(0, 0.05f, 0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(engine::World::kFixedStep);
    }
    // The bone must still carry a body, since the pointer is dereferenced unchecked.
    engine::Rigidbody& Body(engine::SceneObject& bone) { return *bone.GetComponent<engine::Rigidbody>(); }
};

TEST_F(Catcher, AttachPinsTheHeadAndReleasesItWhenAnimated) {
    RagdollBoneCatcher& catcher = MakeCatcher(CatchType::MakeKinematikAndAttach, {0}, HeadTop());
    Frames(2);
    ASSERT_EQ(catcher.HeldCount(), 1u);
    EXPECT_EQ(catcher.Held(0), head);
    EXPECT_TRUE(Body(*head).IsKinematic());
    EXPECT_EQ(catcher.Anchor(0)->Name(), "Character Hero Bone 0");
    EXPECT_EQ(catcher.Anchor(0)->Parent(), catcherObject);

    // Touching on while held makes no second anchor; the head follows every move of the catcher.
    Frames(5);
    EXPECT_EQ(catcher.HeldCount(), 1u);
    EXPECT_EQ(catcherObject->Children().size(), 1u);
    const glm::vec3 start = head->transform().Position();
    // The head bone starts at about (0, 1.55, 0), the sum of the offsets from the Hips up, so it
    // should end near (0.5, 1.75, 0).
    catcherObject->transform().Translate({0.5f, 0.2f, 0});
    Frames(1);
    EXPECT_LT(glm::distance(head->transform().Position(), start + glm::vec3(0.5f, 0.2f, 0)), 1e-4f);

    root->GetComponent<dolljar::RagdollControl>()->Animate = true;
    // The record is expected to be gone after this tick, while the anchor object is looked for
    // after one more.
    Frames(1);
    EXPECT_EQ(catcher.HeldCount(), 0u);
    Frames(1);
    EXPECT_TRUE(catcherObject->Children().empty()) << "the anchor is destroyed";
}

TEST_F(Catcher, SpringJointOnACatcherWithoutABody) {
    RagdollBoneCatcher& catcher = MakeCatcher(CatchType::SpringJoint, {0}, HeadTop());
    // The catcher starts with no body and gains a kinematic one for the joint, so the spring pulls
    // the head without dragging the catcher along.
    EXPECT_EQ(catcherObject->GetComponent<engine::Rigidbody>(), nullptr);
    Frames(2);
    auto* body = catcherObject->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsKinematic());
    ASSERT_EQ(catcher.HeldCount(), 1u);
    engine::SpringJoint* joint = catcher.HeldJoint(0);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->ConnectedBody(), &Body(*head));
    EXPECT_FLOAT_EQ(joint->Spring(), 1000.0f);
    EXPECT_FLOAT_EQ(joint->Damper(), 0.0f);
    EXPECT_FLOAT_EQ(joint->MinDistance(), 0.0f);
    EXPECT_FLOAT_EQ(joint->MaxDistance(), 1.0f);
    EXPECT_FALSE(joint->AutoConfigureConnectedAnchor());
}

TEST_F(Catcher, OnlyListedBonesWithBodiesAreCaught) {
    struct Case {
        CatchType type;
        bool removeHeadBody;
    };
    // The first three cases list other bones, while the last lists the head but takes its body
    // away. That one must stay last, because the world is shared and nothing here gives the body
    // back.
    for (const Case c :
         {Case{CatchType::MakeKinematik, false}, Case{CatchType::MakeKinematikAndAttach, false},
          Case{CatchType::SpringJoint, false}, Case{CatchType::SpringJoint, true}}) {
        engine::LogCapture log;  // a joint left without its body says so
        if (c.removeHeadBody) {
            // A bone whose body is gone: the spring mode neither joins nor records it.
            world.Destroy(Body(*head));
            Frames(1);
        }
        // The head's holder is number 0; a catcher for the hands only ignores it.
        RagdollBoneCatcher& hands = MakeCatcher(
            c.type, c.removeHeadBody ? std::vector<int32_t>{0} : std::vector<int32_t>{10, 20}, HeadTop());
        Frames(2);
        EXPECT_EQ(hands.HeldCount(), 0u) << int(c.type);
        EXPECT_EQ(catcherObject->GetComponent<engine::SpringJoint>(), nullptr) << int(c.type);
        // In the last case the head has no body left for Body() to return.
        if (!c.removeHeadBody) {
            EXPECT_FALSE(Body(*head).IsKinematic()) << int(c.type);
        }
        // The old catcher must be gone before the next pass puts another in the same place and
        // overwrites the pointer to it.
        world.Destroy(*catcherObject);
        Frames(1);
    }
}

TEST_F(Catcher, MakeKinematikFreezesWithoutRecording) {
    RagdollBoneCatcher& catcher = MakeCatcher(CatchType::MakeKinematik, {0}, HeadTop());
    Frames(2);
    EXPECT_TRUE(Body(*head).IsKinematic());
    // This mode keeps no record, so a zero count does not mean that nothing was caught; the body's
    // kinematic flag shows it.
    EXPECT_EQ(catcher.HeldCount(), 0u);
}

TEST_F(Catcher, EmptyListRemovesTheCatcher) {
    // The position is far from the character, so the removal comes from the empty list and not
    // from a touch.
    MakeCatcher(CatchType::MakeKinematik, {}, {5, 5, 5});
    Frames(1);
    EXPECT_EQ(catcherObject->GetComponent<RagdollBoneCatcher>(), nullptr);
}

}  // namespace
}  // namespace ragdoll_test
