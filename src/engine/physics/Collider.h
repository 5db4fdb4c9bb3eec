#pragma once
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {

class Rigidbody;
namespace physics_internal {
struct ColliderSlot;
struct ShapeDesc;
class Scene;
}  // namespace physics_internal

// Base of the box, sphere and capsule colliders. A collider belongs to the nearest rigid body on its
// own object or an ancestor (several make a compound); without one it is static, and moving, turning or
// scaling its transform by code moves it kinematically so that bodies on it are pushed and carried.
// Its layer is its object's layer. Disabling the component takes it out of the simulation; its touching
// pairs end then without an ended or exited report.
// Within one body each collider keeps its own layer, ignored pairs and material; a trigger collider in
// a body that also has solid ones still reports as a trigger but pushes like the solid ones.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return _trigger; }
    void SetIsTrigger(bool trigger);
    // Centre in the object's local space, metres (scaled with the object).
    const glm::vec3& Center() const { return _center; }
    void SetCenter(const glm::vec3& center);

    // Null until one is given: the engine default (friction 0.6, no bounce) applies.
    const std::shared_ptr<PhysicsMaterial>& Material() const { return _material; }
    void SetMaterial(std::shared_ptr<PhysicsMaterial> material);

    // The body this collider moves with, null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // The material in force: the given one or the engine default.
    const PhysicsMaterial& EffectiveMaterial() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    // Called by the shapes when their size changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class physics_internal::Scene;
    virtual void Describe(physics_internal::ShapeDesc& out) const = 0;

    physics_internal::ColliderSlot* _slot = nullptr;  // owned by the physics world while enabled
    std::shared_ptr<PhysicsMaterial> _material;
    glm::vec3 _center{0.0f};
    bool _trigger = false;
};

}  // namespace engine
