// The CPU side of a crowd: N generated humanoids (22 bones, six skinned meshes each) play the walk and
// idle clips; one frame is the world's tick at 60 Hz (clip sampling and bone poses) plus the skin
// matrices every skinned mesh hands the GPU. The counters give the frame's cost in milliseconds and
// its share per character in microseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Character.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

void Crowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const engine::CharacterLoadResult loaded = engine::LoadCharacter("characters/humanoid.glb");
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    engine::World world;
    std::vector<engine::SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < count; ++i) {
        engine::Animator& rig = engine::InstantiateCharacter(world, *loaded.character, "Walker");
        rig.transform().SetPosition({static_cast<float>(i % 6), 0.0f, static_cast<float>(i / 6)});
        rig.Play(i % 3 == 2 ? "Idle" : "Walk", true, 0.07f * static_cast<float>(i));
        rig.sceneObject().GetComponentsInChildren(renderers);
    }
    std::vector<glm::mat4> skin;
    for (int warm = 0; warm < 10; ++warm) world.Tick(1.0f / 60.0f);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.Tick(1.0f / 60.0f);
        for (const engine::SkinnedMeshRenderer* r : renderers) {
            r->ComputeSkinMatrices(skin);
            benchmark::DoNotOptimize(skin.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frameMs = 1000.0 * seconds / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameMs;
    state.counters["per_character_us"] = 1000.0 * frameMs / count;
}

}  // namespace

BENCHMARK(Crowd)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
