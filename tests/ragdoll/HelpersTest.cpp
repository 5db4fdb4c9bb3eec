/*
 * These tests cover the small behaviours around a ragdoll: a button that switches characters
 * between animation and ragdoll, a trigger zone that drops whoever enters, a pin for the depth
 * coordinate, and the holders of bone colliders. Each test owns its world and steps it with
 * Frames. A character from BuiltCharacter gets its RagdollControl during a tick, so tests fetch
 * the control after at least one step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "ragdoll/AnimationOnOff.h"
#include "ragdoll/RagdollBoneColliders.h"
#include "ragdoll/RagdollControl.h"

namespace ragdoll_test {
namespace {

using dolljar::RagdollControl;

void Frames(engine::World& world, int n) {
    for (int i = 0; i < n; ++i) world.Tick(engine::World::kFixedStep);
}

// The returned character has its rig and builder but is not yet a ragdoll; step the world before
// using its control.
engine::SceneObject& BuiltCharacter(engine::World& world, const std::string& name, const glm::vec3& at) {
    engine::SceneObject& root = SpawnCharacter(world, name, {}, at);
    AddBuilder(root, {});
    return root;
}

TEST(AnimationOnOff, FirstClickRagdollsEveryListedCharacter) {
    engine::World world;
    engine::SceneObject& a = BuiltCharacter(world, "A", {0, 0, 0});
    engine::SceneObject& b = BuiltCharacter(world, "B", {3, 0, 0});
    engine::SceneObject& plain = world.CreateObject("no control");
    auto& button = world.CreateObject("button").AddComponent<dolljar::AnimationOnOff>();
    // The null entry and the object without a control stand between the two characters, so the
    // button must pass over both to reach the last one.
    button.GO = {&a, nullptr, &plain, &b};
    Frames(world, 1);
    EXPECT_TRUE(button.Shows());
    // Toggle writes the Animate flags at once, so no tick is needed before they are checked.
    button.Toggle();
    EXPECT_FALSE(button.Shows());
    EXPECT_FALSE(a.GetComponent<RagdollControl>()->Animate);
    EXPECT_FALSE(b.GetComponent<RagdollControl>()->Animate);
    button.Toggle();
    EXPECT_TRUE(a.GetComponent<RagdollControl>()->Animate);
}

TEST(AnimationOffTrigger, ABoneColliderEnteringDropsItsCharacter) {
    engine::World world;
    engine::PhysicsWorld::Of(world).SetGravity(glm::vec3(0.0f));
    engine::SceneObject& hero = BuiltCharacter(world, "Hero", {0, 0, 0});
    engine::SceneObject& zone = world.CreateObject("zone");
    zone.transform().SetPosition({5, 1, 0});
    auto& box = zone.AddComponent<engine::BoxCollider>();
    // Centred at (5, 1, 0), the box covers x from 4.5 to 5.5 and y from -0.5 to 2.5, tall enough
    // to meet the arms at 1.4 and the head at 1.55.
    box.SetSize({1, 3, 1});
    box.SetIsTrigger(true);
    zone.AddComponent<dolljar::AnimationOffTrigger>();
    // A parentless collider passing through does nothing.
    engine::SceneObject& stray = world.CreateObject("stray");
    // The stray has a body and sits at the zone's centre, so it overlaps the trigger from the
    // start.
    stray.AddComponent<engine::Rigidbody>().SetUseGravity(false);
    stray.AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
    stray.transform().SetPosition({5, 1, 0});
    Frames(world, 2);
    RagdollControl& control = *hero.GetComponent<RagdollControl>();
    EXPECT_TRUE(control.Animate);
    // The animated character walks into the zone.
    for (int i = 0; i < 60 && control.Animate; ++i) {
        // The right hand bone is 0.7 ahead of the root, so it reaches the zone's edge at 4.5 after
        // about 38 steps of 0.1. The limit of 60 steps carries the root to 6.0, past the zone, and
        // ends the loop if the trigger never fires.
        hero.transform().Translate({0.1f, 0, 0});
        Frames(world, 1);
    }
    EXPECT_FALSE(control.Animate);
}

TEST(PositionCorection, HoldsTheDepthAndLeavesXAndY) {
    engine::World world;
    engine::SceneObject& o = world.CreateObject("held");
    auto& pin = o.AddComponent<dolljar::PositionCorection>();
    pin.Z = 2.0f;
    // The depth of 7 is replaced by 2 at the next tick, while x and y must come through exactly.
    o.transform().SetPosition({1, 3, 7});
    Frames(world, 1);
    EXPECT_EQ(o.transform().Position(), glm::vec3(1, 3, 2));
}

TEST(RagdollBoneColliders, AHolderWithoutCollidersIsWarnedAndDestroyed) {
    engine::World world;
    engine::SceneObject& root = world.CreateObject("Hero");
    engine::SceneObject& bone = world.CreateObject("arm", &root.transform());
    engine::SceneObject& holder = world.CreateObject("arm Collider", &bone.transform());
    // The collider list stays empty, which is what makes the holder unnecessary. The warning names
    // the character's root, Hero, and not the arm that is the direct parent.
    holder.AddComponent<dolljar::RagdollBoneColliders>();
    // The capture has to exist before the tick that writes the warning.
    engine::LogCapture log;
    Frames(world, 1);
    EXPECT_TRUE(log.Contains("'arm Collider' of 'Hero' has no colliders. Object destroyed as unnecessary."));
    EXPECT_EQ(world.FindObject("arm Collider"), nullptr);
}

// Overlapping capsules of one character ignore each other; another character's still collide.
TEST(RagdollBoneColliders, OverlapsWithinACharacterAreIgnoredOnly) {
    engine::World world;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
    // Holders hang directly under their root, which is what tells characters apart here. All of
    // them stay at the origin, so the capsules of both characters overlap and distance cannot
    // explain a pair that is not ignored.
    auto holder = [&](engine::SceneObject& root, const char* name) -> engine::CapsuleCollider& {
        engine::SceneObject& h = world.CreateObject(name, &root.transform());
        auto& capsule = h.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.1f);
        capsule.SetHeight(0.5f);
        // The list must be filled before the first tick, or the holder would be destroyed as
        // empty.
        h.AddComponent<dolljar::RagdollBoneColliders>().colliders = {&capsule};
        return capsule;
    };
    engine::SceneObject& one = world.CreateObject("one");
    engine::SceneObject& two = world.CreateObject("two");
    engine::CapsuleCollider& a = holder(one, "a");
    engine::CapsuleCollider& b = holder(one, "b");
    engine::CapsuleCollider& other = holder(two, "c");
    Frames(world, 1);
    EXPECT_TRUE(physics.IsIgnoringCollision(a, b));
    EXPECT_FALSE(physics.IsIgnoringCollision(a, other));
    EXPECT_FALSE(physics.IsIgnoringCollision(b, other));
}

}  // namespace
}  // namespace ragdoll_test
