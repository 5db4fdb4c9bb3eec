#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Rigidbody;
class CharacterJoint;
}  // namespace engine

namespace dolljar {

// The joint record of one bone (every bone but the Hips): where it hangs in the animated skeleton and
// the joint that holds it to the bone it hangs from while it is simulated. The joint is made on the first
// switch to physics and kept; later switches only re-parent the bone and toggle its body.
class RagdollBoneControl : public engine::Component {
public:
    engine::Handle<engine::SceneObject> Root;  // the character root
    engine::Handle<engine::Rigidbody> RB;      // the bone's body, once made
    glm::vec3 ChJLocalRotation{0.0f};          // Euler degrees the bone takes while its joint is made
    glm::vec3 axis{0.0f};                      // twist axis, bone's local frame
    glm::vec3 swingAxis{0.0f};                 // swing axis, bone's local frame
    glm::vec3 LimitMin{0.0f};                  // degrees: x twist, y first swing, z second swing
    glm::vec3 LimitMax{0.0f};
    engine::Handle<engine::SceneObject> ChJbodyToConnect;  // the bone this one hangs from; empty: no joint
    float ChJSpring = 0.0f;                                // limit spring, newton-metres per radian
    float ChJDamper = 0.0f;
    engine::Handle<engine::SceneObject> Parent;  // the bone's parent in the animated skeleton
    glm::vec3 LocalPosition{0.0f};               // its local position there

    // Simulated: directly under Root, body dynamic, held by its joint.
    void PhysicsBone();
    // Animated: back under Parent at LocalPosition with a kinematic body; the rotation is the animation's.
    void AnimateBone();

    engine::CharacterJoint* Joint() const { return ChJ.Get(); }
    // Takes the body and joint the character's ragdoll made for this bone.
    void Adopt(engine::Rigidbody* body, engine::CharacterJoint* joint);

private:
    engine::Handle<engine::CharacterJoint> ChJ;
};

// The body on an object, added when it has none.
engine::Rigidbody& BodyOf(engine::SceneObject& object);

}  // namespace dolljar
