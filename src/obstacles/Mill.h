#pragma once
#include "obstacles/Obstacle.h"

namespace dolljar {

// Turns its own object about its local z axis, clockwise on screen for a positive speed; its colliders
// turn with it, so a doll lying on an arm is carried round.
class Mill : public Obstacle {
public:
    float _rotationSpeed = 60.0f;  // degrees per second, frame clock; negative turns the other way

protected:
    void OnFrame(const engine::FrameTime& time) override;
};

}  // namespace dolljar
