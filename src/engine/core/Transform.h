#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>

namespace engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent. Children are kept in order by
// the owning scene object; the world matrix is cached and rebuilt only after a change up the chain.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _object(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return _object; }

    // Local space.
    const glm::vec3& LocalPosition() const { return _localPosition; }
    const glm::quat& LocalRotation() const { return _localRotation; }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    // Degrees, applied z, then x, then y; read back each angle in [0, 360).
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World space.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const;  // with scale

    void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }
    // Turns by Euler degrees about the local axes (z, x, y order).
    void Rotate(const glm::vec3& degrees);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Hierarchy (ownership lives in SceneObject; this is the navigation).
    Transform* Parent() const;
    // Moves this object under `parent` (nullptr: the scene root). With worldPositionStays the world
    // pose is kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform& GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Find(std::string_view childName) const;  // direct children only
    bool IsChildOf(const Transform& ancestor) const;    // true for itself too

    // Goes up by one every time the world matrix of this transform changes, by code or by a parent.
    uint32_t ChangeCount() const { return _changeCount; }

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q);

private:
    friend class SceneObject;
    void MarkDirty();

    SceneObject& _object;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    mutable glm::mat4 _localToWorld{1.0f};
    mutable bool _dirty = true;
    uint32_t _changeCount = 0;
};

}  // namespace engine
