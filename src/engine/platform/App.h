#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/LaunchOptions.h"

namespace engine {

class World;

// The application shell: window, GL, renderer, audio, input from SDL, the frame loop. Structured as
// Start / RunOneFrame / Shutdown so the browser build can drive frames from its own main loop.
class App {
public:
    // Registers the scenes; a non-empty result (what could not be read, naming file and field) stops
    // Start, which hands it back to main.
    using SceneRegistrar = std::function<std::string(World&)>;

    App(LaunchOptions options, SceneRegistrar registerScenes, std::string defaultScene);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the window (or the offscreen one), GL, ImGui, audio and controllers, registers the scenes
    // and loads the first one. Empty string on success, else a readable reason.
    [[nodiscard]] std::string Start();
    // Reads SDL events into the input, ticks the world, draws, takes screenshots, swaps. False when the
    // app should stop (quit asked, window closed, --frames reached).
    bool RunOneFrame();
    // Closes everything in reverse order; safe to call twice.
    void Shutdown();
    // Runs the whole loop: Start, RunOneFrame until false, Shutdown. Returns the process exit code.
    int Run();

    World& world();
    int FramesRun() const { return _framesRun; }

    // How a caller that drives the frames (the browser page) wants them: a fixed 1/60 s clock instead of
    // the wall clock, and only every `drawEvery`-th frame drawn (the interface still runs every frame).
    struct Pacing {
        bool fixedClock = false;
        int drawEvery = 1;
    };
    void SetPacing(Pacing pacing);
    // Whether the last frame run was drawn, and the share of the screen's pixels its 3D scene had.
    bool LastFrameDrawn() const;
    float SceneScale() const;

    // Seconds per frame in headless runs: a fixed clock, so runs repeat exactly.
    static constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    int _framesRun = 0;
};

}  // namespace engine
