#include "Scenes.h"

#include "engine/core/World.h"
#include "tools/DeveloperTools.h"

namespace dolljar {

const char* const kDefaultScene = "Demo";

void RegisterScenes(engine::World& world) {
    world.RegisterScene("Demo", BuildDemoScene);  // the jar, lit, with dolls, a label and a button
    RegisterUiDemoScene(world);                   // interface widgets, with the developer tools
}

}  // namespace dolljar
