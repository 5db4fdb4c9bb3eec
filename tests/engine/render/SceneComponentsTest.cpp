/*
 * Tests the particle burst, line renderer, material and mesh renderer through their public calls,
 * with no window or drawing. The burst tests share a fixture whose world, object and component are
 * built afresh for each test; time moves only when a test ticks that world, so state read straight
 * after Play is the state at launch. The other tests build what they need locally, and two of them
 * capture the log to check that bad input is reported.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ParticleBurstTest : public ::testing::Test {
protected:
    engine::World world;
    // Members initialise in declaration order, so the world must stay above the object, and the
    // object above the burst.
    engine::SceneObject& object = world.CreateObject("burst");
    engine::ParticleBurst& burst = object.AddComponent<engine::ParticleBurst>();

    // Runs after the burst has been added and before the test body, so every test starts from the
    // same seed.
    ParticleBurstTest() { engine::Random::SeedAll(11); }
    void Run(float seconds) {
        // Whole frames only, so a run can overshoot the asked time by up to about one frame;
        // lifetimes in the tests leave more room than that.
        for (float t = 0.0f; t < seconds; t += kFrame) world.Tick(kFrame);
    }
};

TEST_F(ParticleBurstTest, PlayThrowsCountParticlesInsideTheConeAroundTheObjectsUp) {
    object.transform().SetPosition({1, 2, 3});
    object.transform().SetEulerAngles({0, 0, 90});  // +y turned towards -x
    burst.count = 200;
    burst.spread = 30.0f;
    burst.Play();
    ASSERT_EQ(burst.Particles().size(), 200u);
    const glm::vec3 axis = object.transform().Up();
    for (const auto& p : burst.Particles()) {
        // Exact equality holds because no tick has moved the particles yet.
        EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
        float cosAngle = glm::dot(glm::normalize(p.velocity), axis);
        // Cosine falls as the angle grows, so within 30 degrees means at least about 0.866; the
        // small slack absorbs rounding.
        ASSERT_GE(cosAngle, std::cos(glm::radians(30.0f)) - 1e-4f);
        ASSERT_LE(glm::length(p.velocity), burst.speed + 1e-4f);
    }
}

// A burst's size is a matter of looks: changing it must not change what the game's own random source
// gives next (which doll spawns, which level repeats).
TEST_F(ParticleBurstTest, BurstsLeaveTheGameplayRandomSourceAlone) {
    // Reseeds on each call, so both draws start from the same state and can differ only through
    // the burst.
    auto nextGameplayDrawAfterBurstOf = [&](int count) {
        engine::Random::SeedAll(3);
        burst.count = count;
        burst.Play();
        return engine::Random::Global().NextU64();
    };
    EXPECT_EQ(nextGameplayDrawAfterBurstOf(0), nextGameplayDrawAfterBurstOf(300));
}

TEST_F(ParticleBurstTest, GravityPullsParticlesDownAtItsRate) {
    burst.count = 1;
    burst.spread = 0.0f;
    burst.speed = 5.0f;
    burst.gravity = 10.0f;
    // Long enough that the particle outlives the tick and index 0 stays valid.
    burst.lifetime = 5.0f;
    burst.Play();
    const float v0 = burst.Particles()[0].velocity.y;
    world.Tick(0.1f);
    // 10 units/s² over 0.1 s takes 1 off the upward speed.
    EXPECT_NEAR(burst.Particles()[0].velocity.y, v0 - 1.0f, 1e-4f);
}

TEST_F(ParticleBurstTest, BurstEndsByItselfAndCanRemoveItsObject) {
    burst.lifetime = 0.5f;
    burst.destroyWhenDone = true;
    burst.Play();
    // Once the object is destroyed, the fixture's references to it and the burst dangle, so the
    // end is checked through this handle alone.
    engine::Handle<engine::SceneObject> handle(&object);
    Run(0.3f);
    EXPECT_TRUE(burst.IsPlaying());
    // About 0.6 s in total, past the 0.5 s lifetime.
    Run(0.3f);
    EXPECT_FALSE(handle) << "the object goes once its last particle is gone";
}

TEST_F(ParticleBurstTest, PlayOnEnableStartsOnTheNextFrameAndOnEachReEnabling) {
    burst.playOnEnable = true;  // set after the component was added, as code does
    burst.lifetime = 0.2f;
    EXPECT_FALSE(burst.IsPlaying());
    world.Tick(kFrame);
    EXPECT_TRUE(burst.IsPlaying());
    Run(0.3f);
    EXPECT_FALSE(burst.IsPlaying());
    object.SetActive(false);
    // Off and on with no tick between still counts as a re-enabling.
    object.SetActive(true);
    world.Tick(kFrame);
    EXPECT_TRUE(burst.IsPlaying());
}

TEST_F(ParticleBurstTest, ParticlesFadeAndShrinkOverTheirLife) {
    burst.Play();
    // Copies, so ages can be set by hand without touching the live particles.
    engine::ParticleBurst::Particle young = burst.Particles()[0], old = young;
    young.age = 0.0f;
    old.age = old.lifetime * 0.9f;
    EXPECT_FLOAT_EQ(burst.ColorOf(young).a, burst.startColor.a);
    EXPECT_LT(burst.ColorOf(old).a, 0.3f);
    EXPECT_LT(burst.SizeOf(old), burst.SizeOf(young));
}

TEST(LineRendererTest, PointsGrowShrinkAndRejectBadIndices) {
    engine::World world;
    auto& line = world.CreateObject("line").AddComponent<engine::LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(1, {1, 2, 3});
    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(2), glm::vec3(1, 2, 3)) << "a new point copies the last one";
    {
        engine::LogCapture log;
        // With three points the valid indices are 0 to 2, so this is the first one out of range;
        // the count must stay 3 afterwards.
        line.SetPosition(3, {9, 9, 9});
        EXPECT_TRUE(log.Contains("point 3"));
    }
    EXPECT_EQ(line.PositionCount(), 3);
    line.SetPositionCount(0);
    EXPECT_EQ(line.PositionCount(), 0);
}

TEST(LineRendererTest, LocalPointsFollowTheObject) {
    engine::World world;
    engine::SceneObject& o = world.CreateObject("line");
    o.transform().SetPosition({10, 0, 0});
    auto& line = o.AddComponent<engine::LineRenderer>();
    line.SetPositions({{0, 1, 0}});
    std::vector<glm::vec3> out;
    line.WorldPositions(out);
    // Points count as world space by default, so the object's x of 10 is not added.
    EXPECT_EQ(out[0], glm::vec3(0, 1, 0));
    line.useWorldSpace = false;
    // The reused vector must be refilled from the start, or index 0 would still hold the earlier
    // result.
    line.WorldPositions(out);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(out[0], glm::vec3(10, 1, 0), 1e-5f)));
}

TEST(MaterialTest, MissingColourReadsWhiteWithOneWarning) {
    // Grey rather than white, so the fallback cannot be mistaken for the material's own colour.
    auto m = engine::Material::Lit(glm::vec4(0.5f));
    engine::LogCapture log;
    EXPECT_EQ(m->GetColor("Color_missing_for_test"), glm::vec4(1.0f));
    EXPECT_EQ(m->GetColor("Color_missing_for_test"), glm::vec4(1.0f));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("Color_missing_for_test"));
}

TEST(MaterialTest, BackdropOffersBothNamedColours) {
    auto m = engine::Material::Backdrop(glm::vec4(0.1f), glm::vec4(0.2f));
    // The two colours differ, so swapped arguments would show.
    EXPECT_EQ(m->GetColor("Color_4426999063b847ddb3ca0200d0cd3a69"), glm::vec4(0.1f));
    EXPECT_EQ(m->GetColor("Color_c2df8d538a29426d87cca79e3feeba9c"), glm::vec4(0.2f));
}

TEST(MeshRendererTest, ColourWithoutASharedMaterialMakesAnInstanceOfItsOwn) {
    engine::World world;
    auto& r = world.CreateObject("r").AddComponent<engine::MeshRenderer>();
    EXPECT_EQ(r.DrawnMaterial(), nullptr);
    r.SetColor("Color_4426999063b847ddb3ca0200d0cd3a69", glm::vec4(0.3f));
    // Asserted, so a missing material stops the test before its colour is read.
    ASSERT_NE(r.DrawnMaterial(), nullptr);
    EXPECT_EQ(r.GetColor("Color_4426999063b847ddb3ca0200d0cd3a69"), glm::vec4(0.3f));
}

}  // namespace
