#pragma once
#include <cstdint>

namespace engine {

// The three clocks: frame time (scaled by the time scale), unscaled real time, and the physics step.
enum class Clock { Scaled, Unscaled };

struct FrameTime {
    float delta = 0.0f;          // seconds this frame (or this physics step), scaled
    float unscaledDelta = 0.0f;  // seconds this frame, ignoring the time scale
    float realDelta = 0.0f;      // the frame's real length before any clipping (frame-rate readouts)
    double time = 0.0;           // scaled seconds since start
    double unscaledTime = 0.0;   // real seconds since start
    uint64_t frame = 0;          // frame counter, 0 for the first frame

    double Now(Clock clock) const { return clock == Clock::Scaled ? time : unscaledTime; }
};

}  // namespace engine
