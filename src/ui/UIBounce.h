#pragma once
#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace dolljar {

// Makes a widget that invites a tap pulse: its scale swings to `scaleValue` and back for as long as it
// lives. With reduced motion on, the widget keeps still.
class UIBounce : public engine::Component {
public:
    float scaleValue = 1.08f;  // uniform scale at the far end of the swing, 1–1.3
    float cycleTime = 0.7f;    // seconds for one swing one way, 0.2–2

    void StartTweening();
    // Stops the swing and eases the widget back to its resting scale over `cycleTime`.
    void StopTweening();

protected:
    void OnFirstEnabled() override;

private:
    engine::Tween bounceTween;
    glm::vec3 _restScale{1.0f};
};

}  // namespace dolljar
