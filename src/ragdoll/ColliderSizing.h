#pragma once
#include <vector>

#include <glm/vec3.hpp>

namespace dolljar {

// The default capsule of a bone's collider holder, in the holder's local units (its local z runs along
// the bone toward the next bone outward, its local y along the swing axis).
struct CapsuleShape {
    float radius = 0.0f;
    float height = 0.0f;  // end to end, hemispheres included
    int direction = 2;    // local axis: 0 x, 1 y, 2 z
    glm::vec3 center{0.0f};
};

// `length` is the world distance to the next bone outward (0 when there is none) and `worldScale` the
// holder's world scale x, which turns that length into local units.
CapsuleShape DefaultCapsule(int layer, int cell, float length, float worldScale);

// Collider volumes in world units for a world scale s (the holder's world scale x).
float CapsuleVolume(float radius, float height, float s);
float SphereVolume(float radius, float s);
float BoxVolume(const glm::vec3& size, float s);

// Shares `total` over bodies in proportion to their collider volumes. When every volume is zero (no
// colliders at all) the bodies share it equally instead of dividing by zero.
std::vector<float> ShareMass(float total, const std::vector<float>& volumes);

}  // namespace dolljar
