#include "Scenes.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "game/GameScenes.h"
#include "services/AdsSandboxScene.h"
#include "throwing/MergeChainScene.h"
#include "tools/DeveloperTools.h"

namespace dolljar {

const char* const kDefaultScene = "Loader";  // the progress bar, then "Main"

void RegisterScenes(engine::World& world) {
    world.RegisterScene("Demo", BuildDemoScene);  // the jar, lit, with dolls, a label and a button
    // The game's data is read before its scenes exist: a bad level file stops start-up, naming file and field.
    if (const std::string error = LoadGameData(); !error.empty()) {
        std::fprintf(stderr, "dolljar: cannot start: %s\n", error.c_str());
        std::exit(1);
    }
    RegisterGameScenes(world);  // "Loader" and "Main"
    RegisterDollScenes(world);  // "MergeChain" (dolls merging up the levels), "SkinPicture0"…
    RegisterUiDemoScene(world);                   // interface widgets, with the developer tools
    RegisterAdsSandboxScene(world);               // "Ads": interstitial, rewarded and banner on the local network
}

}  // namespace dolljar
