#pragma once
#include <string>

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace dolljar {

// The developer tools every scene gets: a root object kept across scene loads carrying `Screenshot` and a
// small canvas with the `FPSDisplay` label in the top-left corner. Made once; later calls return it.
// The game attaches them with the label hidden (players see no counter; Z and Return work everywhere);
// a call with `showFps` shows it from then on.
engine::SceneObject& AddDeveloperTools(engine::World& world, bool showFps = true);

// Registers the interface sandbox scene (buttons, a progress bar, layout groups, labels, a floating
// world-space number, the developer tools) under kUiDemoScene.
inline const std::string kUiDemoScene = "UiWidgets";
void RegisterUiDemoScene(engine::World& world);

}  // namespace dolljar
