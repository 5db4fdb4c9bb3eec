#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace engine {

// Keyframes of one property of one bone, found by the bone's scene object name.
struct ClipChannel {
    enum class Property { Translation, Rotation, Scale };
    enum class Interpolation { Step, Linear, CubicSpline };

    std::string bone;
    Property property = Property::Rotation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;       // seconds, ascending, at least one
    std::vector<glm::vec4> values;  // one per key (xyz, or a quaternion as xyzw); cubic: in-tangent,
                                    // value, out-tangent per key

    // The value at `time`, held at the ends. Rotations turn the short way and come out unit length.
    glm::vec4 Sample(float time) const;
    glm::quat SampleRotation(float time) const;
    glm::vec3 SampleVector(float time) const { return glm::vec3(Sample(time)); }
};

// A named motion: channels over a common length, played once or looping.
struct AnimationClip {
    std::string name;
    std::vector<ClipChannel> channels;

    float Duration() const;  // the last key time of all channels
    const ClipChannel* Find(const std::string& bone, ClipChannel::Property property) const;
};

inline glm::quat ToQuat(const glm::vec4& xyzw) { return glm::quat(xyzw.w, xyzw.x, xyzw.y, xyzw.z); }
inline glm::vec4 ToVec4(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }

}  // namespace engine
