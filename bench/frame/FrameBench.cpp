// CPU cost of one frame of the demo scene: simulation (every component's frame work, particles) plus
// building the draw lists and the UI frame, with and without handing the draws to GL. The GPU's own
// work is left out: with Mesa's software renderer it would be measured as CPU time.
#include <benchmark/benchmark.h>

#include <memory>

#include "Scenes.h"
#include "engine/core/World.h"
#include "engine/platform/GlWindow.h"
#include "engine/render/Renderer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<engine::GlWindow>& Window() {
    static std::unique_ptr<engine::GlWindow> window = [] {
        engine::GlWindow::Options options;
        options.headless = true;
        auto created = engine::GlWindow::Create(options);
        return std::move(created.window);
    }();
    return window;
}

void RunDemo(benchmark::State& state, bool submit) {
    if (!Window()) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::World world;
    auto& renderer = world.AddSubsystem<engine::Renderer>(world);
    renderer.submitToGpu = submit;
    engine::RendererOptions options;
    options.gles = Window()->IsGles();
    if (!renderer.Initialize(options).empty()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    const glm::ivec2 size = Window()->PixelSize();
    renderer.SetViewport(size.x, size.y);
    world.RegisterScene("Demo", dolljar::BuildDemoScene);
    world.LoadSceneNow("Demo");
    for (int i = 0; i < 30; ++i) world.Tick(kFrame);  // meshes uploaded, first bursts under way
    for (auto _ : state) {
        world.Tick(kFrame);
        if (submit) {
            // Keep the driver's queue from growing without bound; this wait is not counted.
            state.PauseTiming();
            renderer.WaitForGpu();
            state.ResumeTiming();
        }
    }
    const auto& stats = renderer.LastFrameStats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["renderers"] = stats.renderers;
}

void BM_DemoFrameSimulationAndDrawList(benchmark::State& state) { RunDemo(state, false); }
void BM_DemoFrameWithGlSubmission(benchmark::State& state) { RunDemo(state, true); }

BENCHMARK(BM_DemoFrameSimulationAndDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrameWithGlSubmission)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
