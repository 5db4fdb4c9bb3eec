/*
 * Evaluates keyframed channels at a given time and answers questions about a clip's length and
 * content. A sample first settles the held ends, then finds the two keys around the time and
 * blends them by the step, linear or cubic rule. Rotations pass through the same path as xyzw
 * vectors and become quaternions only where blending or normalizing needs them.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

namespace {

// Hermite basis on one key interval (glTF's cubic spline; tangents are scaled by the interval).
glm::vec4 Hermite(const glm::vec4& p0, const glm::vec4& m0, const glm::vec4& p1, const glm::vec4& m1,
                  float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
}

glm::quat ShortSlerp(glm::quat a, glm::quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;  // q and -q are the same turn: take the short way
    return glm::normalize(glm::slerp(a, b, t));
}

}  // namespace

glm::vec4 ClipChannel::Sample(float time) const {
    if (times.empty()) return glm::vec4(0.0f);
    const bool cubic = interpolation == Interpolation::CubicSpline;
    // Cubic channels store three entries per key, so the value of key 2 is entry 7, between its
    // in-tangent at 6 and its out-tangent at 8.
    auto value = [&](size_t key) { return values[cubic ? 3 * key + 1 : key]; };
    if (time <= times.front()) return value(0);
    if (time >= times.back()) return value(times.size() - 1);
    // The end checks above ensure that the key found here has one before it. With keys at 0, 1 and
    // 3 and a time of 1.5, next is 2, prev is 1 and t is 0.25.
    const size_t next =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const size_t prev = next - 1;
    const float span = times[next] - times[prev];
    const float t = span > 0.0f ? (time - times[prev]) / span : 0.0f;
    switch (interpolation) {
        case Interpolation::Step:
            return value(prev);
        case Interpolation::Linear:
            if (property == Property::Rotation)
                return ToVec4(ShortSlerp(ToQuat(value(prev)), ToQuat(value(next)), t));
            return glm::mix(value(prev), value(next), t);
        case Interpolation::CubicSpline: {
            glm::vec4 v =
                Hermite(value(prev), values[3 * prev + 2] * span, value(next), values[3 * next] * span, t);
            if (property == Property::Rotation) v = ToVec4(glm::normalize(ToQuat(v)));
            return v;
        }
    }
    return value(prev);
}

glm::quat ClipChannel::SampleRotation(float time) const {
    const glm::quat q = ToQuat(Sample(time));
    // An empty channel samples as all zeros, which has no direction to normalize, so it becomes
    // the identity turn.
    const float len = glm::length(q);
    return len > 0.0f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

float AnimationClip::Duration() const {
    float d = 0.0f;
    for (const ClipChannel& c : channels)
        if (!c.times.empty()) d = std::max(d, c.times.back());
    return d;
}

const ClipChannel* AnimationClip::Find(const std::string& bone, ClipChannel::Property property) const {
    for (const ClipChannel& c : channels)
        if (c.bone == bone && c.property == property) return &c;
    return nullptr;
}

}  // namespace engine
