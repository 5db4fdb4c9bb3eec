/*
 * Checks that a ragdoll description is validated, and that a valid one turns into nested objects
 * with bodies, colliders and joints. The tests start from the same three-part arm: one damages a
 * copy per case and reads the reported problem, the others build it under a root or over existing
 * objects. The results are parallel arrays indexed like the description's parts, which is how the
 * tests match objects, bodies, colliders and joints. The last test makes sure that a refused build
 * leaves the scene unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/RagdollDescription.h"

namespace physics_test {
namespace {

using engine::RagdollCollider;
using engine::RagdollDescription;
using engine::RagdollPart;

// Three parts in a chain: a box root, an upper arm turned 30° about z, and a forearm whose collider is
// turned to run along z; the forearm hangs from the arm's end.
RagdollDescription Arm() {
    // The result has to pass Validate as it stands, since the tests that build it and the cases
    // that break one field both rely on that.
    RagdollDescription d;
    RagdollPart root;
    root.name = "root";
    root.mass = 2.0f;
    RagdollCollider box;
    box.kind = RagdollCollider::Kind::Box;
    box.boxSize = glm::vec3(0.4f, 0.6f, 0.3f);
    box.center = glm::vec3(0, 0.1f, 0);
    root.colliders = {box};
    RagdollPart upper;
    upper.name = "upper";
    // Parents are indices into parts and must point to an earlier entry, so the order of d.parts
    // below matters.
    upper.parent = 0;
    upper.localPosition = glm::vec3(0.3f, 0.2f, 0);
    upper.localRotation = engine::Transform::EulerToQuat({0, 0, 30});
    RagdollCollider capsule;
    capsule.direction = 0;
    capsule.radius = 0.05f;
    capsule.height = 0.3f;
    capsule.center = glm::vec3(0.15f, 0, 0);
    upper.colliders = {capsule};
    upper.mass = 0.4f;
    upper.joint.axis = glm::vec3(1, 0, 0);
    // Must not be parallel to the axis, or validation rejects the joint.
    upper.joint.swingAxis = glm::vec3(0, 0, 1);
    upper.joint.lowTwist = {-30.0f, 0.0f, 0.0f};
    upper.joint.highTwist = {45.0f, 0.0f, 0.0f};
    // Starts as a copy, so the joint axes, the twist limits and the capsule's size and centre
    // carry over unless replaced below.
    RagdollPart lower = upper;
    lower.name = "lower";
    lower.parent = 1;
    lower.localPosition = glm::vec3(0.3f, 0, 0);
    // glm takes w first, so this is the identity. Without it the forearm would keep the copied 30°
    // and bend by that much again relative to the upper arm.
    lower.localRotation = glm::quat(1, 0, 0, 0);
    // A collider turned against its part is what leads the builder to give it an object of its
    // own, which the rest pose test checks.
    lower.colliders[0].rotation = engine::Transform::EulerToQuat({0, 90, 0});
    lower.colliders[0].direction = 2;
    lower.mass = 0.3f;
    d.parts = {root, upper, lower};
    return d;
}

// Needs no world: validation works on the description alone.
TEST(RagdollDescription, ValidateNamesThePartAndFieldOfTheFirstProblem) {
    struct Case {
        const char* what;
        std::function<void(RagdollDescription&)> breakIt;
        const char* message;  // a fragment of the problem; empty: valid
    };
    // Each case changes one thing in a valid arm. NaN has its own case beside zero because
    // comparisons with NaN are false, so a plain test for mass <= 0 would let it through. The
    // swing axis (-2, 0, 0) against the axis (1, 0, 0) shows that neither sign nor length hides
    // parallel axes. A low twist of 50 exceeds the high limit of 45.
    const Case cases[] = {
        {"as built", [](RagdollDescription&) {}, ""},
        {"no parts", [](RagdollDescription& d) { d.parts.clear(); }, "at least one part"},
        {"root with a parent", [](RagdollDescription& d) { d.parts[0].parent = 1; },
         "part 0 'root': the first part"},
        {"parent after the child", [](RagdollDescription& d) { d.parts[1].parent = 2; },
         "part 1 'upper': parent must be an earlier part"},
        {"parent is itself", [](RagdollDescription& d) { d.parts[2].parent = 2; }, "part 2 'lower': parent"},
        {"name twice", [](RagdollDescription& d) { d.parts[2].name = "upper"; }, "used by part 1"},
        {"empty name", [](RagdollDescription& d) { d.parts[1].name.clear(); }, "name is empty"},
        {"zero mass", [](RagdollDescription& d) { d.parts[2].mass = 0.0f; }, "'lower': mass"},
        {"NaN mass", [](RagdollDescription& d) { d.parts[2].mass = std::nanf(""); }, "'lower': mass"},
        {"flat box", [](RagdollDescription& d) { d.parts[0].colliders[0].boxSize.y = 0.0f; },
         "collider 0: box size"},
        {"capsule along w", [](RagdollDescription& d) { d.parts[1].colliders[0].direction = 3; },
         "direction"},
        {"swing axis along the axis",
         [](RagdollDescription& d) { d.parts[1].joint.swingAxis = glm::vec3(-2, 0, 0); },
         "'upper': joint: swing axis is parallel"},
        {"no axis", [](RagdollDescription& d) { d.parts[2].joint.axis = glm::vec3(0); }, "joint: axis"},
        {"twist low above high", [](RagdollDescription& d) { d.parts[1].joint.lowTwist.limit = 50.0f; },
         "twist"},
        {"swing past 177", [](RagdollDescription& d) { d.parts[2].joint.swing2.limit = 178.0f; },
         "swing limits"},
        {"negative swing", [](RagdollDescription& d) { d.parts[2].joint.swing1.limit = -5.0f; },
         "swing limits"},
        {"rotation not unit", [](RagdollDescription& d) { d.parts[1].localRotation = glm::quat(2, 0, 0, 0); },
         "local rotation"},
        // The root's joint is never built, so what it holds does not matter.
        {"root joint ignored", [](RagdollDescription& d) { d.parts[0].joint.axis = glm::vec3(0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh arm per case, so one case's damage does not leak into the next.
        RagdollDescription d = Arm();
        c.breakIt(d);
        const std::string problem = d.Validate();
        // Valid cases need an exact comparison: find("") succeeds on any string, so the fragment
        // check would pass whatever problem was reported.
        if (*c.message == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
    }
}

class Ragdoll : public PhysicsTest {};

TEST_F(Ragdoll, BuildsNestedBodiesInTheRestPoseJoinedToTheirParents) {
    const RagdollDescription d = Arm();
    engine::SceneObject& root = Object("ragdoll", glm::vec3(1, 2, 3));
    engine::RagdollBodySettings settings;
    settings.layer = 6;
    settings.material = std::make_shared<engine::PhysicsMaterial>(engine::PhysicsMaterial{0.2f, 0.5f});
    const engine::RagdollParts built = engine::InstantiateRagdoll(d, root, settings);
    // Stops the test here if the build failed, since the loop indexes the arrays up to 2.
    ASSERT_EQ(built.objects.size(), 3u);
    const std::vector<glm::mat4> rest = d.RestPose();
    // The rest pose is relative to the ragdoll's root object. That object is moved but not turned,
    // so a translation is its whole transform.
    const glm::mat4 rootMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(d.parts[i].name);
        engine::SceneObject& o = *built.objects[i];
        EXPECT_EQ(o.Name(), d.parts[i].name);
        EXPECT_EQ(o.Layer(), 6);
        // Column 3 of a glm matrix holds the translation.
        const glm::vec3 expected = glm::vec3((rootMatrix * rest[i])[3]);
        EXPECT_LT(glm::length(o.transform().Position() - expected), 1e-5f);
        EXPECT_FLOAT_EQ(built.bodies[i]->Mass(), d.parts[i].mass);
        ASSERT_EQ(built.colliders[i].size(), 1u);
        EXPECT_FLOAT_EQ(built.colliders[i][0]->EffectiveMaterial().bounciness, 0.5f);
        const engine::Transform* parent = o.transform().Parent();
        // The root part hangs under the given object and has no joint. Leaving the loop body here
        // also keeps its parent index from being used to look up a part.
        if (i == 0) {
            EXPECT_EQ(built.joints[i], nullptr);
            EXPECT_EQ(parent, &root.transform());
            continue;
        }
        const size_t p = size_t(d.parts[i].parent);
        EXPECT_EQ(parent, &built.objects[p]->transform()) << "parts nest like the skeleton";
        ASSERT_NE(built.joints[i], nullptr);
        EXPECT_EQ(built.joints[i]->ConnectedBody(), built.bodies[p]);
        EXPECT_FLOAT_EQ(built.joints[i]->LowTwistLimit().limit, d.parts[i].joint.lowTwist.limit);
        EXPECT_FLOAT_EQ(built.joints[i]->HighTwistLimit().limit, d.parts[i].joint.highTwist.limit);
    }
    // The upper arm's world turn is the description's, so the elbow sits 0.3 m along the tilted arm.
    const glm::vec3 elbow = built.objects[2]->transform().Position();
    const glm::vec3 shoulder = built.objects[1]->transform().Position();
    // The root is not turned, so the arm's 30° holds in world space too: 0.3 * sin 30° = 0.15 m of
    // rise.
    EXPECT_NEAR(elbow.y - shoulder.y, 0.3f * std::sin(glm::radians(30.0f)), 1e-4f);
    // A turned collider gets a frame of its own under its part, on the part's layer.
    engine::SceneObject& holder = built.colliders[2][0]->sceneObject();
    EXPECT_NE(&holder, built.objects[2]);
    EXPECT_EQ(holder.transform().Parent(), &built.objects[2]->transform());
    EXPECT_EQ(holder.Layer(), 6);
    // The collider sits on a child object without being cut off from its part: it still belongs to
    // the part's body.
    EXPECT_EQ(built.colliders[2][0]->AttachedRigidbody(), built.bodies[2]);
}

TEST_F(Ragdoll, ChainFallingAboutAHeldRootHoldsTogether) {
    FloorIn(world);
    const RagdollDescription d = Arm();
    engine::SceneObject& root = Object("ragdoll", glm::vec3(0, 3, 0));
    const engine::RagdollParts built = engine::InstantiateRagdoll(d, root);
    // Set before the first step, otherwise the root would fall along with the arm.
    built.bodies[0]->SetIsKinematic(true);  // the root hangs in the air; the arm falls about it
    // The largest gap over all steps and both joints, so a brief separation counts even if the
    // joint closes again.
    float worstGap = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        // Starts at 1 because the root has no joint.
        for (size_t k = 1; k < 3; ++k) {
            const engine::CharacterJoint& j = *built.joints[k];
            const engine::Rigidbody& own = *built.bodies[k];
            const engine::Rigidbody& other = *j.ConnectedBody();
            // Each anchor is local to its own body. Turned and shifted into world space, the two
            // describe the same socket, so their distance is how far the joint has come apart.
            const glm::vec3 a = own.Position() + own.Rotation() * j.Anchor();
            const glm::vec3 b = other.Position() + other.Rotation() * j.ConnectedAnchor();
            worstGap = std::max(worstGap, glm::length(a - b));
        }
    }
    // A limb stopping hard at its limits pulls at its socket; it must not visibly come apart.
    EXPECT_LT(worstGap, 0.02f);
    // The arm hangs: its end is below the shoulder.
    EXPECT_LT(built.objects[2]->transform().Position().y, built.objects[1]->transform().Position().y);
}

TEST_F(Ragdoll, LaidOverExistingObjectsKeepsTheirPose) {
    const RagdollDescription d = Arm();
    engine::SceneObject& a = Object("boneA", glm::vec3(0, 1, 0));
    engine::SceneObject& b = Object("boneB", glm::vec3(0.5f, 1.5f, 0), &a.transform());
    engine::SceneObject& c = Object("boneC", glm::vec3(0.5f, 2.0f, 0.5f), &b.transform());
    // This overload takes one existing object per part, in the order of the parts.
    const engine::RagdollParts built = engine::InstantiateRagdoll(d, {&a, &b, &c});
    ASSERT_EQ(built.bodies.size(), 3u);
    // Compared exactly: the pose must be left alone, not recomputed to nearly the same value.
    EXPECT_EQ(c.transform().Position(), glm::vec3(0.5f, 2.0f, 0.5f))
        << "an animated pose is kept, not the rest pose";
    EXPECT_EQ(built.joints[2]->ConnectedBody(), built.bodies[1]);
    // The description's name for this part, lower, is not applied to an existing object.
    EXPECT_EQ(c.Name(), "boneC");
}

TEST_F(Ragdoll, InvalidDescriptionOrObjectCountBuildsNothingAndSaysWhy) {
    // Created before the builds so that it is there when they log their errors.
    engine::LogCapture log;
    RagdollDescription bad = Arm();
    bad.parts[1].parent = 5;
    engine::SceneObject& root = Object("ragdoll", glm::vec3(0));
    EXPECT_TRUE(engine::InstantiateRagdoll(bad, root).objects.empty());
    // The refusal comes before any object is created, so no half-built parts are left under the
    // root.
    EXPECT_TRUE(root.Children().empty());
    EXPECT_TRUE(log.Contains("ragdoll not built: part 1 'upper'"));
    // The description is valid here; one object for three parts is what gets it refused.
    EXPECT_TRUE(engine::InstantiateRagdoll(Arm(), {&root}).bodies.empty());
    EXPECT_TRUE(log.Contains("3 parts but 1 objects"));
    // Holds after both refusals: the count is checked before any component is added to the objects
    // passed in.
    EXPECT_EQ(root.GetComponent<engine::Rigidbody>(), nullptr);
}

}  // namespace
}  // namespace physics_test
