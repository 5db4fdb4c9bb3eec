#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/core/LoadResult.h"

namespace engine {

// The command line, parsed once at start and readable by game code (the bot reads `autoplay`).
struct LaunchOptions {
    glm::ivec2 size{540, 960};  // window size in pixels, portrait by default
    bool fullscreen = false;
    bool headless = false;  // offscreen video, dummy audio, fixed 1/60 s frames
    bool autoplay = false;
    bool verbose = false;       // debug log lines too (analytics events, per-merge notes)
    bool physicsDebug = false;  // draw the physics debug view (bodies, contacts, joint frames) from the start
    bool vsync = true;
    int frames = 0;  // run this many frames, then quit; 0 runs until quit
    int targetFps = 60;
    std::string screenshot;  // PNG written after the last frame (or at screenshotAt)
    int screenshotAt = -1;   // 1-based frame number for the screenshot, -1: the last frame
    uint64_t seed = 0;
    bool hasSeed = false;
    std::string dataDir;        // user data folder; empty: the platform default
    std::string scene;          // first scene; empty: the app's default
    std::string ragdollReport;  // a humanoid model: print what the ragdoll builder makes of it, then exit
    bool json = false;          // the report as JSON
    // Share of the screen's pixels per side the 3D scene is drawn at; 0 adapts it to the frame times
    // (the browser's default: phones have more pixels than their graphics can fill every frame).
#ifdef __EMSCRIPTEN__
    float renderScale = 0.0f;
#else
    float renderScale = 1.0f;
#endif

    static LaunchOptions& Current();

    // Ok, or "command line: <option>: <what was wrong>" naming the value too.
    struct ParseResult : LoadResult<> {
        bool showHelp = false;  // --help: print Usage() and exit 0
        int ExitCode() const { return Ok() ? 0 : 2; }
    };
    // argv[0] is skipped. Unknown options and bad values fill `error`.
    [[nodiscard]] static ParseResult Parse(const std::vector<std::string>& args, LaunchOptions& out);
    static std::string Usage(const std::string& program);
};

}  // namespace engine
