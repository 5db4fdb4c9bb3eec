// CPU cost of one frame of play with 25 dolls in the jar (logic, physics, draw-list building) and of a
// level load. Goals: a frame well under 4 ms, a level load under 10 ms.
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "dolls/Doll.h"
#include "dolls/DollCatalogue.h"
#include "dolls/DollsManager.h"
#include "engine/core/ContentPath.h"
#include "engine/core/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/GameScenes.h"
#include "game/GameSingleton.h"
#include "game/Level.h"
#include "game/LevelBuilder.h"
#include "game/PlayerData.h"
#include "obstacles/ObstacleBuilder.h"
#include "throwing/JarBuilder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game as the app builds it, minus the window: camera, interface, renderer without GPU submission.
class BenchGame {
public:
    BenchGame()
        : _dir(std::filesystem::temp_directory_path() / ("dolljar-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_dir);
        engine::DataFolder::Set(_dir);
        engine::Random::SeedAll(11);
        engine::Input::Of(world).SetScreenSize({540.0f, 960.0f});
        engine::UiSystem::Of(world);
        auto& renderer = world.AddSubsystem<engine::Renderer>(world);
        renderer.submitToGpu = false;
        dolljar::BuildMainCamera(world);

        dolljar::LevelSet levels = dolljar::LoadLevelDescriptions(engine::ContentPath("levels"));
        if (!levels.Ok()) engine::LogError() << levels.error;
        world.BeginCreationBatch();
        engine::SceneObject& root = world.CreateObject("Game");
        root.AddComponent<dolljar::PlayerData>();
        engine::SceneObject& holder = world.CreateObject("LevelHolder", &root.transform());
        auto& game = root.AddComponent<dolljar::GameSingleton>();
        game.SetLevels(dolljar::LevelBuilder::BuildAll(levels.value, dolljar::ShippedDollCatalogue().value));
        game.SetLevelHolder(holder.transform());
        world.EndCreationBatch();
        world.Tick(kFrame);
    }
    ~BenchGame() {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    engine::LogCapture quiet;
    engine::World world;

private:
    std::filesystem::path _dir;
};

int AwakeBodies(engine::World& world) {
    std::vector<engine::Rigidbody*> bodies;
    for (const auto& root : world.Roots()) root->GetComponentsInChildren(bodies);
    int awake = 0;
    for (const engine::Rigidbody* b : bodies) awake += !b->IsKinematic() && !b->IsSleeping();
    return awake;
}

// Dolls that were never dropped cannot merge, so the pile keeps its 25 while it is measured.
std::vector<dolljar::Doll*> DropPile() {
    std::vector<dolljar::Doll*> dolls;
    auto* catalogue = dolljar::DollsManager::dollsManagerCls.Get();
    for (int i = 0; i < 25; ++i) {
        const glm::vec3 at((i % 5) * 1.5f - 3.0f, 1.5f + (i / 5) * 1.6f, 0.0f);
        if (dolljar::Doll* doll = catalogue->InstantiateDoll(i % 4, at, false)) {
            doll->ActivatePhysics();
            dolls.push_back(doll);
        }
    }
    return dolls;
}

// Starts the game and drops the pile; no dolls (the benchmark skipped) when no level could be built.
std::vector<dolljar::Doll*> StartWithPile(benchmark::State& state, BenchGame& game, int settleFrames) {
    if (!dolljar::GameManager::gameManagerCls) {
        state.SkipWithError(("no level was built from " + engine::ContentRoot()).c_str());
        return {};
    }
    dolljar::GameManager::gameManagerCls->StartGame();
    std::vector<dolljar::Doll*> dolls = DropPile();
    for (int i = 0; i < settleFrames; ++i) game.world.Tick(kFrame);
    return dolls;
}

void BM_FrameWith25Dolls(benchmark::State& state) {
    BenchGame game;
    if (StartWithPile(state, game, static_cast<int>(state.range(0))).empty()) return;
    for (auto _ : state) game.world.Tick(kFrame);
    state.counters["objects"] = static_cast<double>(game.world.ObjectCount());
    state.counters["awake"] = AwakeBodies(game.world);
}
// 4 s: the pile still settling, most of it awake. 20 s: the settled pile the player sees between throws.
// Dropped from up to 8 m, 25 dolls take some 12 s to stop twitching.
BENCHMARK(BM_FrameWith25Dolls)->Arg(240)->Arg(1200)->ArgName("settle_frames")->Unit(benchmark::kMillisecond);

// The pile while it forms, the same frames every run (1 s to 4 s after the drop): the rows above run as
// many frames as their timing needs, so how much of the pile is still awake depends on the machine.
void BM_FrameWhile25DollsPile(benchmark::State& state) {
    BenchGame game;
    if (StartWithPile(state, game, 60).empty()) return;
    for (auto _ : state) game.world.Tick(kFrame);
    state.counters["awake"] = AwakeBodies(game.world);
}
BENCHMARK(BM_FrameWhile25DollsPile)->Iterations(180)->Unit(benchmark::kMillisecond);

// The renderer's part of a frame over the settled pile: finding what to draw (meshes, lines, bursts,
// camera, light) and building the sorted draw list, without GPU submission. With 1, one doll's meshes are
// hidden and shown again and the doll moves to the end of its siblings every frame, so what is drawn
// changes as it does when dolls spawn and merge.
void BM_DrawListWith25Dolls(benchmark::State& state) {
    BenchGame game;
    const std::vector<dolljar::Doll*> dolls = StartWithPile(state, game, 1200);
    if (dolls.empty()) return;
    auto* renderer = engine::Renderer::Of(game.world);
    std::vector<engine::MeshRenderer*> meshes;
    dolls[dolls.size() / 2]->sceneObject().GetComponentsInChildren(meshes);
    engine::Transform& moving = dolls[dolls.size() / 2]->transform();
    const bool changing = state.range(0) != 0;
    for (auto _ : state) {
        if (changing) {
            for (engine::MeshRenderer* m : meshes) m->SetEnabled(false);
            for (engine::MeshRenderer* m : meshes) m->SetEnabled(true);
            moving.SetSiblingIndex(1 << 20);
        }
        renderer->OnRender(game.world.Time());
    }
    state.counters["renderers"] = renderer->LastFrameStats().renderers;
}
BENCHMARK(BM_DrawListWith25Dolls)->Arg(0)->Arg(1)->ArgName("changing")->Unit(benchmark::kMicrosecond);

// The same pile in a jar where every moving kind works at once: a mill, a saw, two petals, a fan with
// its wind and two springs (one firing by itself). Dolls never dropped are not cut, so 25 stay in.
void BM_FrameWith25DollsAndMovingObstacles(benchmark::State& state) {
    const int kSettleFrames = static_cast<int>(state.range(0));
    BenchGame game;
    auto* gm = dolljar::GameManager::gameManagerCls.Get();
    gm->StartGame();
    using Kind = dolljar::ObstacleDescription::Kind;
    auto obstacle = [](Kind kind, glm::vec2 at, float width) {
        dolljar::ObstacleDescription d;
        d.kind = kind;
        d.position = at;
        d.size = glm::vec2(width, 0.35f);
        d.reward = false;
        return d;
    };
    std::vector<dolljar::ObstacleDescription> kinds = {
        obstacle(Kind::Mill, {0.0f, 6.0f}, 3.0f),   obstacle(Kind::Saw, {-3.3f, 4.6f}, 1.3f),
        obstacle(Kind::Petal, {-4.2f, 3.4f}, 1.8f), obstacle(Kind::Petal, {4.2f, 3.4f}, 1.8f),
        obstacle(Kind::Fan, {3.25f, 0.2f}, 1.7f),   obstacle(Kind::Spring, {-3.2f, 0.1f}, 1.7f),
        obstacle(Kind::Spring, {3.2f, 8.0f}, 1.4f),
    };
    kinds[0].speed = 45.0f;
    kinds[1].speed = 240.0f;
    kinds[2].angle = -25.0f;
    kinds[3].angle = 205.0f;
    kinds[3].hitAngle = -150.0f;
    kinds[4].speed = 540.0f;
    kinds[4].windForce = 120.0f;
    kinds[5].size.y = kinds[6].size.y = 0.8f;
    kinds[6].constant = true;
    game.world.BeginCreationBatch();
    dolljar::BuildObstacles(gm->sceneObject(), kinds);
    game.world.EndCreationBatch();
    DropPile();
    for (int i = 0; i < kSettleFrames; ++i) game.world.Tick(kFrame);
    for (auto _ : state) game.world.Tick(kFrame);
    state.counters["objects"] = static_cast<double>(game.world.ObjectCount());
    state.counters["awake"] = AwakeBodies(game.world);
}
BENCHMARK(BM_FrameWith25DollsAndMovingObstacles)
    ->Arg(240)
    ->Arg(1200)
    ->ArgName("settle_frames")
    ->Unit(benchmark::kMillisecond);

// A restart: the old clone goes at the end of the frame, the new one is cloned and initialised.
void BM_LevelLoad(benchmark::State& state) {
    BenchGame game;
    auto& root = *dolljar::GameSingleton::instance;
    int level = 0;
    for (auto _ : state) {
        root.LoadLevel(level++ % static_cast<int>(root.LevelCount()));
        game.world.Tick(0.001f);  // the end of the frame removes the old clone; too short for a physics step
    }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::SetExecutablePath(argv[0]);  // content is found beside the build, from any working folder
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
