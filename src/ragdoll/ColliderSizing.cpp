/*
 * Picks a starting capsule for each bone from its place in the chains, and turns collider volumes
 * into body masses. Lengths are converted to the holder's local units first, while the volumes are
 * scaled back to world units.
 */
#include "ragdoll/ColliderSizing.h"

#include <cmath>

namespace dolljar {

namespace {
constexpr float kSphereFactor = 4.1887903f;  // 4/3 π
constexpr float kPi = 3.1415927f;
}  // namespace

CapsuleShape DefaultCapsule(int layer, int cell, float length, float worldScale) {
    const float lengthLocal = worldScale != 0.0f ? length / worldScale : 0.0f;
    CapsuleShape c;
    c.center = {0.0f, 0.0f, lengthLocal * 0.5f};
    const bool arm = layer == 1 || layer == 2;
    const bool leg = layer == 3 || layer == 4;
    // Limbs and the neck overhang each end by one radius, so neighbours overlap at the joint: a
    // local length of 0.3 gives height 0.4 centred at 0.15.
    if (arm || (layer == 0 && cell == 1) || (leg && cell != 1)) {
        c.radius = 0.05f;
        c.height = lengthLocal + 2.0f * c.radius;
        c.direction = 2;
        // A hand starts at the wrist instead of being centred on a length.
        if (arm && cell == 0) c.center = {0.0f, 0.0f, c.radius};
    } else if (layer == 0 && cell == 0) {
        c.radius = 0.08f;
        c.height = 0.2f;
        c.direction = 1;
        c.center = {0.0f, 0.0f, c.radius * 0.5f};
    } else if (layer == 0) {
        c.radius = 0.1f;
        c.height = lengthLocal;
        c.direction = 2;
    } else {  // the foot lies along its swing axis, toward the toes
        c.radius = 0.05f;
        // A local length of 0.3 gives height 0.25, centred 0.15 along y and raised by one radius
        // along z.
        c.height = 2.0f * c.radius + lengthLocal * 0.5f;
        c.direction = 1;
        c.center = {0.0f, lengthLocal * 0.5f, c.radius};
    }
    return c;
}

float CapsuleVolume(float radius, float height, float s) {
    const float r = std::fabs(radius), h = std::fabs(height);
    float volume = kSphereFactor * std::pow(r * s, 3.0f);
    // The two caps make one sphere; a cylinder is added only when the height exceeds them. Radius
    // 0.05 and height 0.4 leave 0.3 of cylinder.
    if (h - 2.0f * r > 0.0f) volume += kPi * (r * s) * (r * s) * ((h - 2.0f * r) * s);
    return volume;
}

float SphereVolume(float radius, float s) { return kSphereFactor * std::pow(std::fabs(radius) * s, 3.0f); }

float BoxVolume(const glm::vec3& size, float s) {
    return std::fabs(size.x) * std::fabs(size.y) * std::fabs(size.z) * s * s * s;
}

std::vector<float> ShareMass(float total, const std::vector<float>& volumes) {
    float sum = 0.0f;
    for (float v : volumes) sum += v;
    std::vector<float> masses(volumes.size(), 0.0f);
    if (volumes.empty()) return masses;
    // A total of 60 over volumes 3 and 1 gives 45 and 15.
    for (size_t i = 0; i < volumes.size(); ++i)
        masses[i] = sum > 0.0f ? total / sum * volumes[i] : total / static_cast<float>(volumes.size());
    return masses;
}

}  // namespace dolljar
