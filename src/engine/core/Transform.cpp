/*
 * Keeps a pose relative to the parent as the stored truth and derives world values from it on
 * demand. Local setters store a value and mark the subtree dirty; LocalToWorld rebuilds a dirty
 * matrix from the parent's when next asked. World setters first convert into the parent's space
 * and then go through the local ones. Positions pass through matrices, while rotation and scale
 * are combined up the chain on their own.
 */
#include "engine/core/Transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace engine {
namespace {
// Brings an angle into [0, 360): -30 becomes 330, 725 becomes 5, and -0.0001 becomes 0 instead of
// 359.9999.
float WrapDegrees(float d) {
    float w = std::fmod(d, 360.0f);
    if (w < 0.0f) w += 360.0f;
    if (w >= 359.9995f) w = 0.0f;  // rounding just below a full turn reads as zero
    return w;
}
}  // namespace

// The early return relies on LocalToWorld cleaning the parent before the child, so a dirty
// transform cannot have a clean descendant.
void Transform::MarkDirty() {
    ++_changeCount;
    if (_dirty) return;  // already dirty: every descendant is too
    _dirty = true;
    for (const auto& child : _object._children) child->_transform.MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalized on the way in, so products of rotations and the matrix built from them stay free
    // of stray scale.
    _localRotation = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    _localPosition = p;
    _localRotation = glm::normalize(q);
    MarkDirty();
}

const glm::mat4& Transform::LocalToWorld() const {
    if (_dirty) {
        // Applied right to left: scale, then rotation, then translation.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                          glm::scale(glm::mat4(1.0f), _localScale);
        const Transform* parent = Parent();
        // The recursion rebuilds dirty ancestors first and stops at the first clean one.
        _localToWorld = parent ? parent->LocalToWorld() * local : local;
        _dirty = false;
    }
    return _localToWorld;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorld()[3]); }

glm::quat Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * _localRotation : _localRotation;
}

// A per-axis product that leaves rotation out, so it is only approximate when a turned child sits
// under an unevenly scaled parent.
glm::vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const glm::vec3& p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? glm::vec3(parent->WorldToLocal() * glm::vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

// Stores both parts with one dirty pass over the subtree, where SetPosition and SetRotation would
// make two.
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    const Transform* parent = Parent();
    if (!parent) return SetLocalPositionAndRotation(p, q);
    SetLocalPositionAndRotation(glm::vec3(parent->WorldToLocal() * glm::vec4(p, 1.0f)),
                                glm::inverse(parent->Rotation()) * q);
}

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
    // Inverse of R = Ry * Rx * Rz: R[1][2] = -sin x; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine slightly past 1, for which asin would return NaN.
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    // Near x = 90 or -90 degrees the cosine of x vanishes, and both atan2 calls below would work
    // on values close to zero.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put the whole turn in y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}
// Uses rotation only, so the length is kept whatever the scale.
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}
glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    // With w = 0 the translation drops out, leaving rotation and scale.
    return glm::vec3(LocalToWorld() * glm::vec4(local, 0.0f));
}

// Multiplying on the right turns about the object's own axes; on the left it would turn about the
// parent's.
void Transform::Rotate(const glm::vec3& degrees) { SetLocalRotation(_localRotation * EulerToQuat(degrees)); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 dir = target - Position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    // quatLookAt looks down -z; our forward is +z.
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

Transform* Transform::Parent() const { return _object._parent ? &_object._parent->_transform : nullptr; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    _object.SetParent(parent ? &parent->sceneObject() : nullptr, worldPositionStays);
}

int Transform::ChildCount() const { return static_cast<int>(_object._children.size()); }
// An index out of range, negative ones included, throws from at().
Transform& Transform::GetChild(int index) const { return _object._children.at(index)->_transform; }

int Transform::SiblingIndex() const {
    const auto& siblings = _object.Siblings();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &_object) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) { _object.MoveToSiblingIndex(index); }

Transform* Transform::Find(std::string_view childName) const {
    // The first match in sibling order wins when names repeat.
    for (const auto& child : _object._children)
        if (child->_name == childName) return &child->_transform;
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
