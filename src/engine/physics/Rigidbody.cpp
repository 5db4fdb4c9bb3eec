/*
 * Keeps a body's settings in the component and mirrors them into a Bullet body while the component
 * has a slot in the physics scene. Setters store their value first and push it on only when there
 * is a slot, so settings can be made at any time. Velocities, forces and sleep need a live dynamic
 * body, and such calls do nothing without a slot or on a kinematic one. Pose reads fall back to
 * the transform when there is no slot.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/Scene.h"

namespace engine {

using physics_internal::ToBt;
using physics_internal::ToGlm;

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnabled() { PhysicsWorld::Of(world()).scene().AddBody(*this); }
// Also serves OnDestroyed; the slot test makes it do nothing for a body that is not in the scene.
void Rigidbody::OnDisabled() {
    if (_slot) PhysicsWorld::Of(world()).scene().RemoveBody(*this);
}
void Rigidbody::OnDestroyed() { OnDisabled(); }

void Rigidbody::ApplySettings() {
    if (_slot) PhysicsWorld::Of(world()).scene().ApplyBodySettings(*_slot);
}

void Rigidbody::SetMass(float kilograms) {
    _mass = std::max(kilograms, 1e-4f);
    ApplySettings();
}
void Rigidbody::SetDrag(float drag) {
    _drag = std::max(drag, 0.0f);
    ApplySettings();
}
void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(drag, 0.0f);
    ApplySettings();
}
void Rigidbody::SetUseGravity(bool use) {
    if (_useGravity == use) return;
    _useGravity = use;
    ApplySettings();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    if (_kinematic == kinematic) return;
    _kinematic = kinematic;
    if (!_slot) return;
    // A body that starts simulating begins from where its transform is, at rest.
    if (!kinematic) _slot->rb->setInterpolationWorldTransform(_slot->rb->getWorldTransform());
    ApplySettings();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    if (_collisionDetection == mode) return;
    _collisionDetection = mode;
    ApplySettings();
}

void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
    _centerOfMass = local;
    _explicitCenterOfMass = true;
    // The running body is not changed here, only marked. WorldCenterOfMass reads the Bullet body,
    // so it does not show the new value straight after this call.
    if (_slot) _slot->structureDirty = true;
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
    if (_slot) return ToGlm(_slot->rb->getCenterOfMassPosition());
    return transform().Position() + transform().Rotation() * _centerOfMass;
}

glm::vec3 Rigidbody::Position() const {
    if (!_slot) return transform().Position();
    const btTransform& w = _slot->rb->getWorldTransform();
    // Bullet places a body's origin at its centre of mass, so the rotated offset is taken off to
    // get back to the object's origin. Unrotated, with com (0, 0.5, 0) and a Bullet origin of (0,
    // 2, 0), the result is (0, 1.5, 0).
    return ToGlm(w.getOrigin()) - ToGlm(w.getRotation()) * _slot->com;
}

glm::quat Rigidbody::Rotation() const {
    if (!_slot) return transform().Rotation();
    return ToGlm(_slot->rb->getWorldTransform().getRotation());
}

void Rigidbody::MovePosition(const glm::vec3& position) { transform().SetPosition(position); }
void Rigidbody::MoveRotation(const glm::quat& rotation) { transform().SetRotation(rotation); }

glm::vec3 Rigidbody::Velocity() const {
    return _slot ? ToGlm(_slot->rb->getLinearVelocity()) : glm::vec3(0.0f);
}
glm::vec3 Rigidbody::AngularVelocity() const {
    return _slot ? ToGlm(_slot->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::Thaw() {
    if (_slot && _slot->frozen) PhysicsWorld::Of(world()).scene().Wake(*_slot);
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (!_slot || _kinematic) return;
    Thaw();
    _slot->rb->setLinearVelocity(ToBt(velocity));
    // Setting a velocity does not wake a Bullet body by itself, and a sleeping one would not move.
    // The same call closes the other methods that push the body.
    _slot->rb->activate(true);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!_slot || _kinematic) return;
    Thaw();
    _slot->rb->setAngularVelocity(ToBt(velocity));
    _slot->rb->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (!_slot || _kinematic) return;
    Thaw();
    btRigidBody& rb = *_slot->rb;
    // Bullet wants the lever arm from the centre of mass in world axes, not the world point
    // itself.
    const btVector3 r = ToBt(worldPoint) - rb.getCenterOfMassPosition();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying first cancels it out: 3 m/s² on a 2 kg
            // body is applied as 6 N. VelocityChange does the same with an impulse.
            rb.applyForce(f * btScalar(_mass), r);
            break;
        case ForceMode::Force:
            rb.applyForce(f, r);
            break;
        case ForceMode::VelocityChange:
            rb.applyImpulse(f * btScalar(_mass), r);
            break;
        case ForceMode::Impulse:
            rb.applyImpulse(f, r);
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    // Pushing at the centre of mass makes the lever arm zero, so the body gains no spin.
    AddForceAtPosition(force, WorldCenterOfMass(), mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!_slot || _kinematic) return;
    Thaw();
    btRigidBody& rb = *_slot->rb;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        // The two mass-free modes change the spin directly: per second of step, or at once.
        case ForceMode::Acceleration:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * World::kFixedStep);
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t);
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddExplosionForce(float strength, const glm::vec3& center, float radius,
                                  float upwardsModifier, ForceMode mode) {
    // The negated test also refuses a NaN radius, and it keeps the division by radius below valid.
    if (!_slot || _kinematic || !(radius > 0.0f)) return;
    const glm::vec3 body = WorldCenterOfMass();
    // Range and falloff use the real centre; upwardsModifier changes only the direction.
    const float distance = glm::length(body - center);
    if (distance >= radius) return;
    // Lowering the centre tilts the push upward, the way a blast on the ground throws things up.
    glm::vec3 away = body - (center - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(away);
    // A body right at the lowered centre has no direction to be pushed in, so it goes straight up.
    away = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    // With strength 100 and radius 4, a body 3 m along x and an upwardsModifier of 4 give the
    // direction (0.6, 0.8, 0) and a falloff of 0.25, so the push is (15, 20, 0).
    AddForce(away * (strength * (1.0f - distance / radius)), mode);
}

bool Rigidbody::IsSleeping() const { return _slot && _slot->rb->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
    if (!_slot || _kinematic) return;
    // Velocities are cleared first so that the body does not resume its old motion when it wakes.
    _slot->rb->setLinearVelocity(btVector3(0, 0, 0));
    _slot->rb->setAngularVelocity(btVector3(0, 0, 0));
    _slot->rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_slot && !_kinematic) PhysicsWorld::Of(world()).scene().Wake(*_slot);
}

}  // namespace engine
