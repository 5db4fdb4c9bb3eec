#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace dolljar {

// Spins its blades about their own local y axis; the push comes from the wind zone beside it.
class Fan : public engine::Component {
public:
    engine::Handle<engine::SceneObject> _activePart;  // the blades
    float _rotationSpeed = 360.0f;                    // degrees per second, frame clock

protected:
    void OnFrame(const engine::FrameTime& time) override;
};

}  // namespace dolljar
