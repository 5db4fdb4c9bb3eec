#pragma once
#include <optional>
#include "engine/core/Component.h"

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"

namespace dolljar {

// The lucky box chest's entrance: it grows from nothing while it spins whole turns about its vertical
// axis. On a flat screen the turn shows as the chest's face narrowing and widening like a turning coin.
class ChestAnimation : public engine::Component {
public:
    int _spinsAmount = 3;                       // whole turns per spin, 1–10
    engine::Handle<engine::SceneObject> _face;  // the drawn chest, squeezed by the turn (optional)
    float spinOnEnable = 0.0f;                  // seconds of the spin started on each showing; 0 none

    void StartSpin(float spinTime);

protected:
    void OnEnabled() override;
    void OnFrame(const engine::FrameTime& time) override;

private:
    std::optional<glm::vec3> _restScale;  // the chest's size before its first spin
};

}  // namespace dolljar
