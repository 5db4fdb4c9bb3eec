#pragma once
#include <glm/vec3.hpp>

namespace engine {

class Collider;
class Rigidbody;

// The closest hit of a ray cast. Pointers are valid until the end of the frame (destruction) at most.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;      // the body the collider belongs to, null for a static collider
    glm::vec3 point{0.0f};               // world position of the hit
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // surface normal at the hit, world space, unit length
    float distance = 0.0f;               // from the ray's origin to the point, metres
};

// Whether a query sees trigger colliders.
enum class QueryTriggers { Collide, Ignore };

}  // namespace engine
