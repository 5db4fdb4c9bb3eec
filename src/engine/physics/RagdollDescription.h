#pragma once
// A ragdoll as data: its parts (bodies), their colliders, masses and rest pose, and the character
// joint that ties each part but the first to its parent part. One description is checked once
// (Validate) and turned into scene objects in one place (InstantiateRagdoll), whether the ragdoll is
// built from nothing (the jar's dolls) or laid over a character's existing bones.
//
// Conventions (the same as the physics components'):
// - Lengths in metres, angles in degrees, masses in kilograms.
// - A part's frame is its object's frame. `localPosition` / `localRotation` place it in its parent
//   part's frame (the ragdoll root's for the first part): the rest pose. Joints are built in that pose,
//   so the rest pose is also the joints' rest orientation.
// - Colliders sit in the part's frame: `center` offsets them, `rotation` turns them (a turned collider
//   gets a child object of its own). Several colliders on one part make one compound body.
// - A joint lives on the child part. `anchor` is the pivot in the child's frame (its origin by default);
//   the twist axis and the swing axis are directions in the child's frame and must not be parallel.
//   Twist runs from lowTwist to highTwist about the axis (−180–180, low ≤ high); swing 1 is about the
//   swing axis (0–177, held at 85 by the solver), swing 2 about axis × swingAxis (0–177).
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class SceneObject;
class Collider;

struct RagdollCollider {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Capsule;
    glm::vec3 boxSize{0.1f};  // box: edge lengths
    float radius = 0.05f;     // sphere and capsule
    float height = 0.2f;      // capsule, end to end (caps included)
    int direction = 1;        // capsule axis in the part's frame: 0 = x, 1 = y, 2 = z
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct RagdollJoint {
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};
    JointLimit lowTwist{-20.0f, 0.0f, 0.0f};
    JointLimit highTwist{70.0f, 0.0f, 0.0f};
    JointLimit swing1{40.0f, 0.0f, 0.0f};
    JointLimit swing2{40.0f, 0.0f, 0.0f};
    JointLimitSpring twistSpring;
    JointLimitSpring swingSpring;
};

struct RagdollPart {
    std::string name;
    int parent = -1;  // index of an earlier part; -1 only for the first part
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<RagdollCollider> colliders;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    RagdollJoint joint;  // unused on the first part
};

struct RagdollDescription {
    std::vector<RagdollPart> parts;  // parents before children

    // Empty when the description can be built; otherwise the first problem, naming the part and field.
    std::string Validate() const;
    // Each part's rest frame in the ragdoll root's space, in part order.
    std::vector<glm::mat4> RestPose() const;
};

// How the built bodies behave in the scene; the same for every part.
struct RagdollBodySettings {
    int layer = 0;
    std::shared_ptr<PhysicsMaterial> material;  // null: the engine default
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;
};

// What was built, in part order.
struct RagdollParts {
    std::vector<SceneObject*> objects;
    std::vector<Rigidbody*> bodies;
    std::vector<CharacterJoint*> joints;  // null for the first part
    std::vector<std::vector<Collider*>> colliders;
};

// Bare part objects nested like a skeleton under `root` (each under its parent part), in the rest
// pose, for a caller that adds its own children before the bodies (InstantiateRagdoll below).
std::vector<SceneObject*> CreateRagdollObjects(const RagdollDescription& ragdoll, SceneObject& root);
// CreateRagdollObjects, then the bodies on them. The description must validate; an invalid one builds
// nothing and logs why.
RagdollParts InstantiateRagdoll(const RagdollDescription& ragdoll, SceneObject& root,
                                const RagdollBodySettings& settings = {});
// Bodies, colliders and joints on existing objects, one per part in part order (a character's bones);
// their current pose is kept and becomes the joints' rest orientation.
RagdollParts InstantiateRagdoll(const RagdollDescription& ragdoll, const std::vector<SceneObject*>& objects,
                                const RagdollBodySettings& settings = {});

}  // namespace engine
