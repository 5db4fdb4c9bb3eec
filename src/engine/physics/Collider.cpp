/*
 * Ties colliders to the physics scene and turns the box, sphere and capsule settings into shape
 * descriptions. Enabling hands the collider to the scene. While it has a slot, setters report
 * changes through ShapeChanged; without one they only store the value, which Describe gives out
 * when asked.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/Scene.h"

namespace engine {

namespace {
// Bullet takes one surface per body: the collider's own material, or the engine default.
constexpr PhysicsMaterial kDefaultMaterial{};
}  // namespace

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::OnEnabled() { PhysicsWorld::Of(world()).scene().AddCollider(*this); }
void Collider::OnDisabled() {
    // Without a slot there is nothing to remove, so OnDestroyed can call this whether or not the
    // collider was disabled first.
    if (_slot) PhysicsWorld::Of(world()).scene().RemoveCollider(*this);
}
void Collider::OnDestroyed() {
    OnDisabled();
    // A null lookup means there is no physics world left to forget this collider.
    if (PhysicsWorld* physics = world().GetSubsystem<PhysicsWorld>()) physics->scene().ForgetCollider(*this);
}

void Collider::ShapeChanged() {
    if (_slot) PhysicsWorld::Of(world()).scene().ColliderChanged(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (_trigger == trigger) return;
    _trigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    _center = center;
    ShapeChanged();
}

// Reports a replaced material only; editing fields of the shared material does not pass through
// here.
void Collider::SetMaterial(std::shared_ptr<PhysicsMaterial> material) {
    _material = std::move(material);
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Null without a slot or an owner, and also when the owner has no body.
    return _slot && _slot->owner ? _slot->owner->body : nullptr;
}

const PhysicsMaterial& Collider::EffectiveMaterial() const {
    return _material ? *_material : kDefaultMaterial;
}

void BoxCollider::SetSize(const glm::vec3& size) {
    _size = size;
    ShapeChanged();
}
void BoxCollider::Describe(physics_internal::ShapeDesc& out) const {
    out.kind = physics_internal::ShapeDesc::Kind::Box;
    // A size of (2, -4, 1) gives half extents (1, 2, 0.5).
    out.halfExtents = glm::abs(_size) * 0.5f;
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}
void SphereCollider::Describe(physics_internal::ShapeDesc& out) const {
    out.kind = physics_internal::ShapeDesc::Kind::Sphere;
    out.radius = std::abs(_radius);
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // Out-of-range axes go to the nearest valid one: -1 becomes 0 and 5 becomes 2.
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}
void CapsuleCollider::Describe(physics_internal::ShapeDesc& out) const {
    out.kind = physics_internal::ShapeDesc::Kind::Capsule;
    out.radius = std::abs(_radius);
    // Passed as the full end-to-end length, not halved like the box, even when it is below 2 ×
    // radius.
    out.height = std::abs(_height);
    out.axis = _direction;
}

}  // namespace engine
