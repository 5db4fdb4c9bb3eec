#pragma once
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class LineRenderer;
}

namespace dolljar {

// Pulses the jar's limit line red while a dropped doll's part lingers in the limit zone (longer than a
// falling doll takes to pass it), harder as that part's grace runs out: the warning before the level is
// lost. It only shows; it changes no rule.
class LimitLinePulse : public engine::Component {
public:
    float pulseHz = 2.5f;  // pulses per second, 0.5–6
    glm::vec4 restColor{1.0f, 1.0f, 1.0f, 0.85f};
    glm::vec4 warningColor{0.95f, 0.15f, 0.15f, 1.0f};

    bool Warning() const { return _warning; }
    float Strength() const { return _strength; }  // 0 … 1, how much of the grace has run out

protected:
    void OnCreated() override;
    void OnFrame(const engine::FrameTime& time) override;  // frame clock, scaled

private:
    engine::Handle<engine::LineRenderer> _line;
    float _phase = 0.0f;  // 0..1 within one pulse
    float _strength = 0.0f;
    bool _warning = false;
};

}  // namespace dolljar
