#include "obstacles/Mill.h"

#include "engine/core/Transform.h"

namespace dolljar {

void Mill::OnFrame(const engine::FrameTime& time) {
    // Left alone when still, so what rests on it can fall asleep.
    if (_rotationSpeed != 0.0f) transform().Rotate(glm::vec3(0.0f, 0.0f, -_rotationSpeed * time.delta));
}

}  // namespace dolljar
