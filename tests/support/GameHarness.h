#pragma once
// The headless game: a world on a manual clock (1/60 s frames), a fresh preference store in a temp
// folder, the game root with its levels, optional services, and pointer injection. Header-only, so the
// game libraries a test links stay the test's own business.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dolls/DollCatalogue.h"
#include "engine/core/DataFolder.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/GameScenes.h"
#include "game/GameSingleton.h"
#include "game/Level.h"
#include "game/LevelBuilder.h"
#include "game/LevelDescription.h"
#include "game/PlayerData.h"
#include "support/TempDir.h"
#include "throwing/JarBuilder.h"

namespace testing_support {

struct GameHarnessOptions {
    std::vector<dolljar::LevelDescription> levels;  // empty: five plain doll levels
    dolljar::LevelBuildOptions build;
    std::optional<int> storedLevel;                  // "GameLevel" before the game root starts
    std::function<void(engine::World&)> beforeGame;  // services, spies
    uint64_t seed = 7;
    std::optional<std::filesystem::path> dataFolder;  // a folder that outlives the harness (a relaunch)
};

class GameHarness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    using Options = GameHarnessOptions;

    explicit GameHarness(Options options = Options{}) {
        engine::Random::SeedAll(options.seed);
        // A fresh folder gives a fresh default store: every harness starts as a new install.
        engine::DataFolder::Set(options.dataFolder.value_or(_dir.path()));
        if (options.storedLevel) engine::PreferenceStore::Default().Set("GameLevel", *options.storedLevel);
        engine::Input::Of(_world).SetScreenSize({540.0f, 960.0f});
        engine::UiSystem::Of(_world);
        dolljar::BuildMainCamera(_world);
        if (options.beforeGame) options.beforeGame(_world);
        if (options.levels.empty())
            for (int i = 0; i < 5; ++i)
                options.levels.push_back(DollGoal(3, 10, "level_0" + std::to_string(i + 1)));
        _templateCount = options.levels.size();
        _world.BeginCreationBatch();
        engine::SceneObject& root = _world.CreateObject("Game");
        root.AddComponent<dolljar::PlayerData>();
        engine::SceneObject& holder = _world.CreateObject("LevelHolder", &root.transform());
        auto& game = root.AddComponent<dolljar::GameSingleton>();
        game.SetLevels(dolljar::LevelBuilder::BuildAll(options.levels, dolljar::ShippedDollCatalogue().value,
                                                       options.build));
        game.SetLevelHolder(holder.transform());
        _holder = &holder;
        _world.EndCreationBatch();
    }

    static dolljar::LevelDescription DollGoal(int aimDollLevel, int throws,
                                              const std::string& name = "doll.json") {
        dolljar::LevelDescription d;
        d.file = name;
        d.goal = dolljar::LevelDescription::Goal::Doll;
        d.aimDollLevel = aimDollLevel;
        d.dollsAmount = throws;
        d.aimScore = 1000;
        return d;
    }
    static dolljar::LevelDescription ScoreGoal(int aimScore, int throws,
                                               const std::string& name = "score.json") {
        dolljar::LevelDescription d;
        d.file = name;
        d.goal = dolljar::LevelDescription::Goal::Score;
        d.aimScore = aimScore;
        d.dollsAmount = throws;
        return d;
    }

    engine::World& world() { return _world; }
    engine::PreferenceStore& Store() { return engine::PreferenceStore::Default(); }

    // Frames last 1/60 s unless a test plays at another rate (a slow phone, a busy browser).
    void SetFrameRate(float framesPerSecond) { _frame = 1.0f / framesPerSecond; }
    float FrameSeconds() const { return _frame; }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) _world.Tick(_frame);
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / _frame + 0.5f)); }

    dolljar::GameSingleton& Game() { return *dolljar::GameSingleton::instance; }
    dolljar::GameManager& Manager() {
        EXPECT_TRUE(dolljar::GameManager::gameManagerCls) << "no live game manager";
        return *dolljar::GameManager::gameManagerCls;
    }
    dolljar::Level& CurrentLevel() { return *Manager().GetLevel(); }
    engine::SceneObject& Holder() { return *_holder; }
    size_t TemplateCount() const { return _templateCount; }
    // Clones under the holder that are not on their way out.
    int LiveLevels() const {
        int live = 0;
        for (const auto& child : _holder->Children()) live += child->IsPendingDestroy() ? 0 : 1;
        return live;
    }

    // A widget of the current level by name (screens, buttons), or nullptr.
    engine::SceneObject* Find(const std::string& name) {
        return Manager().sceneObject().FindDescendant(name);
    }
    bool Visible(const std::string& name) {
        engine::SceneObject* object = Find(name);
        return object && object->ActiveInHierarchy();
    }

    // A finger: down in one frame, up in the next, one more frame for the release to be handled.
    void Tap(glm::vec2 screen) {
        engine::Input& input = engine::Input::Of(_world);
        input.QueuePointerDown(screen, true);
        Frames(1);
        input.QueuePointerUp(screen);
        Frames(1);
    }
    void TapWidget(const std::string& name) {
        engine::SceneObject* object = Find(name);
        ASSERT_NE(object, nullptr) << name;
        auto* rect = object->GetComponent<engine::ui::RectTransform>();
        ASSERT_NE(rect, nullptr) << name;
        Tap(rect->ScreenRect().Center());
    }
    // The middle of the jar, clear of every button.
    void TapPlayField() { Tap({270.0f, 560.0f}); }

private:
    TempDir _dir;
    engine::World _world;
    engine::SceneObject* _holder = nullptr;
    size_t _templateCount = 0;
    float _frame = kFrame;
};

}  // namespace testing_support
