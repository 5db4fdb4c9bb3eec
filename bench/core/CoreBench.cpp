#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"

namespace {

// A scratch folder for one benchmark run, on the same file system tests use.
class Scratch {
public:
    Scratch()
        : _path(std::filesystem::temp_directory_path() / ("dolljar-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(_path);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    std::filesystem::path File() const { return _path / "preferences.db"; }

private:
    std::filesystem::path _path;
};

// One committed (and synced) write, as every PlayerData write is.
void PreferenceWrite(benchmark::State& state) {
    Scratch scratch;
    engine::PreferenceStore store(scratch.File());
    int value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.Set("GameLevel", ++value));
}
BENCHMARK(PreferenceWrite)->Unit(benchmark::kMicrosecond);

// A read straight from the file, present and absent (absent keys read as their default).
void PreferenceRead(benchmark::State& state) {
    Scratch scratch;
    engine::PreferenceStore store(scratch.File());
    for (int i = 0; i < 50; ++i) (void)store.Set("DollSkin" + std::to_string(i), 1);
    const bool present = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.Get(present ? "DollSkin7" : "DollSkin99", 0));
}
BENCHMARK(PreferenceRead)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

class Spinner : public engine::Component {
public:
    float angle = 0.0f;

protected:
    void OnFrame(const engine::FrameTime& time) override { angle += time.delta * 90.0f; }
};

// The world's own cost per frame for N components with an every-frame hook, one per object.
void FrameWithComponents(benchmark::State& state) {
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateObject("o" + std::to_string(i)).AddComponent<Spinner>();
    world.Tick(1.0f / 60.0f);  // first-enabled for all, outside the timing
    for (auto _ : state) world.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
