#include <iostream>

#include "Scenes.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Platform.h"
#include "ragdoll/RagdollReport.h"
#include "services/ServiceHooks.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

#include "engine/core/PreferenceStore.h"
#endif

namespace {

engine::HapticImpact ToImpact(dolljar::HapticType type) {
    switch (type) {
        case dolljar::HapticType::Light:
            return engine::HapticImpact::Light;
        case dolljar::HapticType::Medium:
            return engine::HapticImpact::Medium;
        case dolljar::HapticType::Heavy:
            return engine::HapticImpact::Heavy;
        case dolljar::HapticType::Soft:
            return engine::HapticImpact::Soft;
    }
    return engine::HapticImpact::Light;
}

// Every scene --scene can name, registered in a scratch world.
std::string SceneList() {
    engine::World world;
    if (const std::string error = dolljar::RegisterScenes(world); !error.empty())
        return "(unknown: " + error + ")";
    std::string list;
    for (const std::string& name : world.SceneNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    const std::string program = args.empty() ? "dolljar" : args[0];
    engine::LaunchOptions options;
    engine::LaunchOptions::ParseResult parsed = engine::LaunchOptions::Parse(args, options);
    if (parsed.showHelp) {
        std::cout << engine::LaunchOptions::Usage(program);
        engine::SetExecutablePath(program);
        std::cout << "Scenes (--scene NAME): " << SceneList() << "\n";
        return 0;
    }
    if (!parsed.Ok()) {
        std::cerr << "dolljar: " << parsed.error << "\n";
        return 2;
    }
    engine::Log::SetVerbose(options.verbose);
    engine::SetExecutablePath(program);
    if (!options.ragdollReport.empty()) {
        // Offline: what the ragdoll builder makes of a model, then exit; no window, no game.
        const dolljar::RagdollReportResult built = dolljar::BuildRagdollReport(options.ragdollReport);
        if (!built) {
            std::cerr << "dolljar: " << built.error << "\n";
            return 1;
        }
        std::cout << (options.json ? dolljar::ReportJson(built.report) : dolljar::ReportText(built.report));
        return 0;
    }

    dolljar::ServiceHooks& hooks = dolljar::ServiceHooks::Get();
    hooks.openUrl = [](const std::string& url) { engine::OpenUrl(url); };
    hooks.playHaptic = [](const dolljar::HapticRequest& request) {
        engine::Haptics::Play(ToImpact(request.type));
    };

// Inline JavaScript below: the C++ formatter would break it (!== becomes ! ==).
// clang-format off
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: main returns at once and the page calls a frame per display refresh
    // (or per timer tick when its URL asks, for headless runs). The app lives as long as the page.
    static engine::App* page = new engine::App(options, dolljar::RegisterScenes, dolljar::kDefaultScene);
    if (std::string error = page->Start(); !error.empty()) {
        std::cerr << "dolljar: cannot start: " << error << "\n";
        EM_ASM({ if (Module.onGameEnd) Module.onGameEnd(1, 0); });
        return 1;
    }
    // Each committed preference write is copied to the browser's storage.
    engine::PreferenceStore::SetAfterWriteHook([] { EM_ASM({ if (Module.dolljarPersist) Module.dolljarPersist(); }); });
    // A fast page (test runs) steps a fixed 1/60 s per frame and runs frames back to back, drawing one
    // in kFastDrawEvery, so a slow machine plays the same game, only sooner.
    constexpr int kFastDrawEvery = 8;
    constexpr double kFastBatchMs = 40.0;  // longest stretch of frames before the page gets a turn
    static const bool fast = std::getenv("DOLLJAR_WEB_FAST") != nullptr;
    const bool timerLoop = fast || std::getenv("DOLLJAR_WEB_TIMER") != nullptr;
    if (fast) page->SetPacing({true, kFastDrawEvery});
    emscripten_set_main_loop_arg(
        [](void*) {
            static double busyMs = 0.0;  // time spent inside frames, reported for the benchmarks
            static double firstStart = 0.0;
            const double start = emscripten_get_now();
            if (firstStart == 0.0) firstStart = start;
            bool more = page->RunOneFrame();
            if (page->FramesRun() == 1) EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
            while (fast && more && !page->LastFrameDrawn() && emscripten_get_now() - start < kFastBatchMs)
                more = page->RunOneFrame();
            const double end = emscripten_get_now();
            busyMs += end - start;
            if (more) return;
            // Frames stop (--frames reached) but the app stays, as it does when a player leaves the
            // page: its last frame remains on the canvas, and every write is already committed.
            emscripten_cancel_main_loop();
            EM_ASM({ if (Module.onGameEnd) Module.onGameEnd(0, $0, $1, $2, $3); }, page->FramesRun(), busyMs,
                   end - firstStart, page->SceneScale());
            // Ends the program as the desktop's return from main does, so exit handlers (the
            // autoplay summary) run; the page itself and its canvas stay.
            emscripten_force_exit(0);
        },
        nullptr, timerLoop ? 1000 : 0, 0);
    return 0;
#endif
    // clang-format on
    engine::App app(options, dolljar::RegisterScenes, dolljar::kDefaultScene);
    const int code = app.Run();
    dolljar::ServiceHooks::Reset();
    return code;
}
