#pragma once
#include <string>

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace dolljar {

// The developer tools every scene gets: a root object kept across scene loads carrying `Screenshot` and a
// small canvas with the `FPSDisplay` label in the top-left corner. Made once; later calls return it.
engine::SceneObject& AddDeveloperTools(engine::World& world);

// Registers the interface sandbox scene (buttons, a progress bar, layout groups, labels, a floating
// world-space number, the developer tools) under kUiDemoScene.
inline const std::string kUiDemoScene = "UiWidgets";
void RegisterUiDemoScene(engine::World& world);

}  // namespace dolljar
