#pragma once

namespace engine {

// Picks the share of the screen's pixels (per side) the 3D scene is drawn at, from the frame times:
// down a step when frames run over the budget, up a step when they have room. The interface is drawn
// at full size whatever the scale. A frame rate held by the display (every frame just on budget) says
// nothing about room, so after a steady stretch the scale tries one step up; a try that runs long is
// taken back and the next one waits twice as long.
class ResolutionScale {
public:
    struct Settings {
        float budgetSeconds = 1.0f / 60.0f;
        float minScale = 0.5f;
        float maxScale = 1.0f;
    };

    explicit ResolutionScale(Settings settings);

    // Bounds for a screen of `devicePixelRatio` screen pixels per layout pixel: the scene starts at the
    // ratio capped at 2 and goes down to 0.75 pixels per layout pixel at most.
    static Settings ForPixelRatio(float devicePixelRatio, float budgetSeconds);

    // Feeds one frame's duration (start to start); returns the scale for the next frame.
    float Update(float frameSeconds);
    float Scale() const { return _scale; }
    const Settings& Bounds() const { return _settings; }

    static constexpr float kStepDown = 0.85f;
    static constexpr float kStepUp = 1.08f;
    static constexpr int kSettleFrames = 20;       // frames between two changes
    static constexpr int kFirstProbeFrames = 120;  // steady frames before a step up is tried

private:
    Settings _settings;
    float _scale;
    float _smoothed = 0.0f;  // exponential average of the frame time
    int _sinceChange = 0;
    int _steady = 0;
    int _probeAfter = kFirstProbeFrames;
    bool _probing = false;
};

}  // namespace engine
