#pragma once
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <string>

#include "engine/core/Component.h"

namespace dolljar {

// Developer keys: Z pauses and resumes the game through the time scale, Return saves a screen capture
// into the data folder.
class Screenshot : public engine::Component {
public:
    int32_t counter = 1;  // number of the last capture; raised before each one, so the first file carries 2
    bool paused = false;  // the game is paused by this component

    // "Screen<counter>_<width>x<height>_<second>.png", numbers in decimal without leading zeros.
    static std::string FileName(int32_t counter, glm::ivec2 screenPixels, int second);

    // Seams for tests and for platforms without the render layer's capture.
    using CaptureFn = std::function<void(const std::string& fileName, glm::ivec2 screenPixels)>;
    void SetCapture(CaptureFn capture) { _capture = std::move(capture); }
    void SetSecondSource(std::function<int()> second) { _second = std::move(second); }

protected:
    void OnFrame(const engine::FrameTime& time) override;

private:
    void Capture();

    CaptureFn _capture;            // empty: the render layer's screenshot request
    std::function<int()> _second;  // empty: seconds (0–59) of the local time
};

}  // namespace dolljar
