#include "tools/Screenshot.h"

#include <ctime>

#include "engine/core/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screenshot.h"

namespace dolljar {

namespace {

int LocalSecond() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_sec % 60;  // a leap second (60) counts as 0
}

// Captures go to the user's data folder; the name is built from numbers only, so it cannot leave it.
std::string DataFolderPath(const std::string& fileName) {
    engine::DataFolder::Ensure();  // a failure is logged there; the renderer then logs the failed write
    return (engine::DataFolder::Get() / fileName).string();
}

}  // namespace

std::string Screenshot::FileName(int32_t counter, glm::ivec2 screenPixels, int second) {
    return "Screen" + std::to_string(counter) + "_" + std::to_string(screenPixels.x) + "x" +
           std::to_string(screenPixels.y) + "_" + std::to_string(second) + ".png";
}

void Screenshot::OnFrame(const engine::FrameTime&) {
    const engine::Input& input = engine::Input::Of(world());
    if (input.KeyWentDown(engine::Key::Z)) {
        paused = !paused;
        world().SetTimeScale(paused ? 0.0f : 1.0f);
    }
    if (input.KeyWentDown(engine::Key::Return)) Capture();
}

void Screenshot::Capture() {
    ++counter;
    const glm::vec2 screen = engine::Input::Of(world()).ScreenSize();
    const glm::ivec2 pixels(static_cast<int>(screen.x + 0.5f), static_cast<int>(screen.y + 0.5f));
    const std::string name = FileName(counter, pixels, _second ? _second() : LocalSecond());
    if (_capture)
        _capture(name, pixels);
    else
        engine::RequestScreenshot(DataFolderPath(name));
    engine::LogInfo() << "Screenshot " << name << " saved.";
}

}  // namespace dolljar
