#include "throwing/LimitLinePulse.h"

#include <cmath>
#include <glm/common.hpp>

#include "dolls/DollPart.h"
#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"

namespace dolljar {

void LimitLinePulse::OnCreated() { _line = GetComponent<engine::LineRenderer>(); }

void LimitLinePulse::OnFrame(const engine::FrameTime& time) {
    engine::LineRenderer* line = _line.Get();
    if (!line) return;
    // Only a pile that stays in the zone warns, never a doll falling through it; the pulse quickens,
    // deepens and thickens as the grace runs out.
    _strength = DollPart::LimitWarning(world().Time().time);
    _warning = _strength > 0.0f;
    const float hz = pulseHz * (1.0f + 1.5f * _strength);
    _phase = _warning ? std::fmod(_phase + time.delta * hz, 1.0f) : 0.0f;
    // 0 → 1 → 0 over one pulse, so the line breathes rather than blinks.
    const float amount = _warning ? 0.5f - 0.5f * std::cos(_phase * 6.2831853f) : 0.0f;
    const float floor = 0.3f + 0.5f * _strength;  // the least red of a pulse
    line->color = glm::mix(restColor, warningColor, _warning ? floor + (1.0f - floor) * amount : 0.0f);
    line->width = _warning ? 0.09f + (0.04f + 0.08f * _strength) * amount : 0.07f;
}

}  // namespace dolljar
