/*
 * Adds up real time and frames until a polling period is full, then writes their quotient to the
 * label and starts the next period.
 */
#include "tools/FPSDisplay.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace dolljar {

namespace {

// Nearest integer, halves to the even neighbour; spelled out so it does not hang on the FPU's mode.
long RoundHalfToEven(float value) {
    const float below = std::floor(value);
    const float fraction = value - below;
    const long whole = static_cast<long>(below);
    if (fraction > 0.5f) return whole + 1;
    if (fraction < 0.5f) return whole;
    // An exact half goes to the even neighbour: 58.5 gives 58 and 59.5 gives 60.
    return whole % 2 == 0 ? whole : whole + 1;
}

}  // namespace

std::string FPSDisplay::Label(int32_t frames, float seconds) {
    const float rate = static_cast<float>(frames) / seconds;
    return std::to_string(RoundHalfToEven(rate)) + " FPS";
}

void FPSDisplay::OnFrame(const engine::FrameTime& frame) {
    time += frame.realDelta;
    ++frameCount;
    if (time < pollingTime) return;
    if (engine::ui::Text* label = fpsText.Get())
        label->text = Label(frameCount, time);
    else if (!_warned) {
        engine::LogWarning() << "FPSDisplay on \"" << sceneObject().Name() << "\" has no fpsText label";
        _warned = true;
    }
    frameCount = 0;
    // The excess carries over: with a period of 0.5 s, 0.52 s gathered leaves 0.02 s for the next
    // one.
    time -= pollingTime;
}

}  // namespace dolljar
