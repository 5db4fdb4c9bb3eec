#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    // Metres in the object's local space. Height runs end to end, caps included; a height below
    // 2 × radius makes a sphere.
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    // The local axis the capsule runs along: 0 = x, 1 = y, 2 = z.
    int Direction() const { return _direction; }
    void SetDirection(int axis);

private:
    void Describe(physics_internal::ShapeDesc& out) const override;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace engine
