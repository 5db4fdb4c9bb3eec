// The jar pile: N game dolls dropped into a jar at 50 Hz, stepped through the engine and, beside it in
// the same run, written straight against Bullet with its defaults (10 solver iterations) from the same
// doll description. Both are timed while the pile settles (after 400 steps) and once it is at rest, and
// the worst joint separation is watched throughout. One line per N and phase:
//   physics: N=30 engine_ms=… raw_ms=… ratio=… gap_m=… asleep_at=… pile=settling|resting
// asleep_at counts the steps from the last drop until every engine body slept (-1: not within 30 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "dolls/DollBody.h"
#include "dolls/DollPart.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RagdollDescription.h"

#include "JarPile.h"

// Counts heap allocations made through operator new, to show the steady-state step makes none.
std::atomic<long> gAllocations{0};
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // these replace the pair, malloc underneath both
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace jarpile;  // the jar, the drop and the raw-Bullet pile

// ---- through the engine ----

struct EnginePile {
    engine::World world;
    std::vector<engine::RagdollParts> dolls;

    EnginePile() {
        for (const WallDesc& w : kJar) {
            engine::SceneObject& o = world.CreateObject("jar");
            o.transform().SetPosition(w.position);
            o.AddComponent<engine::BoxCollider>().SetSize(w.size);
        }
    }
    void Drop(int d) {
        engine::RagdollBodySettings settings;  // as the game's dolls
        settings.layer = dolljar::DollPart::kDollLayer;
        settings.interpolation = engine::RigidbodyInterpolation::Interpolate;
        settings.collisionDetection = engine::CollisionDetectionMode::ContinuousDynamic;
        engine::SceneObject& root = world.CreateObject("doll");
        root.transform().SetPosition(DollStart(d));
        dolls.push_back(engine::InstantiateRagdoll(Doll(), root, settings));
    }
    void Step() { world.Tick(kStep); }  // exactly one physics step, plus the frame around it

    // Worst distance between the two sides of any joint, metres, as the simulation holds the bodies.
    float Gap() const {
        float worst = 0.0f;
        for (const engine::RagdollParts& doll : dolls)
            for (size_t i = 0; i < doll.joints.size(); ++i) {
                const engine::CharacterJoint* j = doll.joints[i];
                if (!j || !j->ConnectedBody()) continue;
                const engine::Rigidbody& own = *doll.bodies[i];
                const engine::Rigidbody& other = *j->ConnectedBody();
                const glm::vec3 a = own.Position() + own.Rotation() * j->Anchor();
                const glm::vec3 b = other.Position() + other.Rotation() * j->ConnectedAnchor();
                worst = std::max(worst, glm::length(a - b));
            }
        return worst;
    }
    int Awake() const {
        int awake = 0;
        for (const engine::RagdollParts& doll : dolls)
            for (const engine::Rigidbody* b : doll.bodies) awake += !b->IsSleeping();
        return awake;
    }
};

struct Row {
    double engineMs = 0, rawMs = 0;
    float gap = 0, rawGap = 0;
    int asleepAt = -1, rawAsleepAt = -1;
    double allocationsPerStep = 0;
};
std::map<std::pair<int, int>, Row> gRows;  // by N, then 0 settling / 1 resting

// Both piles step in turn, so a busy machine slows them alike and the ratio stays fair. The settling
// pile is timed by the benchmark loop; the pile is then stepped on until both sides sleep (or the rest
// time runs out) and timed again at rest.
void BM_Pile(benchmark::State& state) {
    const int dolls = int(state.range(0));
    EnginePile ours;
    RawPile raw;
    Row settling, resting;
    const int lastDrop = LastDropStep(dolls);
    int step = 0, dropped = 0;
    auto note = [&](Row& row) {
        ++step;
        row.gap = std::max(row.gap, ours.Gap());
        row.rawGap = std::max(row.rawGap, raw.Gap());
        if (step <= lastDrop) return;
        if (settling.asleepAt < 0 && ours.Awake() == 0) settling.asleepAt = step - lastDrop;
        if (settling.rawAsleepAt < 0 && raw.Awake() == 0) settling.rawAsleepAt = step - lastDrop;
    };
    for (int i = 0; i < std::max(kPileSteps, lastDrop + 100); ++i) {
        for (; dropped < dolls && dropped / kWave * kWaveSteps == step; ++dropped) {
            ours.Drop(dropped);
            raw.Drop(dropped);
        }
        ours.Step();
        raw.Step();
        note(settling);
    }
    std::vector<double> oursMs, rawMs;
    long allocations = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const long before = gAllocations.load(std::memory_order_relaxed);
        ours.Step();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        const double took = Ms(start);
        state.SetIterationTime(took / 1000.0);
        oursMs.push_back(took);
        start = Clock::now();
        raw.Step();
        rawMs.push_back(Ms(start));
        note(settling);
    }
    settling.engineMs = Median(oursMs);
    settling.rawMs = Median(rawMs);
    settling.allocationsPerStep = double(allocations) / double(oursMs.size());

    while (step < lastDrop + kRestSteps && (ours.Awake() > 0 || raw.Awake() > 0)) {
        if (ours.Awake() > 0) ours.Step();
        if (raw.Awake() > 0) raw.Step();
        note(resting);
    }
    oursMs.clear();
    rawMs.clear();
    allocations = 0;
    for (int i = 0; i < kMeasuredSteps; ++i) {
        auto start = Clock::now();
        const long before = gAllocations.load(std::memory_order_relaxed);
        ours.Step();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        oursMs.push_back(Ms(start));
        start = Clock::now();
        raw.Step();
        rawMs.push_back(Ms(start));
        note(resting);
    }
    resting.engineMs = Median(oursMs);
    resting.rawMs = Median(rawMs);
    resting.allocationsPerStep = double(allocations) / double(oursMs.size());
    resting.asleepAt = settling.asleepAt;
    resting.rawAsleepAt = settling.rawAsleepAt;
    gRows[{dolls, 0}] = settling;
    gRows[{dolls, 1}] = resting;

    state.counters["engine_ms"] = settling.engineMs;
    state.counters["raw_ms"] = settling.rawMs;
    state.counters["ratio"] = settling.engineMs / settling.rawMs;
    state.counters["rest_engine_ms"] = resting.engineMs;
    state.counters["rest_raw_ms"] = resting.rawMs;
    state.counters["allocs_per_step"] = settling.allocationsPerStep;
    state.counters["rest_allocs_per_step"] = resting.allocationsPerStep;
    state.counters["pairs"] = double(engine::PhysicsWorld::Of(ours.world).ContactPairCount());
    state.counters["awake"] = ours.Awake();
    state.counters["raw_awake"] = raw.Awake();
}

BENCHMARK(BM_Pile)
    ->ArgNames({"dolls"})
    ->ArgsProduct({{10, 30, 60, 100}})
    ->Iterations(kMeasuredSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [key, row] : gRows)
        std::printf(
            "physics: N=%d engine_ms=%.3f raw_ms=%.3f ratio=%.3f gap_m=%.4f asleep_at=%d pile=%s "
            "raw_gap_m=%.4f "
            "raw_asleep_at=%d\n",
            key.first, row.engineMs, row.rawMs, row.rawMs > 0 ? row.engineMs / row.rawMs : 0.0, row.gap,
            row.asleepAt, key.second ? "resting" : "settling", row.rawGap, row.rawAsleepAt);
    for (const std::string& line : jarpile::MoreLines()) std::printf("%s\n", line.c_str());
    return 0;
}
