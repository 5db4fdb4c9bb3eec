#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Text;
}

namespace dolljar {

// Shows the frame rate in a label, measured over a polling period of real (unscaled) time, so it keeps
// counting while the game is paused.
class FPSDisplay : public engine::Component {
public:
    engine::Handle<engine::ui::Text> fpsText;
    float pollingTime = 0.5f;  // seconds between updates of the label, 0.1–5
    float time = 0.0f;         // seconds gathered since the last update
    int32_t frameCount = 0;    // frames counted since the last update

    // "<rate> FPS", the rate rounded to the nearest integer with halves going to the even one.
    static std::string Label(int32_t frames, float seconds);

protected:
    void OnFrame(const engine::FrameTime& frame) override;

private:
    bool _warned = false;  // a missing label is said once, not every period
};

}  // namespace dolljar
