#pragma once
#include <glm/vec3.hpp>

namespace engine {

class SceneObject;
class Collider;

// What a contact or trigger report tells each side. Pointers are valid during the hook only.
struct Contact {
    SceneObject* other = nullptr;  // the other side's rigid body object, or its collider's object
    Collider* otherCollider = nullptr;
    Collider* thisCollider = nullptr;
    glm::vec3 point{0.0f};               // world position of the deepest contact point
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // points from the other side toward this one
    glm::vec3 relativeVelocity{0.0f};    // this side's velocity minus the other's, metres per second
};

}  // namespace engine
