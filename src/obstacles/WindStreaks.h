#pragma once
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class LineRenderer;
}

namespace dolljar {

// Pale streaks drifting up through a wind zone, so the player sees where the wind blows. Looks only:
// the streaks are spread by a fixed pattern and touch nothing.
class WindStreaks : public engine::Component {
public:
    glm::vec2 size{1.0f, 4.0f};  // the zone's width and length (local x and y), units
    float zFront = -1.0f;        // local z of the streaks, in front of what the zone holds
    int count = 9;               // streaks in the zone, 1–30
    float speed = 3.0f;          // units per second along the zone's up, frame clock
    float length = 0.7f;         // of one streak, units

protected:
    void OnCreated() override;
    void OnFrame(const engine::FrameTime& time) override;

private:
    void Place();

    std::vector<engine::Handle<engine::LineRenderer>> _lines;
    float _travel = 0.0f;  // units moved so far, wraps with the zone's length
};

}  // namespace dolljar
