/*
 * Turns the blades by speed times frame time, doing nothing without blades or at zero speed.
 */
#include "obstacles/Fan.h"

#include "engine/core/SceneObject.h"

namespace dolljar {

void Fan::OnFrame(const engine::FrameTime& time) {
    if (engine::SceneObject* blades = _activePart.Get(); blades && _rotationSpeed != 0.0f)
        blades->transform().Rotate(glm::vec3(0.0f, _rotationSpeed * time.delta, 0.0f));
}

}  // namespace dolljar
