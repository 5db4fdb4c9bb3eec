#pragma once
#include "engine/physics/LayerMask.h"
#include "obstacles/Obstacle.h"

namespace dolljar {

// A toothed blade that spins about its local z axis (clockwise on screen for a positive speed) and cuts
// a doll in play that touches it into loose parts.
class Saw : public Obstacle {
public:
    float _rotationSpeed = 180.0f;                                         // degrees per second, frame clock
    engine::LayerMask _ignoreLayerMask = engine::LayerMask::AllExcept(7);  // kept for level data, unread

protected:
    void OnFrame(const engine::FrameTime& time) override;
    void OnContactBegan(const engine::Contact& contact) override;
};

}  // namespace dolljar
