#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

namespace physics_internal {
struct BodySlot;
class Scene;
}  // namespace physics_internal

// How the rendered transform of a body moves between physics steps.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// How hard the engine tries not to let a body pass through thin geometry. Every mode but Discrete turns
// on swept-sphere continuous detection for the body; ContinuousDynamic is what fast doll parts use.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Force: newtons over one step; Acceleration: metres per second² whatever the mass;
// Impulse: newton-seconds at once; VelocityChange: metres per second at once whatever the mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A simulated (or kinematic) body. Its colliders are those on its own object and on descendants that
// have no nearer body; without any it still moves but touches nothing. The transform follows the body
// after every physics step; moving the transform by code teleports a dynamic body and drives a kinematic
// one (bodies it touches are pushed and carried).
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    void SetMass(float kilograms);  // > 0; smaller values are clamped to 1e-4
    // Drag slows the body by a factor 1 / (1 + drag·dt) per step: 0 = none, 10 = heavy (held doll).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return _kinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyInterpolation Interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation mode) { _interpolation = mode; }
    CollisionDetectionMode CollisionDetection() const { return _collisionDetection; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    // Centre of mass in the body's local space (unscaled), metres. Until set it follows the colliders:
    // the volume-weighted middle of their centres.
    glm::vec3 CenterOfMass() const { return _centerOfMass; }
    void SetCenterOfMass(const glm::vec3& local);
    glm::vec3 WorldCenterOfMass() const;

    // Pose of the body as the simulation sees it (the transform may be interpolated for rendering).
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // A kinematic body's target for the next step; a dynamic body is teleported.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    glm::vec3 Velocity() const;  // metres per second, world space
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;  // radians per second, world space
    void SetAngularVelocity(const glm::vec3& velocity);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    // Pushes the body away from `center` (lowered by `upwardsModifier` metres, which lifts the push) with
    // `strength` scaled by 1 − distance / radius; a body whose centre of mass is at or beyond `radius`
    // gets nothing.
    void AddExplosionForce(float strength, const glm::vec3& center, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    friend class physics_internal::Scene;
    void ApplySettings();
    void Thaw();  // a frozen body (see the physics scene) simulates again before it is pushed

    physics_internal::BodySlot* _slot = nullptr;  // owned by the physics world while enabled
    glm::vec3 _centerOfMass{0.0f};
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode _collisionDetection = CollisionDetectionMode::Discrete;
    bool _explicitCenterOfMass = false;
    bool _useGravity = true;
    bool _kinematic = false;
};

}  // namespace engine
