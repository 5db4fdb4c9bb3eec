#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Full edge lengths in the object's local space, metres; negative values count as their size.
    const glm::vec3& Size() const { return _size; }
    void SetSize(const glm::vec3& size);

private:
    void Describe(physics_internal::ShapeDesc& out) const override;
    glm::vec3 _size{1.0f};
};

}  // namespace engine
