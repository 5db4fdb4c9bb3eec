/*
 * Runs engine::App through whole headless runs and checks what comes out: frame counts, input as a
 * component in the scene sees it, PNG screenshots and start errors. A test sets the fixture's
 * options first, Make hands them to a new app, Start readies the first scene, and RunOneFrame or
 * Run moves it on. SDL events pushed between frames are picked up by the next frame. FrameProbe
 * copies that frame's clock and input into a static list, which the test reads once the frames
 * have run.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "support/TempDir.h"

namespace {

// Remembers what each frame saw, so tests can look back at the frames after the app has run them.
class FrameProbe : public engine::Component {
public:
    struct Seen {
        float delta;
        bool down, held, up, touch, z, enter;
        glm::vec2 position;
    };
    // Static because the scene function creates the probe and the tests hold no pointer to it.
    // Entries from several apps in one test would pile up here; the fixture's constructor empties
    // the list.
    static inline std::vector<Seen> frames;

protected:
    void OnFrame(const engine::FrameTime& time) override {
        const engine::Input& in = engine::Input::Of(world());
        // The values follow the order of Seen's members. Six of them are bools, so a member moved
        // in the struct but not here would still compile and swap two answers.
        frames.push_back({time.delta, in.PointerWentDown(), in.PointerHeld(), in.PointerWentUp(),
                          in.TouchBegan(), in.KeyWentDown(engine::Key::Z),
                          in.KeyWentDown(engine::Key::Return), in.PointerPosition()});
    }
};

void ProbeScene(engine::World& world) {
    world.CreateObject("probe").AddComponent<FrameProbe>();
    engine::SceneObject& cam = world.CreateObject("camera");
    cam.AddComponent<engine::Camera>().clearColor = {0, 0, 1, 1};
    engine::SceneObject& box = world.CreateObject("box");
    // Straight ahead of the camera: the box covers the middle of the picture and leaves the
    // corners to the clear colour, which the screenshot test relies on. The unlit material keeps
    // its red independent of any light.
    box.transform().SetPosition({0, 0, 5});
    box.AddComponent<engine::MeshRenderer>(engine::Mesh::Box(), engine::Material::Unlit({1, 0, 0, 1}));
}

// Particles thrown at random: the picture depends on the seed and on every frame's clock.
void BurstScene(engine::World& world) {
    ProbeScene(world);
    engine::SceneObject& o = world.CreateObject("burst");
    o.transform().SetPosition({0, -1.2f, 3});  // in front of the box
    auto& burst = o.AddComponent<engine::ParticleBurst>();
    burst.count = 40;
    burst.startSize = 0.5f;
    // Longer than the run that uses it: over 20 frames the particles are still alive at the end as
    // long as a frame lasts less than 0.15 s.
    burst.lifetime = 3.0f;
    burst.playOnEnable = true;
}

// A file that cannot be opened gives an empty vector, not an error, so callers must check for
// empty before they compare two results.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AppTest : public ::testing::Test {
protected:
    engine::LaunchOptions options;
    testing_support::TempDir dir;

    // GoogleTest builds a new fixture for each test, so options changed by one test do not reach
    // the next. The static frame list would, hence the clear.
    AppTest() {
        options.headless = true;
        options.size = {60, 90};
        FrameProbe::frames.clear();
    }
    // Builds the app without starting it, from the options as they are at this moment. The
    // lambda's empty string means the scenes were registered; a firstScene other than "Probe" is
    // therefore unknown to the world.
    std::unique_ptr<engine::App> Make(const std::string& firstScene = "Probe") {
        return std::make_unique<engine::App>(
            options,
            [](engine::World& w) {
                w.RegisterScene("Probe", ProbeScene);
                return std::string();
            },
            firstScene);
    }
};

// SDL_PushEvent copies the event and returns 1 only when it was queued; 0 means a filter dropped
// it. The assertion leaves this helper alone, so the calling test carries on after a failure.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// which names the mouse the event comes from. SDL_TOUCH_MOUSEID there marks an event that SDL made
// out of a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, not pixels: in the 60 × 90 window here,
// (0.5, 0.25) is pixel (30, 22.5).
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

TEST_F(AppTest, HeadlessRunStopsAfterItsFramesOnAFixedClock) {
    options.frames = 5;
    auto app = Make();
    ASSERT_EQ(app->Start(), "");
    int frames = 0;
    while (app->RunOneFrame()) ++frames;
    // The loop counts only the calls that return true. Frames 1 to 4 do; frame 5 runs as well but
    // returns false, so the count stops at 4 while FramesRun says 5.
    EXPECT_EQ(frames + 1, 5) << "the fifth frame reports that the run is over";
    EXPECT_EQ(app->FramesRun(), 5);
    ASSERT_EQ(FrameProbe::frames.size(), 5u);
    for (const auto& f : FrameProbe::frames) EXPECT_FLOAT_EQ(f.delta, engine::App::kHeadlessFrameSeconds);
    EXPECT_FALSE(app->RunOneFrame()) << "nothing runs after the end";
}

TEST_F(AppTest, UnknownFirstSceneIsAReadableStartError) {
    auto app = Make("Nowhere");
    std::string error = app->Start();
    EXPECT_NE(error.find("\"Nowhere\""), std::string::npos) << error;
    // Shutdown has to cope with an app whose Start failed.
    app->Shutdown();
}

// A scene set that cannot be registered (bad game data) ends Start with its reason, not the process.
TEST_F(AppTest, RegistrationErrorIsTheStartError) {
    engine::App app(
        options,
        [](engine::World&) { return std::string("content/levels/level_03.json: /dollsAmount: missing"); },
        "Probe");
    EXPECT_EQ(app.Start(), "content/levels/level_03.json: /dollsAmount: missing");
    EXPECT_FALSE(app.RunOneFrame());
    app.Shutdown();
}

TEST_F(AppTest, MissingGlIsAReadableErrorNotACrash) {
    // SDL's dummy video driver has no GL at all, like a machine without a usable driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Start must now ask for a real window and GL context. The driver variable has to be set
    // before that, as SDL reads it when video starts, and it is removed right after Start so that
    // later tests do not inherit it.
    options.headless = false;
    auto app = Make();
    std::string error = app->Start();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_NE(error.find("OpenGL"), std::string::npos) << error;
    EXPECT_FALSE(app->RunOneFrame());
    app->Shutdown();
}

TEST_F(AppTest, SeedAndOptionsReachTheGame) {
    options.seed = 1234;
    options.hasSeed = true;
    options.autoplay = true;
    auto app = Make();
    ASSERT_EQ(app->Start(), "");
    engine::Random expected(1234);
    // Compares the first number drawn from each generator, so this also fails if anything draws
    // from the global one during Start.
    EXPECT_EQ(engine::Random::Global().NextU64(), expected.NextU64());
    EXPECT_TRUE(engine::LaunchOptions::Current().autoplay);
    EXPECT_EQ(engine::Input::Of(app->world()).ScreenSize(), glm::vec2(60, 90));
}

TEST_F(AppTest, ScreenshotIsTakenOfTheAskedFrameOrTheLast) {
    struct Case {
        int at;
        // With -1 the picture is due at the last frame, here the third; with 2 it is due after the
        // second frame of four.
        int frames;
    } cases[] = {{-1, 3}, {2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        options.frames = c.frames;
        options.screenshotAt = c.at;
        options.screenshot = (dir / ("shot" + std::to_string(c.at) + ".png")).string();
        auto app = Make();
        ASSERT_EQ(app->Start(), "");
        int ran = 0;
        engine::LogCapture log;
        while (app->RunOneFrame()) {
            ++ran;
            // Only frames before the due one are checked. For {-1, 3} that is frames 1 and 2, for
            // {2, 4} just frame 1.
            if (ran < (c.at > 0 ? c.at : c.frames)) {
                EXPECT_FALSE(std::filesystem::exists(options.screenshot))
                    << "written early, after frame " << ran;
            }
        }
        app->Shutdown();
        int w = 0, h = 0, n = 0;
        stbi_uc* px = stbi_load(options.screenshot.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, 60);
        EXPECT_EQ(h, 90);
        // Pixel (30, 45) of a picture 60 wide: (45 * 60 + 30) * 4 is byte 10920. The step is 4
        // whatever the file holds, because stbi_load was asked for four channels.
        const stbi_uc* centre = px + (45 * 60 + 30) * 4;
        EXPECT_GT(centre[0], 200);  // the red box
        const stbi_uc* corner = px;
        EXPECT_GT(corner[2], 200);  // the blue clear colour
        stbi_image_free(px);
    }
}

TEST_F(AppTest, SameSeedGivesTheSamePictureAndAnotherSeedAnother) {
    options.frames = 20;
    // Does a whole run with its own app and returns the bytes of its PNG. The runs share one
    // process, so equal pictures for seed 3 also show that the first run leaves nothing behind
    // that changes the second.
    auto shoot = [&](uint64_t seed, const std::string& name) {
        options.seed = seed;
        options.hasSeed = true;
        options.screenshot = (dir / name).string();
        engine::App app(
            options,
            [](engine::World& w) {
                w.RegisterScene("Burst", BurstScene);
                return std::string();
            },
            "Burst");
        EXPECT_EQ(app.Run(), 0);
        return ReadFile(options.screenshot);
    };
    const auto first = shoot(3, "a.png"), again = shoot(3, "b.png"), other = shoot(4, "c.png");
    // Two missing files would compare as equal, so this must come before the comparison.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(AppTest, ScreenshotThatCannotBeWrittenFailsTheRun) {
    options.frames = 1;
    options.screenshot = "/nonexistent-folder/x.png";
    auto app = Make();
    engine::LogCapture log;
    // Run returns the exit code: 0 after a good run, 1 when the picture could not be saved, even
    // though the frame itself ran.
    EXPECT_EQ(app->Run(), 1);
    EXPECT_TRUE(log.Contains("/nonexistent-folder/x.png"));
}

TEST_F(AppTest, MouseButtonGivesDownHeldAndUpOnTheirFrames) {
    auto app = Make();
    ASSERT_EQ(app->Start(), "");
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    app->RunOneFrame();
    app->RunOneFrame();
    Push(Mouse(SDL_MOUSEBUTTONUP, 12, 22));
    app->RunOneFrame();
    app->RunOneFrame();
    ASSERT_EQ(FrameProbe::frames.size(), 4u);
    // One row per frame: the press frame is both down and held, the next only held, the release
    // frame up but no longer held, and the last nothing.
    struct Expect {
        bool down, held, up;
    } expected[] = {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FrameProbe::frames[i].down, expected[i].down);
        EXPECT_EQ(FrameProbe::frames[i].held, expected[i].held);
        EXPECT_EQ(FrameProbe::frames[i].up, expected[i].up);
    }
    EXPECT_EQ(FrameProbe::frames[0].position, glm::vec2(10, 20));
    EXPECT_EQ(FrameProbe::frames[2].position, glm::vec2(12, 22));
    EXPECT_TRUE(FrameProbe::frames[0].touch) << "the mouse counts as a touch on desktop";
}

TEST_F(AppTest, FirstFingerIsThePointerAndTouchMadeMouseEventsAreNotCountedTwice) {
    auto app = Make();
    ASSERT_EQ(app->Start(), "");
    // With this off, a touch seen below can only come from a finger event.
    engine::Input::Of(app->world()).mouseMakesTouches = false;
    Push(Finger(SDL_FINGERDOWN, 0.5f, 0.25f));
    // The mouse twin of the first finger, as SDL would send it. Its y is the whole number 22 while
    // the finger's is 22.5, so the position check below tells which of the two was used.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 30, 22, SDL_TOUCH_MOUSEID));
    Push(Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8));  // a second finger is ignored
    app->RunOneFrame();
    Push(Finger(SDL_FINGERUP, 0.9f, 0.9f, 8));
    // Arrives while the first finger is still down, so a release taken from it would show as up in
    // the second frame.
    Push(Mouse(SDL_MOUSEBUTTONUP, 30, 22, SDL_TOUCH_MOUSEID));
    app->RunOneFrame();
    Push(Finger(SDL_FINGERUP, 0.5f, 0.5f));
    app->RunOneFrame();
    ASSERT_EQ(FrameProbe::frames.size(), 3u);
    EXPECT_TRUE(FrameProbe::frames[0].down);
    EXPECT_TRUE(FrameProbe::frames[0].touch);
    EXPECT_EQ(FrameProbe::frames[0].position, glm::vec2(30, 22.5f));
    EXPECT_TRUE(FrameProbe::frames[1].held) << "lifting the second finger does not release the pointer";
    EXPECT_FALSE(FrameProbe::frames[1].up);
    EXPECT_TRUE(FrameProbe::frames[2].up);
    EXPECT_EQ(FrameProbe::frames[2].position, glm::vec2(30, 45));
    EXPECT_TRUE(engine::Input::Of(app->world()).TouchSupported());
}

TEST_F(AppTest, KeysGoDownOnceAndRepeatsAreIgnored) {
    auto app = Make();
    ASSERT_EQ(app->Start(), "");
    Push(KeyDown(SDLK_z));
    // The keypad's Enter must count as Key::Return.
    Push(KeyDown(SDLK_KP_ENTER));
    app->RunOneFrame();
    // No key-up was sent in between, so this is what SDL sends for a key that stays down.
    Push(KeyDown(SDLK_z, true));
    app->RunOneFrame();
    ASSERT_EQ(FrameProbe::frames.size(), 2u);
    EXPECT_TRUE(FrameProbe::frames[0].z);
    EXPECT_TRUE(FrameProbe::frames[0].enter);
    EXPECT_FALSE(FrameProbe::frames[1].z);
}

TEST_F(AppTest, QuitFromTheGameOrTheWindowEndsTheLoop) {
    auto app = Make();
    ASSERT_EQ(app->Start(), "");
    EXPECT_TRUE(app->RunOneFrame());
    // The request takes effect in the next RunOneFrame, which returns false. No frame limit is
    // set, so nothing else ends this loop.
    app->world().RequestQuit();
    EXPECT_FALSE(app->RunOneFrame());
    app->Shutdown();

    auto second = Make();
    ASSERT_EQ(second->Start(), "");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(second->RunOneFrame());
}

}  // namespace
