#include <iostream>

#include "Scenes.h"
#include "engine/platform/App.h"
#include "engine/platform/ContentPath.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Platform.h"
#include "services/ServiceHooks.h"

namespace {

engine::HapticImpact ToImpact(dolljar::HapticType type) {
    switch (type) {
        case dolljar::HapticType::Light: return engine::HapticImpact::Light;
        case dolljar::HapticType::Medium: return engine::HapticImpact::Medium;
        case dolljar::HapticType::Heavy: return engine::HapticImpact::Heavy;
        case dolljar::HapticType::Soft: return engine::HapticImpact::Soft;
    }
    return engine::HapticImpact::Light;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    const std::string program = args.empty() ? "dolljar" : args[0];
    engine::LaunchOptions options;
    engine::LaunchOptions::ParseResult parsed = engine::LaunchOptions::Parse(args, options);
    if (parsed.showHelp) {
        std::cout << engine::LaunchOptions::Usage(program);
        return 0;
    }
    if (!parsed.ok) {
        std::cerr << "dolljar: " << parsed.error << "\n";
        return 2;
    }
    engine::SetExecutablePath(program);

    dolljar::ServiceHooks& hooks = dolljar::ServiceHooks::Get();
    hooks.openUrl = [](const std::string& url) { engine::OpenUrl(url); };
    hooks.playHaptic = [](const dolljar::HapticRequest& request) { engine::Haptics::Play(ToImpact(request.type)); };

    engine::App app(options, dolljar::RegisterScenes, dolljar::kDefaultScene);
    const int code = app.Run();
    dolljar::ServiceHooks::Reset();
    return code;
}
