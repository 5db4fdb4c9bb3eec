#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace dolljar {

class Spring;

// The contact surface of a spring: a doll in play touching it fires the spring. It also keeps its
// object on the top of the spring's active part (the stretching coil), so the surface rises with it.
class SpringCollider : public engine::Component {
public:
    engine::Handle<Spring> _spring;

    void Initialize(Spring& spring) { _spring = &spring; }
    // Where on the active part the surface sits, in the active part's local space.
    void SetTopPoint(const glm::vec3& local) { _topPoint = local; }

protected:
    void OnContactBegan(const engine::Contact& contact) override { FireOnDoll(contact); }
    void OnContactStays(const engine::Contact& contact) override { FireOnDoll(contact); }
    // Before every step, onto the coil as the last step left it: the plate moves a step's worth each
    // step, so it throws as hard at any frame rate.
    void OnPhysicsStep(const engine::FrameTime& step) override;

private:
    void FireOnDoll(const engine::Contact& contact);

    glm::vec3 _topPoint{0.0f, 1.0f, 0.0f};
};

}  // namespace dolljar
