#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationClip.h"

namespace {

using engine::ClipChannel;

glm::quat Turn(float degrees, glm::vec3 axis = {0, 1, 0}) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

ClipChannel Rotations(std::vector<float> times, std::vector<glm::quat> keys,
                      ClipChannel::Interpolation interpolation = ClipChannel::Interpolation::Linear) {
    ClipChannel c;
    c.property = ClipChannel::Property::Rotation;
    c.interpolation = interpolation;
    c.times = std::move(times);
    for (const glm::quat& q : keys) c.values.push_back(engine::ToVec4(q));
    return c;
}

// The angle between two turns, in degrees (0 when they are the same turn, whatever the sign of q).
float Apart(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f *
                        std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST(ClipSampling, RotationsAtKeysBetweenKeysAndPastTheEnds) {
    const ClipChannel c = Rotations({0.5f, 1.5f, 2.5f}, {Turn(0), Turn(90), Turn(90, {1, 0, 0})});
    struct Case {
        float time;
        glm::quat expected;
    };
    const Case cases[] = {
        {0.0f, Turn(0)},  // held before the first key
        {0.5f, Turn(0)},
        {1.5f, Turn(90)},
        {2.5f, Turn(90, {1, 0, 0})},
        {1.0f, Turn(45)},  // halfway: half the turn, about the same axis
        {1.25f, Turn(67.5f)},
        {9.0f, Turn(90, {1, 0, 0})},  // held after the last
    };
    for (const Case& k : cases)
        EXPECT_LT(Apart(c.SampleRotation(k.time), k.expected), 0.05f) << "t=" << k.time;
    EXPECT_NEAR(glm::length(c.SampleRotation(2.0f)), 1.0f, 1e-5f);
}

TEST(ClipSampling, RotationsTurnTheShortWay) {
    // 170 and -170 degrees are 20 degrees apart through 180, with quaternions of opposite sign.
    const ClipChannel c = Rotations({0.0f, 1.0f}, {Turn(170), Turn(-170)});
    ASSERT_LT(glm::dot(engine::ToQuat(c.values[0]), engine::ToQuat(c.values[1])), 0.0f);
    EXPECT_LT(Apart(c.SampleRotation(0.5f), Turn(180)), 0.05f);
    EXPECT_LT(Apart(c.SampleRotation(0.25f), Turn(175)), 0.05f);
}

TEST(ClipSampling, StepHoldsAndCubicFollowsItsTangents) {
    const ClipChannel step = Rotations({0.0f, 1.0f}, {Turn(0), Turn(60)}, ClipChannel::Interpolation::Step);
    EXPECT_LT(Apart(step.SampleRotation(0.99f), Turn(0)), 0.05f);
    EXPECT_LT(Apart(step.SampleRotation(1.0f), Turn(60)), 0.05f);

    // From 0 to 1 over 2 s, leaving at 1 unit per second and arriving flat: at 1 s the Hermite curve is
    // h00·0 + h10·(2·1) + h01·1 + h11·0 = 0.125·2 + 0.5 = 0.75.
    ClipChannel cubic;
    cubic.property = ClipChannel::Property::Translation;
    cubic.interpolation = ClipChannel::Interpolation::CubicSpline;
    cubic.times = {0.0f, 2.0f};
    cubic.values = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}};
    EXPECT_NEAR(cubic.SampleVector(1.0f).x, 0.75f, 1e-5f);
    EXPECT_NEAR(cubic.SampleVector(1.0f).y, 0.5f, 1e-5f);  // no tangents: plain smooth step
    EXPECT_NEAR(cubic.SampleVector(2.0f).z, 1.0f, 1e-5f);

    ClipChannel linear = cubic;
    linear.interpolation = ClipChannel::Interpolation::Linear;
    linear.values = {{0, 0, 0, 0}, {2, 4, -2, 0}};
    EXPECT_EQ(linear.SampleVector(0.5f), glm::vec3(0.5f, 1.0f, -0.5f));
}

}  // namespace
