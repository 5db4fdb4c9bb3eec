/*
 * Keeps one process-wide queue of screenshot paths, filled by requests and emptied by whoever
 * takes them, and separately encodes RGBA pixels to PNG.
 */
#include "engine/render/Screenshot.h"

#include <stb_image_write.h>

namespace engine {

namespace {
struct Requests {
    std::vector<std::string> pending;
    std::string last;
};
Requests& State() {
    static Requests requests;
    return requests;
}
}  // namespace

void RequestScreenshot(const std::string& path) {
    State().pending.push_back(path);
    State().last = path;
}

std::vector<std::string> TakeScreenshotRequests() {
    std::vector<std::string> out;
    // Swapping with an empty vector hands over the whole queue and clears it in one step; `last`
    // keeps its value.
    out.swap(State().pending);
    return out;
}

bool HasScreenshotRequests() { return !State().pending.empty(); }

const std::string& LastScreenshotRequest() { return State().last; }

std::string WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int; a 2x2 image
    // needs 16 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return "screenshot " + path + ": no pixels to write (" + std::to_string(width) + "x" +
               std::to_string(height) + ")";
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
        return "screenshot " + path + ": the file could not be written (does the folder exist?)";
    return {};
}

}  // namespace engine
