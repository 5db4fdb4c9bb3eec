#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/RagdollDescription.h"
#include "engine/physics/SpringJoint.h"

namespace physics_test {
namespace {

using engine::Rigidbody;
using engine::SceneObject;
using engine::World;

constexpr int kStepsPerSecond = 50;

class Sleep : public PhysicsTest {
protected:
    void SetUp() override { physics.SetGravity(glm::vec3(0, -9.81f, 0)); }

    // A small ragdoll: a box torso with a capsule head and two two-part capsule legs, nested like a
    // skeleton, jointed with limits. Thin limbs on stiff limits are what jitter in a pile.
    static const engine::RagdollDescription& SmallDoll() {
        static const engine::RagdollDescription doll = [] {
            engine::RagdollDescription d;
            engine::RagdollPart torso;
            torso.name = "torso";
            engine::RagdollCollider box;
            box.kind = engine::RagdollCollider::Kind::Box;
            box.boxSize = glm::vec3(0.3f, 0.4f, 0.2f);
            torso.colliders = {box};
            d.parts.push_back(torso);
            auto limb = [&d](const char* name, int parent, const glm::vec3& offset, float length) {
                engine::RagdollPart p;
                p.name = name;
                p.parent = parent;
                p.localPosition = offset;
                engine::RagdollCollider capsule;
                capsule.radius = 0.05f;
                capsule.height = length;
                p.colliders = {capsule};
                p.mass = 0.3f;
                p.joint.anchor = glm::vec3(0, length * 0.5f, 0);
                p.joint.axis = glm::vec3(0, 1, 0);
                p.joint.swingAxis = glm::vec3(1, 0, 0);
                p.joint.lowTwist = {-10.0f, 0.0f, 0.0f};
                p.joint.highTwist = {10.0f, 0.0f, 0.0f};
                p.joint.swing1 = {60.0f, 0.0f, 0.0f};
                p.joint.swing2 = {15.0f, 0.0f, 0.0f};
                d.parts.push_back(p);
            };
            limb("head", 0, glm::vec3(0, 0.37f, 0), 0.3f);
            limb("thighL", 0, glm::vec3(-0.08f, -0.37f, 0), 0.34f);
            limb("shinL", 2, glm::vec3(0, -0.36f, 0), 0.34f);
            limb("thighR", 0, glm::vec3(0.08f, -0.37f, 0), 0.34f);
            limb("shinR", 4, glm::vec3(0, -0.36f, 0), 0.34f);
            return d;
        }();
        return doll;
    }
    std::vector<Rigidbody*> Doll(const glm::vec3& at) {
        return engine::InstantiateRagdoll(SmallDoll(), Object("doll", at)).bodies;
    }

    // A 2 m × 2 m box with 3 m walls on the floor.
    void Jar() {
        Floor();
        StaticBox("wall", glm::vec3(-1.25f, 1.5f, 0), glm::vec3(0.5f, 3, 2));
        StaticBox("wall", glm::vec3(1.25f, 1.5f, 0), glm::vec3(0.5f, 3, 2));
        StaticBox("wall", glm::vec3(0, 1.5f, -1.25f), glm::vec3(2, 3, 0.5f));
        StaticBox("wall", glm::vec3(0, 1.5f, 1.25f), glm::vec3(2, 3, 0.5f));
    }

    std::vector<Rigidbody*> Pile(int dolls) {
        std::vector<Rigidbody*> all;
        for (int i = 0; i < dolls; ++i) {
            const glm::vec3 at(-0.4f + 0.8f * float(i % 2), 1.0f + 1.2f * float(i / 2),
                               0.3f * float(i % 3) - 0.3f);
            for (Rigidbody* rb : Doll(at)) all.push_back(rb);
        }
        return all;
    }

    // Steps until every body sleeps or the time runs out; the seconds it took, or -1.
    float SecondsUntilAsleep(const std::vector<Rigidbody*>& bodies, float limitSeconds) {
        for (int step = 1; step <= int(limitSeconds * kStepsPerSecond); ++step) {
            Steps(1);
            if (AllAsleep(bodies)) return float(step) / kStepsPerSecond;
        }
        return -1.0f;
    }
    static bool AllAsleep(const std::vector<Rigidbody*>& bodies) {
        for (const Rigidbody* rb : bodies)
            if (!rb->IsSleeping()) return false;
        return true;
    }
    static bool AnyAsleep(const std::vector<Rigidbody*>& bodies) {
        for (const Rigidbody* rb : bodies)
            if (rb->IsSleeping()) return true;
        return false;
    }
};

TEST_F(Sleep, SettledPileOfDollsFallsAsleepTogether) {
    Jar();
    const std::vector<Rigidbody*> pile = Pile(8);
    // Nothing sleeps while the pile still moves: the island goes to sleep as one.
    for (int step = 0; step < 2 * kStepsPerSecond; ++step) {
        Steps(1);
        ASSERT_FALSE(AnyAsleep(pile))
            << "a part slept " << step << " steps after the drop, with dolls still falling";
    }
    const float seconds = SecondsUntilAsleep(pile, 25.0f);
    EXPECT_GT(seconds, 0.0f) << "the settled pile never fell asleep";
    // Nobody hangs in the air: every part rests inside the jar, on the floor or on another doll.
    for (const Rigidbody* rb : pile) {
        EXPECT_LT(rb->Position().y, 3.0f);
        EXPECT_GT(rb->Position().y, 0.0f);
    }
}

TEST_F(Sleep, DollDroppedOnSleepingPileWakesItAndThePileGives) {
    Jar();
    const std::vector<Rigidbody*> pile = Pile(4);
    ASSERT_GT(SecondsUntilAsleep(pile, 25.0f), 0.0f);
    std::vector<glm::vec3> before;
    for (const Rigidbody* rb : pile) before.push_back(rb->Position());

    std::vector<Rigidbody*> dropped = Doll(glm::vec3(0, 2.8f, 0));
    for (Rigidbody* rb : dropped) rb->SetVelocity(glm::vec3(0, -6, 0));
    bool woke = false;
    for (int step = 0; step < kStepsPerSecond && !woke; ++step) {
        Steps(1);
        woke = !AllAsleep(pile);
    }
    ASSERT_TRUE(woke) << "the pile slept through a doll landing on it";
    Steps(kStepsPerSecond);
    float largestShift = 0.0f;
    for (size_t i = 0; i < pile.size(); ++i)
        largestShift = std::max(largestShift, glm::length(pile[i]->Position() - before[i]));
    EXPECT_GT(largestShift, 0.01f) << "the pile woke but did not give under the new doll";
    // The new doll lands on the pile, not through it or above it.
    EXPECT_LT(dropped[0]->Position().y, 2.0f);
}

// A body shaken in place against a resting one, as a limb wedged in a pile is by the solver, stops
// waking it once it has stayed in place a moment: the resting box falls asleep again and stays so, though
// the shaking goes on at a speed that wakes it from a body on its way somewhere.
TEST_F(Sleep, BodyShakenInPlaceLetsWhatItTouchesSleep) {
    Floor();
    Rigidbody& below = DynamicBox("below", glm::vec3(0, 0.25f, 0));
    ASSERT_GT(SecondsUntilAsleep({&below}, 5.0f), 0.0f);
    Rigidbody& shaken = DynamicBox("shaken", glm::vec3(0, 0.6f, 0), glm::vec3(0.2f));
    int asleepSteps = 0, wokenSteps = 0;
    for (int step = 0; step < 5 * kStepsPerSecond; ++step) {
        shaken.SetVelocity(glm::vec3(step % 2 ? 2.0f : -2.0f, 0, 0));
        Steps(1);
        asleepSteps = below.IsSleeping() ? asleepSteps + 1 : 0;
        wokenSteps += !below.IsSleeping();
    }
    EXPECT_GT(wokenSteps, 0) << "the shaking never woke the box below, even at first";
    EXPECT_GE(asleepSteps, 2 * kStepsPerSecond) << "the box below was woken again and again";
    EXPECT_FALSE(shaken.IsSleeping());
}

// A box asleep near the edge of a support that code then changes: it must fall to the floor 1 m below,
// not stay hanging where the support was.
TEST_F(Sleep, BodyRestingOnSupportChangedByCodeFallsWithIt) {
    struct Case {
        const char* what;
        bool kinematicBody;
        std::function<void(SceneObject&)> change;
    };
    const Case cases[] = {
        {"kinematic body moved down", true,
         [](SceneObject& s) { s.transform().SetPosition(glm::vec3(0, -1, 0)); }},
        {"static collider moved down", false,
         [](SceneObject& s) { s.transform().SetPosition(glm::vec3(0, -1, 0)); }},
        {"static collider scaled narrow", false,
         [](SceneObject& s) { s.transform().SetLocalScale(glm::vec3(0.2f, 1.0f, 0.2f)); }},
        {"static collider disabled", false,
         [](SceneObject& s) { s.GetComponent<engine::BoxCollider>()->SetEnabled(false); }},
        {"kinematic body destroyed", true, [](SceneObject& s) { s.world().Destroy(s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        engine::PhysicsWorld::Of(world).SetGravity(glm::vec3(0, -9.81f, 0));
        SceneObject& floor = world.CreateObject("floor");
        floor.transform().SetPosition(glm::vec3(0, -1.5f, 0));
        floor.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(20, 1, 20));
        SceneObject& support = world.CreateObject("support");
        support.transform().SetPosition(glm::vec3(0, 0, 0));
        support.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(2, 0.4f, 2));
        if (c.kinematicBody) support.AddComponent<Rigidbody>().SetIsKinematic(true);
        SceneObject& box = world.CreateObject("box");
        box.transform().SetPosition(glm::vec3(0.7f, 0.45f, 0));
        box.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.5f));
        Rigidbody& rb = box.AddComponent<Rigidbody>();
        for (int i = 0; i < 5 * kStepsPerSecond; ++i) world.Tick(World::kFixedStep);
        ASSERT_TRUE(rb.IsSleeping());
        c.change(support);
        for (int i = 0; i < 2 * kStepsPerSecond; ++i) world.Tick(World::kFixedStep);
        EXPECT_LT(rb.Position().y, -0.5f) << "the box stayed where its support was";
    }
}

TEST_F(Sleep, BodiesOnAKinematicBodyStandingStillSleepAndWakeWhenItMoves) {
    SceneObject& platform = StaticBox("platform", glm::vec3(0, 0, 0), glm::vec3(4, 0.4f, 4));
    platform.AddComponent<Rigidbody>().SetIsKinematic(true);
    Rigidbody& box = DynamicBox("box", glm::vec3(0, 0.45f, 0));
    Steps(5 * kStepsPerSecond);
    ASSERT_TRUE(box.IsSleeping()) << "a kinematic body that stands still keeps what rests on it awake";
    for (int i = 1; i <= kStepsPerSecond; ++i) {  // it lifts by 1 m over a second, gently
        platform.transform().SetPosition(glm::vec3(0, 0.02f * float(i), 0));
        Steps(1);
    }
    EXPECT_FALSE(box.IsSleeping());
    EXPECT_NEAR(box.Position().y, 1.45f, 0.05f) << "the box was not carried up";
}

TEST_F(Sleep, BodyHangingStillFromASpringSleepsAndWakesWhenItsAnchorMovesOrLetsGo) {
    SceneObject& anchor = Object("anchor", glm::vec3(0, 5, 0));
    anchor.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& spring = anchor.AddComponent<engine::SpringJoint>();
    spring.SetSpring(50.0f);
    spring.SetDamper(5.0f);
    Rigidbody& ball = DynamicSphere("ball", glm::vec3(0, 5, 0), 0.1f);
    ball.SetDrag(2.0f);
    spring.SetConnectedBody(&ball);
    Steps(8 * kStepsPerSecond);
    ASSERT_TRUE(ball.IsSleeping()) << "a spring holding a body still keeps it awake for good";
    const float hanging = ball.Position().y;

    anchor.transform().SetPosition(glm::vec3(1, 5, 0));
    Steps(3 * kStepsPerSecond);
    EXPECT_NEAR(ball.Position().x, 1.0f, 0.1f) << "the ball did not follow its anchor";

    Steps(8 * kStepsPerSecond);
    ASSERT_TRUE(ball.IsSleeping());
    spring.SetConnectedBody(nullptr);  // let go
    Steps(kStepsPerSecond / 2);
    EXPECT_LT(ball.Position().y, hanging - 0.5f) << "the ball stayed in the air after it was let go";
}

// A child body that is not interpolated under one that is: the parent's view must not carry the child
// off its pose between steps, which the next step would take as a move by code.
TEST_F(Sleep, ChildBodyKeepsItsPoseUnderAnInterpolatedParent) {
    physics.SetGravity(glm::vec3(0.0f));
    Rigidbody& parent = DynamicBox("parent", glm::vec3(0, 0, 0));
    parent.SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    SceneObject& childObject = Object("child", glm::vec3(3, 0, 0), &parent.transform());
    Box(childObject, glm::vec3(0.5f));
    Rigidbody& child = childObject.AddComponent<Rigidbody>();
    Steps(1);
    parent.SetVelocity(glm::vec3(1, 0, 0));
    for (int i = 0; i < 20; ++i) world.Tick(World::kFixedStep * 0.5f);  // frames between steps
    EXPECT_NEAR(child.Position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(child.transform().Position().x, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
