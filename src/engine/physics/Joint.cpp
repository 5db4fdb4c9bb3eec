/*
 * Keeps joints in step with the physics scene and records the pose in which their bodies were
 * connected. Enabling captures that rest pose and then adds the joint. The base and character
 * joint setters store their value and call MarkChanged, which reaches the scene only while the
 * joint has a slot.
 */
#include "engine/physics/Joint.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/internal/Scene.h"

namespace engine {

Joint::Joint() = default;
Joint::~Joint() = default;

Rigidbody* Joint::OwnBody() const { return GetComponent<Rigidbody>(); }

void Joint::OnEnabled() {
    if (!_slot) {
        // Comes before AddJoint so the scene receives a joint whose rest pose is already set. A
        // joint enabled again after its bodies moved takes the new pose as its rest.
        CaptureRest();
        PhysicsWorld::Of(world()).scene().AddJoint(*this);
    }
}
void Joint::OnDisabled() {
    if (_slot) PhysicsWorld::Of(world()).scene().RemoveJoint(*this);
}
void Joint::OnDestroyed() { OnDisabled(); }

void Joint::MarkChanged() {
    if (_slot) PhysicsWorld::Of(world()).scene().JointChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    // Needs the new body stored first, since the rest pose is expressed in that body's frame.
    // Passing the same body again also renews the rest pose.
    CaptureRest();
    MarkChanged();
}

// Leaves the connected anchor as it was, even in automatic mode, until the next CaptureRest.
void Joint::SetAnchor(const glm::vec3& local) {
    _anchor = local;
    MarkChanged();
}

void Joint::SetConnectedAnchor(const glm::vec3& point) {
    // In automatic mode this point lasts only until the next CaptureRest overwrites it.
    _connectedAnchor = point;
    MarkChanged();
}

void Joint::SetAutoConfigureConnectedAnchor(bool automatic) {
    _autoConfigure = automatic;
    // Renews the rest rotation too, not just the connected anchor.
    if (automatic) CaptureRest();
    MarkChanged();
}

// Frames here are unscaled: position and rotation of each object, as the bodies use them.
void Joint::CaptureRest() {
    const Transform& own = transform();
    const glm::vec3 worldAnchor = own.Position() + own.Rotation() * _anchor;
    Rigidbody* other = _connectedBody.Get();
    if (!other) {
        // With no connected body the world is the reference frame, so rotation and anchor are
        // stored in world terms.
        _restRotation = own.Rotation();
        if (_autoConfigure) _connectedAnchor = worldAnchor;
        return;
    }
    const Transform& base = other->transform();
    const glm::quat invBase = glm::inverse(base.Rotation());
    _restRotation = invBase * own.Rotation();
    // With both objects unrotated, own position (1, 2, 0), anchor (0, 1, 0) and the other body at
    // (1, 5, 0), the world anchor is (1, 3, 0) and the connected anchor (0, -2, 0).
    if (_autoConfigure) _connectedAnchor = invBase * (worldAnchor - base.Position());
}

// Negative values become 0 in these four setters. Each is clamped alone, so minimum and maximum
// distance are not compared.
void SpringJoint::SetSpring(float newtonsPerMetre) { _spring = std::max(newtonsPerMetre, 0.0f); }
void SpringJoint::SetDamper(float newtonSecondsPerMetre) { _damper = std::max(newtonSecondsPerMetre, 0.0f); }
void SpringJoint::SetMinDistance(float metres) { _minDistance = std::max(metres, 0.0f); }
void SpringJoint::SetMaxDistance(float metres) { _maxDistance = std::max(metres, 0.0f); }

void CharacterJoint::SetAxis(const glm::vec3& local) {
    _axis = local;
    MarkChanged();
}
void CharacterJoint::SetSwingAxis(const glm::vec3& local) {
    _swingAxis = local;
    MarkChanged();
}
// Limits are stored as given; low ≤ high is the caller's to keep, as this setter and the next do
// not compare them.
void CharacterJoint::SetLowTwistLimit(const JointLimit& limit) {
    _lowTwist = limit;
    MarkChanged();
}
void CharacterJoint::SetHighTwistLimit(const JointLimit& limit) {
    _highTwist = limit;
    MarkChanged();
}
void CharacterJoint::SetSwing1Limit(const JointLimit& limit) {
    _swing1 = limit;
    MarkChanged();
}
void CharacterJoint::SetSwing2Limit(const JointLimit& limit) {
    _swing2 = limit;
    MarkChanged();
}
void CharacterJoint::SetTwistLimitSpring(const JointLimitSpring& spring) {
    _twistSpring = spring;
    MarkChanged();
}
void CharacterJoint::SetSwingLimitSpring(const JointLimitSpring& spring) {
    _swingSpring = spring;
    MarkChanged();
}

}  // namespace engine
