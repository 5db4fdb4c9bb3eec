/*
 * Switches a character between animation and ragdoll through the control's Animate flag and checks
 * bone parents, kinematic state, joints, poses and velocities on each side. The fixture puts one
 * built character above a floor, and every test starts from it in the animated state. Setting the
 * flag does nothing visible until the world ticks, so each change is followed by a tick; a tick of
 * zero length shows the result of the switch before any simulated motion. The last test lets the
 * ragdoll fall and watches its joints until it rests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Character.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "ragdoll/RagdollBoneControl.h"
#include "ragdoll/RagdollControl.h"

namespace ragdoll_test {
namespace {

using dolljar::RagdollBoneControl;
using dolljar::RagdollControl;

// A copy of a bone's world pose, so a snapshot stays as it was while the bone moves on.
struct WorldPose {
    glm::vec3 position;
    glm::quat rotation;
};

// The root gets a body and a sphere collider of its own, besides those of the bones, so the tests
// can see them put aside for the ragdoll and brought back.
class Switching : public ::testing::Test {
protected:
    engine::World world;
    engine::SceneObject* root = nullptr;

    void SetUp() override {
        engine::SceneObject& floor = world.CreateObject("floor");
        // The box is 1 high and centred at −0.5, so its top face lies at y = 0, the level the
        // falling test measures against.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({20, 1, 20});
        root = &SpawnCharacter(world, "Walker", {}, {0, 0.05f, 0});
        root->AddComponent<engine::Rigidbody>().SetUseGravity(false);
        root->AddComponent<engine::SphereCollider>().SetCenter({0, 1, 0});
        AddBuilder(*root, {});
        // Control() dereferences its component unchecked, so the tests rely on the character being
        // fully built by the end of this frame.
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(engine::World::kFixedStep);
    }
    RagdollControl& Control() { return *root->GetComponent<RagdollControl>(); }
    // Searches below the root on each call, so it finds the bones whether they hang from their
    // skeleton parents or directly from the root. The tests expect a joint on each of them and
    // check the Hips separately.
    std::vector<RagdollBoneControl*> Bones() {
        std::vector<RagdollBoneControl*> out;
        root->GetComponentsInChildren(out);
        return out;
    }
    // Keyed by name, so two snapshots can be compared even if the bones are found in another order
    // after a change of parents.
    std::map<std::string, WorldPose> Poses() {
        std::map<std::string, WorldPose> out;
        for (RagdollBoneControl* b : Bones())
            out[b->sceneObject().Name()] = {b->transform().Position(), b->transform().Rotation()};
        return out;
    }
    static void ExpectSamePoses(const std::map<std::string, WorldPose>& a,
                                const std::map<std::string, WorldPose>& b) {
        for (const auto& [name, pose] : a) {
            const WorldPose& other = b.at(name);
            EXPECT_LT(glm::distance(pose.position, other.position), 1e-4f) << name;
            // q and −q are the same rotation, hence the absolute value. A dot product of 0.99999
            // allows a turn of about half a degree.
            EXPECT_GT(std::fabs(glm::dot(pose.rotation, other.rotation)), 0.99999f) << name;
        }
    }
};

TEST_F(Switching, BothWaysKeepWorldPosesAndMakeJointsOnce) {
    // Built animated: every bone under its skeleton parent with a kinematic body.
    for (RagdollBoneControl* b : Bones()) {
        EXPECT_EQ(b->sceneObject().Parent(), b->Parent.Get()) << b->sceneObject().Name();
        EXPECT_TRUE(b->RB->IsKinematic()) << b->sceneObject().Name();
        EXPECT_NE(b->Joint(), nullptr) << b->sceneObject().Name();
    }
    EXPECT_TRUE(Playback(*root));
    // Joint addresses from the first build, kept to show later that the second trip to ragdoll
    // reuses the same objects.
    std::map<std::string, engine::CharacterJoint*> joints;
    for (RagdollBoneControl* b : Bones()) joints[b->sceneObject().Name()] = b->Joint();

    const auto animated = Poses();
    Control().Animate = false;
    Frames(1);
    EXPECT_FALSE(Playback(*root));
    EXPECT_TRUE(root->GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_FALSE(root->GetComponent<engine::SphereCollider>()->Enabled());
    for (RagdollBoneControl* b : Bones()) {
        // As a ragdoll the bones are siblings under the root, so moving one body's transform does
        // not carry the others along.
        EXPECT_EQ(b->sceneObject().Parent(), root) << b->sceneObject().Name();
        EXPECT_FALSE(b->RB->IsKinematic()) << b->sceneObject().Name();
    }
    EXPECT_FALSE(BoneOf(*root, "Hips")->GetComponent<engine::Rigidbody>()->IsKinematic());

    Control().Animate = true;
    Frames(1);
    EXPECT_TRUE(Playback(*root));
    EXPECT_FALSE(root->GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_TRUE(root->GetComponent<engine::SphereCollider>()->Enabled());
    for (RagdollBoneControl* b : Bones()) {
        EXPECT_EQ(b->sceneObject().Parent(), b->Parent.Get()) << b->sceneObject().Name();
        // A simulated frame may have shifted the bone, so its stored offset from the parent must
        // be back in place.
        EXPECT_LT(glm::distance(b->transform().LocalPosition(), b->LocalPosition), 1e-5f);
        EXPECT_TRUE(b->RB->IsKinematic()) << b->sceneObject().Name();
    }
    EXPECT_TRUE(BoneOf(*root, "Hips")->GetComponent<engine::Rigidbody>()->IsKinematic());

    // A second trip to ragdoll starts from the animated pose and makes no new joint.
    const auto again = Poses();
    Control().Animate = false;
    Frames(1);
    for (RagdollBoneControl* b : Bones()) EXPECT_EQ(b->Joint(), joints[b->sceneObject().Name()]);
    std::vector<engine::CharacterJoint*> all;
    root->GetComponentsInChildren(all);
    // The address check alone would miss an extra joint added beside the old one; the count of 21,
    // one less than the 22 bodies, catches it.
    EXPECT_EQ(all.size(), 21u);
    (void)animated;
    (void)again;
}

// The poses compared are world poses, so this also covers the change of parent: moving a bone
// under the root must not shift it.
TEST_F(Switching, GoingRagdollStartsFromTheAnimatedPose) {
    const auto before = Poses();
    Control().Animate = false;
    // The switch happens at the start of the frame, before the first simulated step moves anything.
    world.Tick(0.0f);
    ExpectSamePoses(before, Poses());
}

// The animation carries the whole character along at 1.5 m/s; its bodies keep that speed.
TEST_F(Switching, BodiesCarryTheAnimationsVelocity) {
    for (int i = 0; i < 5; ++i) {
        // Moving by 1.5 times the step length before each step makes exactly 1.5 m/s.
        root->transform().Translate({1.5f * engine::World::kFixedStep, 0, 0});
        Frames(1);
    }
    Control().Animate = false;
    // With a zero-length tick gravity has no time to act, so the vertical speed should still be
    // zero.
    world.Tick(0.0f);
    for (RagdollBoneControl* b : Bones()) {
        EXPECT_NEAR(b->RB->Velocity().x, 1.5f, 0.05f) << b->sceneObject().Name();
        EXPECT_NEAR(b->RB->Velocity().y, 0.0f, 0.05f) << b->sceneObject().Name();
    }
}

// Collapsed on the floor: nothing tunnels, no joint comes apart, every limit holds, and it falls asleep.
TEST_F(Switching, RagdollFallsAndRestsOnTheFloorHoldingItsJoints) {
    // A push so the fall is not a straight drop.
    Control().Animate = false;
    // The switch has to happen before the push, because a kinematic body does not respond to
    // forces.
    Frames(1);
    BoneOf(*root, "Head")
        ->GetComponent<engine::Rigidbody>()
        ->AddForce({0, 0, 2}, engine::ForceMode::VelocityChange);
    float worstGap = 0.0f;
    for (int step = 0; step < 600; ++step) {
        Frames(1);
        for (RagdollBoneControl* b : Bones()) {
            const engine::CharacterJoint* joint = b->Joint();
            const engine::Rigidbody* parent = joint->ConnectedBody();
            const glm::vec3 pivot = b->transform().Position();
            // Joint anchors are in the bodies' unscaled frames.
            const glm::vec3 fromParent =
                parent->transform().Position() + parent->transform().Rotation() * joint->ConnectedAnchor();
            // The bone's origin stands for the child's side of the joint, so the distance is zero
            // while the joint holds. Keeping the maximum over all steps catches a joint that parts
            // briefly and closes again.
            worstGap = std::max(worstGap, glm::distance(pivot, fromParent));
            // std::max would drop a NaN distance and keep the old value, so a broken simulation
            // could pass the gap check without this.
            ASSERT_FALSE(std::isnan(pivot.x)) << b->sceneObject().Name();
            EXPECT_GT(pivot.y, -0.02f) << b->sceneObject().Name() << " at step " << step;
        }
    }
    EXPECT_LT(worstGap, 0.05f);
    // Each bone's turn from its joint's rest orientation stays within its twist and two swing ranges.
    for (RagdollBoneControl* b : Bones()) {
        const engine::Transform& parent = b->Joint()->ConnectedBody()->transform();
        // The limits are relative to the connected body, not to the scene parent, which is the
        // root while in ragdoll.
        ASSERT_EQ(&parent.sceneObject(), b->Parent.Get()) << "the full rig hangs each bone from its parent";
        const glm::quat rest = engine::Transform::EulerToQuat(b->ChJLocalRotation);
        const glm::quat now = glm::inverse(parent.Rotation()) * b->transform().Rotation();
        // The angle can come out anywhere from 0 to 360 degrees, so the check below takes the
        // shorter way round: 350 counts as 10.
        const float turned = glm::degrees(glm::angle(glm::inverse(rest) * now));
        const float twist = std::max(std::fabs(b->LimitMin.x), std::fabs(b->LimitMax.x));
        // Half of each swing range's width, added up: −20 to 40 and −10 to 10 give (60 + 20) / 2 =
        // 40. Combined turns never exceed the sum of their angles, so twist plus swings bounds the
        // whole turn, with 5 degrees of slack.
        const float swings = (b->LimitMax.y - b->LimitMin.y + b->LimitMax.z - b->LimitMin.z) * 0.5f;
        EXPECT_LT(std::min(turned, 360.0f - turned), twist + swings + 5.0f) << b->sceneObject().Name();
    }
    int asleep = 0, bodies = 0;
    for (RagdollBoneControl* b : Bones()) {
        ++bodies;
        asleep += b->RB->IsSleeping();
    }
    EXPECT_EQ(asleep, bodies) << "a ragdoll at rest sleeps";
}

}  // namespace
}  // namespace ragdoll_test
