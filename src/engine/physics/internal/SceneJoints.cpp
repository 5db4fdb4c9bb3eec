// The physics scene: character joints, their projection, and springs.
#include "engine/physics/internal/Scene.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/SceneShared.h"

namespace engine::physics_internal {
namespace {

constexpr float kDegToRad = kPi / 180.0f;
// Swing about the middle axis of the joint frame must stay below 90° (the Euler decomposition's pole).
constexpr float kMaxSwing1Degrees = 85.0f;
// How much of a limit overshoot is taken back per step, 0–1: stiffer than Bullet's 0.2, so a doll's
// limbs stop at their limits when piled under other dolls.
constexpr float kLimitErp = 0.6f;
// The same for the joint's pivot: Bullet's default (0.2) lets limbs of a doll under a pile drift
// centimetres off their sockets, 0.9 pulls them back within a step.
constexpr float kPivotErp = 0.9f;
// A joint whose sides still stand further apart than this after the solver has its body moved back
// onto the connected one: a doll hitting the floor at full speed stops its hand in one step and the
// solver cannot stop the torso with it, so the limbs would visibly come off for a moment.
constexpr float kProjectionDistance = 0.015f;  // metres

}  // namespace

// ---- joints ----

void Scene::SyncJoint(JointSlot& slot) {
    if (slot.epoch != _structureEpoch || slot.dirty) {
        slot.epoch = _structureEpoch;
        Rigidbody* own = slot.joint->OwnBody();
        Rigidbody* connected = slot.joint->ConnectedBody();
        BodySlot* ownSlot = own ? own->_slot : nullptr;
        BodySlot* connectedSlot = connected ? connected->_slot : nullptr;
        if (ownSlot != slot.own || connectedSlot != slot.connected) {
            slot.dirty = true;
            WakeBody(slot.own);  // a body let go of (or handed over) must not stay asleep where it was held
            WakeBody(slot.connected);
        }
        slot.own = ownSlot;
        slot.connected = connectedSlot;
        if (!own && !slot.warned) {
            slot.warned = true;
            LogWarning() << "joint on '" << slot.joint->sceneObject().Name()
                         << "' has no rigid body on its object; it holds nothing";
        }
    }
    if (!slot.dirty) return;
    slot.dirty = false;
    _chainDirty = true;
    _groupsDirty = true;
    WakeBody(slot.own);
    WakeBody(slot.connected);
    if (slot.constraint) {
        if (!slot.parked) _dynamics->removeConstraint(slot.constraint.get());
        slot.constraint.reset();
    }
    slot.parked = false;
    if (slot.character && slot.own) BuildCharacterJoint(slot);
}

void Scene::BuildCharacterJoint(JointSlot& slot) {
    const CharacterJoint& j = *slot.character;
    BodySlot& own = *slot.own;
    // The joint frame: x twists about the axis, y swings about the swing axis, z is their cross.
    glm::vec3 x = glm::length(j.Axis()) > 1e-6f ? glm::normalize(j.Axis()) : glm::vec3(1, 0, 0);
    glm::vec3 y = j.SwingAxis() - x * glm::dot(j.SwingAxis(), x);
    if (glm::length(y) < 1e-6f)
        y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(1, 0, 0) - x * x.x;
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(x, y);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // Frames are relative to the bodies' centres of mass.
    const btTransform frameOwn(basis, ToBt(j.Anchor() - own.com));

    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    if (slot.connected) {
        BodySlot& other = *slot.connected;
        // The rest pose taken when the body was connected: this body's frame seen from the other's.
        const btTransform ownInOther(ToBt(j._restRotation),
                                     ToBt(j.ConnectedAnchor() - j._restRotation * j.Anchor()));
        const btTransform frameOther = btTransform(btQuaternion::getIdentity(), ToBt(-other.com)) *
                                       ownInOther * btTransform(btQuaternion::getIdentity(), ToBt(own.com)) *
                                       frameOwn;
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*other.rb, *own.rb, frameOther, frameOwn,
                                                             RO_XYZ);
    } else {
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*own.rb, frameOwn, RO_XYZ);
    }
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    const float lo = std::clamp(std::min(j.LowTwistLimit().limit, j.HighTwistLimit().limit), -180.0f, 180.0f);
    const float hi = std::clamp(std::max(j.LowTwistLimit().limit, j.HighTwistLimit().limit), -180.0f, 180.0f);
    const float s1 = std::clamp(std::abs(j.Swing1Limit().limit), 0.0f, kMaxSwing1Degrees);
    const float s2 = std::clamp(std::abs(j.Swing2Limit().limit), 0.0f, 177.0f);
    // Bullet measures the twist of the first body against the second; ours is the child's against its
    // parent, the other way round.
    c->setAngularLowerLimit(btVector3(-hi, -s1, -s2) * kDegToRad);
    c->setAngularUpperLimit(btVector3(-lo, s1, s2) * kDegToRad);
    for (int axis = 0; axis < 3; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, kPivotErp, axis);
    for (int axis = 3; axis < 6; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, kLimitErp, axis);
    const float twistBounce = std::max(j.LowTwistLimit().bounciness, j.HighTwistLimit().bounciness);
    c->setBounce(3, std::clamp(twistBounce, 0.0f, 1.0f));
    c->setBounce(4, std::clamp(j.Swing1Limit().bounciness, 0.0f, 1.0f));
    c->setBounce(5, std::clamp(j.Swing2Limit().bounciness, 0.0f, 1.0f));
    // A limit spring softens the stop: the usual mapping of spring k and damper c onto error reduction
    // hk / (hk + c) and constraint force mixing 1 / (hk + c).
    auto soften = [this, &c](int axis, const JointLimitSpring& s) {
        if (s.spring <= 0.0f) return;
        const float hk = _stepLength * s.spring;
        const float denominator = hk + std::max(s.damper, 0.0f);
        c->setParam(BT_CONSTRAINT_STOP_ERP, hk / denominator, axis);
        c->setParam(BT_CONSTRAINT_STOP_CFM, 1.0f / denominator, axis);
    };
    soften(3, j.TwistLimitSpring());
    soften(4, j.SwingLimitSpring());
    soften(5, j.SwingLimitSpring());
    _dynamics->addConstraint(c.get(), true);  // joined bodies do not collide with each other
    slot.constraint = std::move(c);
}

// Parents first, so a child is moved onto where its parent ended up.
void Scene::ProjectJoints() {
    const btScalar limit = btScalar(kProjectionDistance);
    for (JointSlot* slot : _chain) {
        btRigidBody& own = *slot->own->rb;
        if (!slot->own->dynamic || !own.isActive()) continue;
        const auto& c = static_cast<const btGeneric6DofSpring2Constraint&>(*slot->constraint);
        const btVector3 onOther = c.getRigidBodyA().getWorldTransform() * c.getFrameOffsetA().getOrigin();
        const btVector3 onOwn = own.getWorldTransform() * c.getFrameOffsetB().getOrigin();
        const btVector3 gap = onOther - onOwn;
        if (gap.length2() <= limit * limit) continue;
        // Only the excess: the solver keeps the rest, so a pressed joint is not snapped about.
        btTransform moved = own.getWorldTransform();
        moved.setOrigin(moved.getOrigin() + gap * (1 - limit / gap.length()));
        own.setWorldTransform(moved);
    }
}

void Scene::ApplySprings(float dt) {
    for (JointSlot* slot : _springs) {
        if (!slot->own) continue;
        const SpringJoint& j = *slot->spring;
        btRigidBody& a = *slot->own->rb;
        btRigidBody* b = slot->connected ? slot->connected->rb.get() : nullptr;
        const btVector3 pa = a.getWorldTransform() * ToBt(j.Anchor() - slot->own->com);
        const btVector3 pb = b ? b->getWorldTransform() * ToBt(j.ConnectedAnchor() - slot->connected->com)
                               : ToBt(j.ConnectedAnchor());
        // Neither side awake (a static or resting anchor counts as asleep): the spring holds them as they
        // are, and keeping them awake would keep a held doll hanging still from ever resting. A move of
        // the anchor by code wakes the body (WakeTouching).
        if (!a.isActive() && !(b && b->isActive())) continue;
        btVector3 delta = pa - pb;
        const btScalar distance = delta.length();
        const btScalar lo = std::min(j.MinDistance(), j.MaxDistance());
        const btScalar hi = std::max(j.MinDistance(), j.MaxDistance());
        btScalar stretch = 0;
        if (distance > hi)
            stretch = distance - hi;
        else if (distance < lo)
            stretch = distance - lo;
        else
            continue;  // slack inside the range
        const btVector3 dir = distance > 1e-6f ? delta / distance : btVector3(0, 1, 0);
        const btVector3 ra = pa - a.getCenterOfMassPosition();
        const btVector3 rb = b ? pb - b->getCenterOfMassPosition() : btVector3(0, 0, 0);
        const btVector3 va = a.getVelocityInLocalPoint(ra);
        const btVector3 vb = b ? b->getVelocityInLocalPoint(rb) : btVector3(0, 0, 0);
        // The spring and damper act through one implicit step (the soft-constraint form): the impulse
        // is what they would give at the end of the step, so no stiffness, damper or lever arm can make
        // the body gain energy. The mass felt along the line includes turning about each anchor.
        auto inverseMassAlong = [&dir](const btRigidBody& body, const btVector3& r) {
            if (body.getInvMass() <= 0) return btScalar(0);
            const btVector3 turn = r.cross(dir);
            return body.getInvMass() + turn.dot(body.getInvInertiaTensorWorld() * turn);
        };
        const btScalar invMass = inverseMassAlong(a, ra) + (b ? inverseMassAlong(*b, rb) : 0);
        if (invMass <= 0) continue;
        const btScalar k = std::max(j.Spring(), 0.0f);
        const btScalar c = std::max(j.Damper(), 0.0f);
        const btScalar approach = (va - vb).dot(dir);
        const btScalar impulse =
            -dt * (k * stretch + (c + dt * k) * approach) / (1 + dt * (c + dt * k) * invMass);
        if (std::abs(impulse) < btScalar(1e-9)) continue;
        // Only a sleeping side is woken: activating an awake body restarts its rest timer every step.
        if (a.getInvMass() > 0) {
            if (!a.isActive()) a.activate(true);
            a.applyImpulse(dir * impulse, ra);
        }
        if (b && b->getInvMass() > 0) {
            if (!b->isActive()) b->activate(true);
            b->applyImpulse(-dir * impulse, rb);
        }
    }
}

}  // namespace engine::physics_internal
