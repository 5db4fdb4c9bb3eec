// The ragdoll builder's costs: building a ragdoll from a character already in the scene, and the
// physics step of 30 ragdolled characters lying in a pile on a floor (while it settles and once at rest).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Character.h"
#include "engine/core/ContentPath.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "ragdoll/RagdollBuilder.h"
#include "ragdoll/RagdollControl.h"
#include "ragdoll/RagdollScene.h"

namespace {

constexpr float kStep = engine::World::kFixedStep;

std::shared_ptr<const engine::Character> Humanoid() {
    static std::shared_ptr<const engine::Character> character = [] {
        engine::CharacterLoadResult loaded = engine::LoadCharacter(dolljar::kRagdollCharacter);
        if (!loaded) {
            std::fprintf(stderr, "bench_ragdoll: %s\n", loaded.error.c_str());
            std::exit(1);
        }
        return loaded.character;
    }();
    return character;
}

engine::SceneObject& Character(engine::World& world, const std::string& name, const glm::vec3& at, float yaw,
                               bool animate) {
    auto character = Humanoid();
    engine::Animator& animator = engine::InstantiateCharacter(world, *character, name);
    engine::SceneObject& root = animator.sceneObject();
    root.transform().SetPositionAndRotation(at, engine::Transform::EulerToQuat({0.0f, yaw, 0.0f}));
    auto& builder = root.AddComponent<dolljar::RagdollBuilder>();
    builder.TPose.asset =
        engine::CharacterTemplate(character, name + " T pose", engine::CharacterPose::TPose);
    builder.MusclesPose.asset =
        engine::CharacterTemplate(character, name + " muscles pose", engine::CharacterPose::MusclePose);
    builder.Animate = animate;
    return root;
}

// Builder and the control's first run (bodies, joints, mass share-out) for one loaded character.
void BM_BuildRagdoll(benchmark::State& state) {
    std::unique_ptr<engine::World> world;
    for (auto _ : state) {
        state.PauseTiming();
        world.reset();  // the last one's teardown is not part of the build
        world = std::make_unique<engine::World>();
        engine::PhysicsWorld::Of(*world);
        Character(*world, "Hero", {0, 0, 0}, 0.0f, true);
        state.ResumeTiming();
        world->Tick(kStep);
    }
}
BENCHMARK(BM_BuildRagdoll)->Unit(benchmark::kMillisecond);

// 30 characters go ragdoll in three layers over a 2 × 2 m patch and fall into one pile.
struct Pile {
    engine::World world;
    std::vector<engine::SceneObject*> roots;
    int settledAt = -1;  // step at which every body slept

    Pile() {
        engine::SceneObject& floor = world.CreateObject("floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({30, 1, 30});
        for (int i = 0; i < 30; ++i) {
            const float x = float(i % 5) * 0.45f - 0.9f, z = float((i / 5) % 2) * 0.6f - 0.3f;
            const float y = 0.3f + 0.9f * float(i / 10);
            roots.push_back(
                &Character(world, "Doll " + std::to_string(i), {x, y, z}, float(i * 47 % 360), false));
        }
        world.Tick(kStep);
    }
    bool Asleep() const {
        std::vector<engine::Rigidbody*> bodies;
        for (engine::SceneObject* r : roots) r->GetComponentsInChildren(bodies);
        for (engine::Rigidbody* b : bodies)
            if (!b->IsKinematic() && !b->IsSleeping()) return false;
        return true;
    }
    void Settle(int steps) {
        for (int s = 0; s < steps; ++s) {
            world.Tick(kStep);
            if (settledAt < 0 && s % 25 == 0 && Asleep()) settledAt = s;
        }
    }
};

void BM_PileOf30Settling(benchmark::State& state) {
    std::unique_ptr<Pile> pile;
    for (auto _ : state) {
        state.PauseTiming();
        pile.reset();
        pile = std::make_unique<Pile>();
        state.ResumeTiming();
        pile->Settle(250);  // the first 5 s: falling and piling up
    }
    state.counters["seconds_per_step"] = benchmark::Counter(
        250.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PileOf30Settling)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PileOf30AtRest(benchmark::State& state) {
    Pile pile;
    pile.Settle(1500);  // up to 30 s to come to rest
    for (auto _ : state) pile.world.Tick(kStep);
    state.counters["asleep"] = pile.Asleep() ? 1 : 0;
    state.counters["asleep_at_step"] = pile.settledAt;
}
BENCHMARK(BM_PileOf30AtRest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::SetExecutablePath(argc > 0 ? argv[0] : "bench_ragdoll");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
