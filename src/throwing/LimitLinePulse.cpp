#include "throwing/LimitLinePulse.h"

#include <cmath>
#include <glm/common.hpp>

#include "dolls/DollPart.h"
#include "engine/render/LineRenderer.h"

namespace dolljar {

void LimitLinePulse::OnCreated() { _line = GetComponent<engine::LineRenderer>(); }

void LimitLinePulse::OnFrame(const engine::FrameTime& time) {
    engine::LineRenderer* line = _line.Get();
    if (!line) return;
    _warning = DollPart::LimitGraceCount() > 0;
    _phase = _warning ? std::fmod(_phase + time.delta * pulseHz, 1.0f) : 0.0f;
    // 0 → 1 → 0 over one pulse, so the line breathes rather than blinks.
    const float amount = _warning ? 0.5f - 0.5f * std::cos(_phase * 6.2831853f) : 0.0f;
    line->color = glm::mix(restColor, warningColor, _warning ? 0.35f + 0.65f * amount : 0.0f);
    line->width = _warning ? 0.09f + 0.05f * amount : 0.07f;
}

}  // namespace dolljar
