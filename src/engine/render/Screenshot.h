#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Asks for the next drawn frame to be saved as a PNG at `path` (relative to the working directory, or
// absolute), at the framebuffer's resolution. Without a renderer the request waits until one draws.
// The outcome is logged by the renderer: "Saved screenshot <path> (WxH)" or an error naming the path.
void RequestScreenshot(const std::string& path);

// Requests not yet served, oldest first; the renderer takes them after drawing a frame.
std::vector<std::string> TakeScreenshotRequests();
bool HasScreenshotRequests();
// The most recent path asked for (tests), empty if none.
const std::string& LastScreenshotRequest();

// Writes RGBA rows (top row first) to a PNG file; returns an empty string on success, else the error
// naming the path.
[[nodiscard]] std::string WritePng(const std::string& path, int width, int height,
                                   const std::vector<uint8_t>& rgba);

}  // namespace engine
