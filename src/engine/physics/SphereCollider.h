#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    // Metres in the object's local space; the largest axis of the world scale scales it.
    float Radius() const { return _radius; }
    void SetRadius(float radius);

private:
    void Describe(physics_internal::ShapeDesc& out) const override;
    float _radius = 0.5f;
};

}  // namespace engine
