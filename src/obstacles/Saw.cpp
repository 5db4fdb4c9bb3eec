#include "obstacles/Saw.h"

#include "engine/core/Transform.h"
#include "obstacles/internal/Cutting.h"

namespace dolljar {

void Saw::OnFrame(const engine::FrameTime& time) {
    // Left alone when still, so what rests on it can fall asleep.
    if (_rotationSpeed != 0.0f) transform().Rotate(glm::vec3(0.0f, 0.0f, -_rotationSpeed * time.delta));
}

void Saw::OnContactBegan(const engine::Contact& contact) { cutting::CutOnContact(contact); }

}  // namespace dolljar
