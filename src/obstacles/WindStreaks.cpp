/*
 * Draws wind as a fixed set of line objects made once and then repositioned every frame. A single
 * shared offset, _travel, moves them all, and each streak's index gives it its own column and head
 * start.
 */
#include "obstacles/WindStreaks.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"

namespace dolljar {

void WindStreaks::OnCreated() {
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& object = world().CreateObject("Streak" + std::to_string(i), &transform());
        auto& line = object.AddComponent<engine::LineRenderer>();
        line.useWorldSpace = false;
        line.width = 0.08f;
        _lines.push_back(&line);
    }
    Place();
}

void WindStreaks::OnFrame(const engine::FrameTime& time) {
    // Wrapping at size.y keeps the offset small however long the level runs.
    _travel = std::fmod(_travel + speed * time.delta, size.y);
    Place();
}

void WindStreaks::Place() {
    constexpr float kGolden = 0.618034f;  // spreads the streaks evenly across, without a pattern
    for (size_t i = 0; i < _lines.size(); ++i) {
        engine::LineRenderer* line = _lines[i].Get();
        if (!line) continue;
        // The first three streaks get 0.31, about 0.93 and about 0.55 of the width.
        const float across = std::fmod(static_cast<float>(i) * kGolden + 0.31f, 1.0f);
        const float phase =
            std::fmod(static_cast<float>(i) / static_cast<float>(_lines.size()) * size.y + _travel, size.y);
        const float x = (across - 0.5f) * size.x * 0.85f;
        const float y0 = phase - size.y * 0.5f;
        // Cut at the far edge, so a streak shortens there instead of sticking out.
        const float y1 = std::min(y0 + length, size.y * 0.5f);
        // Fades in at the fan and out at the far end.
        const float t = phase / size.y;
        line->color = glm::vec4(0.9f, 0.97f, 1.0f, 0.8f * std::sin(t * 3.14159265f));
        line->SetPositions({glm::vec3(x, y0, zFront), glm::vec3(x, y1, zFront)});
    }
}

}  // namespace dolljar
