/*
 * Runs the program from launch to exit: it brings up the platform, feeds input to the world, ticks
 * it once per frame and takes everything down again. Run calls Start, then RunOneFrame until that
 * returns false, then Shutdown; a caller with its own loop can make the same calls in that order.
 * All three work on one Impl, which owns the window and the world, while the renderer lives inside
 * the world. Within a frame, events are queued first, then the clock and the draw decision are
 * settled, the world ticks, a due screenshot is read, and the buffers are swapped.
 */
#include "engine/platform/App.h"

#include <SDL.h>
#include <algorithm>
#include <iostream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/GlWindow.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/ResolutionScale.h"
#include "engine/render/Screenshot.h"
#if __has_include("engine/core/DataFolder.h")
#include "engine/core/DataFolder.h"
// Defined only when the header exists, so the data directory option is applied in builds that have
// it and skipped in the others.
#define DOLLJAR_HAS_DATA_FOLDER 1
#endif

namespace engine {

namespace {

// Returns false for keys the game has no use for and leaves key unset, so the caller may read it
// only after a true result. Both Enter keys give the same Key::Return.
bool MapKey(SDL_Keycode code, Key& key) {
    switch (code) {
        case SDLK_z:
            key = Key::Z;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = Key::Return;
            return true;
        case SDLK_ESCAPE:
            key = Key::Escape;
            return true;
        case SDLK_SPACE:
            key = Key::Space;
            return true;
        case SDLK_F11:
            key = Key::F11;
            return true;
        case SDLK_r:
            key = Key::R;
            return true;
        case SDLK_s:
            key = Key::S;
            return true;
        case SDLK_n:
            key = Key::N;
            return true;
        case SDLK_p:
            key = Key::P;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Members are destroyed in reverse order, which would take the window before the world. Shutdown
// therefore resets them by hand in the order the GL objects need, and has to run before this is
// destroyed.
struct App::Impl {
    LaunchOptions options;
    SceneRegistrar registerScenes;
    std::string defaultScene;
    std::unique_ptr<World> world;
    std::unique_ptr<GlWindow> window;
    // Owned by the world as a subsystem; valid only while the world exists.
    Renderer* renderer = nullptr;
    bool started = false;
    bool sdlStarted = false;
    bool screenshotFailed = false;
    // Counter value at the start of the previous frame.
    Uint64 lastCounter = 0;
    // Means something only while fingerDown is true.
    SDL_FingerID primaryFinger = 0;
    bool fingerDown = false;
    Pacing pacing;
    bool lastFrameDrawn = true;
    std::unique_ptr<ResolutionScale> sceneScale;  // adaptive; null for a fixed scale

    // Screen pixels per window point (2 on most phones).
    float PixelRatio() const {
        // Starting from 1 and clamping the width keeps the division valid when the window reports
        // no width. A window 400 points wide with 800 pixels gives 2.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window->NativeHandle()), &ww, &wh);
        return static_cast<float>(window->PixelSize().x) / static_cast<float>(std::max(ww, 1));
    }

    // A fixed --render-scale holds; "auto" starts from the pixel ratio capped at 2 and follows the
    // frame times. The bounds follow the screen (a window moved to another display, a zoom).
    void UpdateScaleBounds() {
        // Returning here leaves sceneScale null, which is how RunOneFrame knows not to adapt a
        // fixed scale.
        if (options.renderScale > 0.0f) {
            renderer->SetSceneScale(options.renderScale);
            return;
        }
        // Seconds one frame may take: a target of 60 gives about 0.0167. A target of zero or less
        // counts as 1, so the division holds.
        const float budget = 1.0f / static_cast<float>(std::max(world->TargetFrameRate(), 1));
        const ResolutionScale::Settings bounds = ResolutionScale::ForPixelRatio(PixelRatio(), budget);
        // Replaced only when the upper bound changes. A plain resize at the same pixel ratio keeps
        // the scale already reached from the frame times.
        if (!sceneScale || sceneScale->Bounds().maxScale != bounds.maxScale) {
            sceneScale = std::make_unique<ResolutionScale>(bounds);
            LogInfo() << "Scene resolution adapts between " << bounds.minScale << " and " << bounds.maxScale
                      << " of the screen (pixel ratio " << PixelRatio() << ")";
        }
        renderer->SetSceneScale(sceneScale->Scale());
    }

    // Window points → drawable pixels (they differ on high-density screens).
    glm::vec2 ToPixels(float x, float y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window->NativeHandle()), &ww, &wh);
        glm::ivec2 px = window->PixelSize();
        return {x * static_cast<float>(px.x) / static_cast<float>(std::max(ww, 1)),
                y * static_cast<float>(px.y) / static_cast<float>(std::max(wh, 1))};
    }

    // Drains the whole queue even after a quit event, so input that came with it still reaches the
    // last tick. Returns false once a quit was seen.
    bool PumpEvents() {
        Input& input = Input::Of(*world);
        const glm::ivec2 px = window->PixelSize();
        SDL_Event e;
        bool keepRunning = true;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    keepRunning = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        glm::ivec2 size = window->PixelSize();
                        renderer->SetViewport(size.x, size.y);
                        UpdateScaleBounds();
                    }
                    break;
                // Touch-made mouse events are dropped: the finger events already carry the touch.
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        input.QueuePointerDown(
                            ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), false);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        input.QueuePointerUp(
                            ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        input.QueuePointerMove(
                            ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                    break;
                // Finger positions are 0..1 of the window; only the first finger down is the pointer.
                case SDL_FINGERDOWN:
                    input.SetTouchScreenPresent(true);
                    // Later fingers are ignored while the first is down. When it lifts, a finger
                    // still resting on the screen does not take over; the next new touch does.
                    if (!fingerDown) {
                        fingerDown = true;
                        primaryFinger = e.tfinger.fingerId;
                        input.QueuePointerDown(
                            {e.tfinger.x * static_cast<float>(px.x), e.tfinger.y * static_cast<float>(px.y)},
                            true);
                    }
                    break;
                case SDL_FINGERMOTION:
                    if (fingerDown && e.tfinger.fingerId == primaryFinger)
                        input.QueuePointerMove(
                            {e.tfinger.x * static_cast<float>(px.x), e.tfinger.y * static_cast<float>(px.y)});
                    break;
                case SDL_FINGERUP:
                    if (fingerDown && e.tfinger.fingerId == primaryFinger) {
                        fingerDown = false;
                        input.QueuePointerUp(
                            {e.tfinger.x * static_cast<float>(px.x), e.tfinger.y * static_cast<float>(px.y)});
                    }
                    break;
                case SDL_KEYDOWN: {
                    // A held key sends repeats; dropping them queues one press and keeps F11 from
                    // flipping fullscreen back and forth.
                    if (e.key.repeat) break;
                    Key key;
                    if (MapKey(e.key.keysym.sym, key)) input.QueueKeyDown(key);
                    if (e.key.keysym.sym == SDLK_F11) window->ToggleFullscreen();
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                case SDL_CONTROLLERDEVICEREMOVED:
                    // Any change in controllers reopens the whole set, so no single device has to
                    // be tracked.
                    Haptics::CloseDevices();
                    Haptics::OpenDevices();
                    break;
                default:
                    break;
            }
        }
        return keepRunning;
    }

    void WriteScreenshot() {
        std::vector<uint8_t> pixels = renderer->ReadPixels();
        std::string error =
            WritePng(options.screenshot, renderer->ViewportWidth(), renderer->ViewportHeight(), pixels);
        if (error.empty()) {
            LogInfo() << "Saved screenshot " << options.screenshot << " (" << renderer->ViewportWidth() << "x"
                      << renderer->ViewportHeight() << ")";
        } else {
            LogError() << error;
            screenshotFailed = true;
        }
    }
};

App::App(LaunchOptions options, SceneRegistrar registerScenes, std::string defaultScene)
    : _impl(std::make_unique<Impl>()) {
    _impl->options = std::move(options);
    _impl->registerScenes = std::move(registerScenes);
    _impl->defaultScene = std::move(defaultScene);
}

App::~App() { Shutdown(); }

World& App::world() { return *_impl->world; }

void App::SetPacing(Pacing pacing) {
    // Zero and negative values become 1, the value RunOneFrame tests for when it decides whether
    // frame times may steer the resolution.
    pacing.drawEvery = std::max(pacing.drawEvery, 1);
    _impl->pacing = pacing;
}
bool App::LastFrameDrawn() const { return _impl->lastFrameDrawn; }
float App::SceneScale() const { return _impl->renderer ? _impl->renderer->SceneScale() : 1.0f; }

// Returns an empty string on success, otherwise the reason. A failure leaves what was already
// started in place, so the caller must still call Shutdown, as Run does.
std::string App::Start() {
    Impl& s = *_impl;
    const LaunchOptions& o = s.options;
    LaunchOptions::Current() = o;
    SetHeadless(o.headless);
    // Seeded before scenes are registered and loaded, so random choices made while building them
    // repeat too.
    if (o.hasSeed) Random::SeedAll(o.seed);
#ifdef DOLLJAR_HAS_DATA_FOLDER
    if (!o.dataDir.empty()) DataFolder::Set(o.dataDir);
#endif

    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return std::string("SDL could not start: ") + SDL_GetError();
    s.sdlStarted = true;
    // Controllers and device haptics are optional: a machine without them still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        LogDebug() << "No game controller support: " << SDL_GetError();
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) LogDebug() << "No haptics support: " << SDL_GetError();

    GlWindow::Options windowOptions;
    windowOptions.size = o.size;
    windowOptions.headless = o.headless;
    windowOptions.fullscreen = o.fullscreen;
    windowOptions.vsync = o.vsync;
    GlWindow::CreateResult created = GlWindow::Create(windowOptions);
    if (!created) return created.error;
    s.window = std::move(created.window);

    s.world = std::make_unique<World>();
    Input::Of(*s.world);
    s.renderer = &s.world->AddSubsystem<Renderer>(*s.world);
    RendererOptions renderOptions;
    renderOptions.gles = s.window->IsGles();
    // Needs the GL context, so the window is created before the world and its renderer.
    if (std::string error = s.renderer->Initialize(renderOptions); !error.empty()) return error;
    const glm::ivec2 pixels = s.window->PixelSize();
    s.renderer->SetViewport(pixels.x, pixels.y);

    // No sound device: the game plays on silently, said once.
    if (std::string error = AudioSystem::Open(o.headless); !error.empty()) {
        LogInfo() << "Sound is off (" << error << ")";
        // A headless run already asked for silent sound above, so only a normal run has this
        // fallback left to try.
        if (!o.headless && !AudioSystem::Open(true).empty())
            LogWarning() << "Not even silent sound could start";
    }
    Haptics::OpenDevices();

    // Set before the scale bounds, which derive their frame budget from it.
    s.world->SetTargetFrameRate(o.targetFps);
    s.UpdateScaleBounds();
    if (s.registerScenes)
        if (std::string error = s.registerScenes(*s.world); !error.empty()) return error;
    const std::string first = o.scene.empty() ? s.defaultScene : o.scene;
    if (!s.world->HasScene(first)) {
        std::string names;
        for (const std::string& name : s.world->SceneNames()) names += (names.empty() ? "" : ", ") + name;
        return "there is no scene \"" + first + "\"; the scenes are: " + names;
    }
    s.world->LoadSceneNow(first);
    // Taken after loading, so the first frame's dt does not include the load time.
    s.lastCounter = SDL_GetPerformanceCounter();
    s.started = true;
    return {};
}

bool App::RunOneFrame() {
    Impl& s = *_impl;
    if (!s.started) return false;
    const LaunchOptions& o = s.options;
    bool keepRunning = s.PumpEvents();

    // Also the start point for the delay at the end, so dt spans the whole previous frame, with
    // its swap and wait.
    const Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(now - s.lastCounter) / static_cast<float>(SDL_GetPerformanceFrequency());
    s.lastCounter = now;
    // The scene's resolution follows the frames that were drawn, start to start.
    if (s.sceneScale && s.pacing.drawEvery == 1 && _framesRun > 0)
        s.renderer->SetSceneScale(s.sceneScale->Update(dt));
    // A fixed clock makes headless runs repeat exactly.
    if (o.headless || s.pacing.fixedClock) dt = kHeadlessFrameSeconds;

    // Nobody watches a headless run: only the frames that are saved as pictures are drawn (the
    // interface still runs every frame), which makes long autoplay runs several times faster. A paced
    // page draws every few frames, and the last.
    const int frame = _framesRun + 1;
    // frame counts from 1 and _framesRun grows only after the tick: with frames at 10, the final
    // one starts with _framesRun at 9. Zero means no limit.
    const bool finalFrame = o.frames > 0 && frame >= o.frames;
    // With screenshotAt at 5 only frame 5 is drawn; without it, a run of 100 frames draws only the
    // 100th. With no frame count either, every frame is drawn, since a quit could make any of them
    // the last.
    if (o.headless) {
        const bool captured = !o.screenshot.empty() &&
                              (o.screenshotAt > 0 ? frame == o.screenshotAt : o.frames <= 0 || finalFrame);
        s.renderer->submitToGpu = captured;
    } else if (s.pacing.drawEvery > 1) {
        // With drawEvery at 3 and 10 frames, this draws 3, 6, 9 and 10.
        s.renderer->submitToGpu = finalFrame || frame % s.pacing.drawEvery == 0;
    }
    s.lastFrameDrawn = s.renderer->submitToGpu;
    s.world->Tick(dt);
    ++_framesRun;

    // Wider than finalFrame: a quit asked for during the tick is known only now.
    const bool lastFrame =
        !keepRunning || s.world->QuitRequested() || (o.frames > 0 && _framesRun >= o.frames);
    // The back buffer still holds this frame until the swap, so it is read here.
    if (!o.screenshot.empty() && (o.screenshotAt > 0 ? _framesRun == o.screenshotAt : lastFrame))
        s.WriteScreenshot();
    s.window->Swap();

    const int fps = s.world->TargetFrameRate();
#ifdef __EMSCRIPTEN__
    // The browser paces frames itself; a delay here would only busy-wait on its one thread.
    (void)fps;
#else
    // At a target of 60 with 6 ms spent, 10.67 ms remain and the cast makes it a 10 ms wait.
    // Rounding down keeps the request itself within the budget.
    if (!o.headless && fps > 0) {
        const double budget = 1.0 / fps;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
#endif
    return !lastFrame;
}

// Runs again from the destructor after Run has called it, and also after a Start that failed
// halfway, so each step must cope with things already gone or never made.
void App::Shutdown() {
    Impl& s = *_impl;
    // The world goes first: its renderer frees GL objects while the context is still there.
    s.world.reset();
    s.renderer = nullptr;
    Haptics::CloseDevices();
    AudioSystem::Close();
    s.window.reset();
    // Only when SDL_Init succeeded, and after the window is gone, since this ends every SDL
    // subsystem.
    if (s.sdlStarted) SDL_Quit();
    s.sdlStarted = false;
    s.started = false;
}

int App::Run() {
    if (std::string error = Start(); !error.empty()) {
        std::cerr << "dolljar: cannot start: " << error << "\n";
        Shutdown();
        return 1;
    }
    while (RunOneFrame()) {
    }
    // A screenshot that could not be written does not stop the run, but it turns the exit code to
    // 1 so that scripts notice.
    const bool failed = _impl->screenshotFailed;
    Shutdown();
    return failed ? 1 : 0;
}

}  // namespace engine
