#include "Scenes.h"

#include <string>

#include "engine/core/World.h"
#include "game/GameScenes.h"
#include "ragdoll/RagdollScene.h"
#include "services/AdsSandboxScene.h"
#include "throwing/MergeChainScene.h"
#include "tools/CharactersScene.h"
#include "tools/DeveloperTools.h"

namespace dolljar {

const char* const kDefaultScene = "Loader";  // the progress bar, then "Main"

std::string RegisterScenes(engine::World& world) {
    // The game's data is read before its scenes exist: a bad level file stops start-up, naming file and
    // field.
    if (std::string error = LoadGameData(); !error.empty()) return error;
    AddDeveloperTools(world, /*showFps=*/false);  // Z pauses, Return saves a capture, in every scene
    world.RegisterScene("Demo", BuildDemoScene);  // the jar, lit, with dolls, a label and a button
    RegisterGameScenes(world);                    // "Loader" and "Main"
    RegisterDollScenes(world);       // "MergeChain" (dolls merging up the levels), "SkinPicture0"…
    RegisterUiDemoScene(world);      // interface widgets, with the developer tools
    RegisterAdsSandboxScene(world);  // "Ads": interstitial, rewarded and banner on the local network
    RegisterCharactersScene(world);  // "characters": humanoids walking, their bones, a mapping report
    RegisterRagdollScene(world);     // "ragdoll": walkers dropped into ragdoll and back, a hook
    return {};
}

}  // namespace dolljar
