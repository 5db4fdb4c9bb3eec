/*
 * Loads the game's data and builds the two scenes that use it. LoadGameData checks the
 * translations, levels, doll catalogue and settings, then leaves levels and settings in one static
 * store. BuildMain reads that store when its scene is built, so the load has to come first; the
 * loader scene uses only the translations. Main sets up camera, light and services before the game
 * root, because creating the root already loads a level.
 */
#include "game/GameScenes.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "dolls/DollCatalogue.h"
#include "dolls/DollsManager.h"
#include "engine/core/ContentPath.h"
#include "engine/core/DataFolder.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Autoplay.h"
#include "game/GameManager.h"
#include "game/GameSingleton.h"
#include "game/LevelBuilder.h"
#include "game/LoaderScene.h"
#include "game/PlayerData.h"
#include "game/internal/Services.h"
#include "game/internal/Widgets.h"
#include "obstacles/CameraShake.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/JsonLinesAnalytics.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceHooks.h"
#include "services/ServiceSettings.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "throwing/JarBuilder.h"
#include "ui/MotionSetting.h"
#include "ui/UiKit.h"

namespace dolljar {
namespace {

struct GameData {
    std::vector<LevelDescription> levels;
    ServiceSettings settings;
};

// Empty until LoadGameData has passed all its fatal checks, so a filled store means a complete,
// checked set. The static is made on the first call, which keeps it independent of the start-up
// order of other globals.
std::optional<GameData>& Data() {
    static std::optional<GameData> data;
    return data;
}

// The look every scene shares behind the play field: a soft pastel gradient.
void BuildBackdrop(engine::World& world) {
    engine::SceneObject& backdrop = world.CreateObject("Backdrop");
    backdrop.transform().SetPosition(glm::vec3(0.0f, 9.0f, 30.0f));
    backdrop.AddComponent<engine::MeshRenderer>(
        engine::Mesh::Quad(glm::vec2(90.0f, 120.0f)),
        engine::Material::Backdrop(glm::vec4(1.0f, 0.83f, 0.9f, 1.0f), glm::vec4(0.72f, 0.8f, 1.0f, 1.0f)));
}

}  // namespace

// Position, target and field of view all come from FrameJar, so a change to the jar's framing
// belongs there and reaches both scenes.
engine::Camera& BuildMainCamera(engine::World& world) {
    const JarCameraPose pose = FrameJar();
    engine::SceneObject& object = world.CreateObject("MainCamera");
    object.transform().SetPosition(pose.position);
    object.transform().LookAt(pose.target);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.fieldOfView = pose.verticalFov;
    camera.clearColor = glm::vec4(0.98f, 0.86f, 0.92f, 1.0f);
    // The win confetti: the flow controller finds it as the camera's first child.
    engine::SceneObject& confetti = world.CreateObject("WinParticle", &object.transform());
    // Local to the camera, so the burst keeps its place in the picture when FrameJar yields
    // another pose.
    confetti.transform().SetLocalPosition(glm::vec3(0.0f, -4.0f, 16.0f));
    auto& burst = confetti.AddComponent<engine::ParticleBurst>();
    burst.count = 140;
    burst.lifetime = 2.2f;
    burst.speed = 13.0f;
    burst.spread = 40.0f;
    burst.gravity = 7.0f;
    burst.startSize = 0.45f;
    burst.startColor = uikit::kYellow;
    // Stays inactive until the win; left active, the effect would already be live when the scene
    // opens.
    confetti.SetActive(false);
    return camera;
}

namespace {

void BuildLight(engine::World& world) {
    engine::SceneObject& sun = world.CreateObject("Sun");
    // The two vectors add up to 40 degrees about x and 35 about y.
    sun.transform().SetEulerAngles(glm::vec3(0.0f, 35.0f, 0.0f) + glm::vec3(40.0f, 0.0f, 0.0f));
    sun.AddComponent<engine::Light>();
}

// Services that live once per run; a reloaded "Main" finds them alive and its duplicates leave.
void BuildServices(engine::World& world, const GameData& data) {
    // The dispatcher stands for the whole set: all five components sit on one object that is kept
    // across scene loads. Returning here also skips the store page URL, which was set on the first
    // pass.
    if (MainThreadDispatcher::Exists()) return;
    engine::SceneObject& object = world.CreateObject("Services");
    object.KeepAcrossSceneLoads();
    object.AddComponent<MainThreadDispatcher>();
    object.AddComponent<AnalyticsManager>(std::make_unique<JsonLinesAnalytics>(engine::DataFolder::Get()),
                                          data.settings.trackerKey);
    object.AddComponent<AdsManager>(nullptr, data.settings);
    object.AddComponent<SoundManager>();
    object.AddComponent<VibrationManager>();
    services::SetStorePageUrl(data.settings.storePageUrl);
}

void BuildMain(engine::World& world) {
    // Scene builders return nothing, so a missing load can only be logged; the scene then stays
    // empty, without even a camera.
    if (!Data()) {
        engine::LogError() << "Main: the game data was not loaded; nothing to play";
        return;
    }
    const GameData& data = *Data();
    // No shared backdrop here: each level brings its own, with that level's look.
    BuildMainCamera(world);
    BuildLight(world);
    BuildServices(world, data);
    motion::Apply();
    // Installs a question, not an answer: the lambda reads the motion setting each time it is
    // called, so a later change of the setting counts without rebuilding the scene.
    CameraShake::ReducedMotion() = [] { return motion::Reduced(); };

    // Built in one creation batch: the root must hold its levels before it is created and loads one.
    world.BeginCreationBatch();
    engine::SceneObject& root = world.CreateObject("Game");
    // Must sit on the same object as GameSingleton, whose OnCreated looks for it there and reads
    // the stored level through it.
    root.AddComponent<PlayerData>();
    engine::SceneObject& holder = world.CreateObject("LevelHolder", &root.transform());
    auto& game = root.AddComponent<GameSingleton>();
    // The catalogue's value is used without a check because LoadGameData fills the store only
    // after the catalogue loaded and every level was checked against it.
    game.SetLevels(LevelBuilder::BuildAll(data.levels, ShippedDollCatalogue().value));
    game.SetLevelHolder(holder.transform());
    // From here GameSingleton::OnCreated can run with templates and holder in place, and it loads
    // the stored level. When Main is loaded again while the earlier root lives, the new root
    // destroys itself instead.
    world.EndCreationBatch();

    const engine::LaunchOptions& options = engine::LaunchOptions::Current();
    if (options.autoplay) {
        engine::SceneObject& bot = world.CreateObject("Autoplay");
        // Without a seed on the command line the bot gets 1, so such runs all start from the same
        // seed.
        bot.AddComponent<Autoplay>(options.hasSeed ? options.seed : 1);
        Autoplay::PrintSummaryAtExit();
        // For the documentation pictures: DOLLJAR_AUTOPLAY_CAPTURES=<folder>.
        if (const char* folder = std::getenv("DOLLJAR_AUTOPLAY_CAPTURES")) Autoplay::SetCaptureFolder(folder);
    }
}

void BuildLoader(engine::World& world) {
    BuildBackdrop(world);
    BuildMainCamera(world);
    engine::SceneObject& canvasObject = world.CreateObject("LoaderCanvas");
    canvasObject.AddComponent<engine::ui::Canvas>();
    using namespace uikit;
    engine::SceneObject& title = Widget(canvasObject, "Title", {0.5f, 0.4f}, {0.0f, 0.0f}, {1000.0f, 220.0f});
    // Drawn as written, while the tagline and the loading caption go through the translations.
    Label(title, "DOLL JAR", 180.0f, kPink);
    engine::SceneObject& tagline =
        Widget(canvasObject, "Tagline", {0.5f, 0.4f}, {0.0f, 170.0f}, {1000.0f, 90.0f});
    Label(tagline, widgets::Translate("Drop, merge, giggle"), 60.0f, kWhite);
    engine::SceneObject& track =
        Widget(canvasObject, "ProgressTrack", {0.5f, 0.72f}, {0.0f, 0.0f}, {760.0f, 70.0f});
    Panel(track, glm::vec4(1.0f, 1.0f, 1.0f, 0.6f), 35.0f);
    // A child of the track covering its full area; LoaderScene receives this panel as its progress
    // bar.
    engine::SceneObject& fill = FullScreen(track, "ProgressFill");
    auto& bar = Panel(fill, kPink, 35.0f);
    engine::SceneObject& caption =
        Widget(canvasObject, "Loading", {0.5f, 0.72f}, {0.0f, 90.0f}, {760.0f, 70.0f});
    Label(caption, widgets::Translate("LOADING"), 48.0f);
    engine::SceneObject& loader = world.CreateObject("Loader");
    loader.AddComponent<LoaderScene>().progressBar = &bar;
}

}  // namespace

// Works on a local copy and returns at the first fatal error, so a failed load leaves the store as
// it was.
std::string LoadGameData() {
    GameData data;
    // A bad translation keeps its good terms and shows keys for the rest; it does not stop the game.
    const auto translations =
        engine::Localization::Instance().LoadFolder(engine::ContentPath("translations"));
    if (!translations) engine::LogError() << translations.error;
    LevelSet levels = LoadLevelDescriptions(engine::ContentPath("levels"));
    if (!levels.Ok()) return levels.error;
    const auto& shipped = ShippedDollCatalogue();
    if (!shipped) return shipped.error;
    const DollCatalogue& catalogue = shipped.value;
    // Each file can be valid alone and still not fit the catalogue, hence this second pass. It
    // reads the levels, so it has to run before they are moved out below.
    for (const LevelDescription& level : levels.value)
        if (std::string error = LevelBuilder::CheckAgainstCatalogue(level, catalogue); !error.empty())
            return error;
    ServiceSettingsResult settings = LoadServiceSettings(engine::ContentPath("settings.json"));
    if (!settings) return settings.error;
    data.levels = std::move(levels.value);
    data.settings = std::move(settings.value);
    // The single point where the data becomes visible to BuildMain.
    Data() = std::move(data);
    return {};
}

// Hands over the builders without running them or looking at the store; BuildMain checks it when
// called.
void RegisterGameScenes(engine::World& world) {
    world.RegisterScene(kLoaderSceneName, BuildLoader);
    world.RegisterScene(kMainSceneName, BuildMain);
}

}  // namespace dolljar
