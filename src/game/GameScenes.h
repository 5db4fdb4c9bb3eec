#pragma once
#include <string>

namespace engine {
class World;
class Camera;
}  // namespace engine

namespace dolljar {

inline constexpr const char* kLoaderSceneName = "Loader";
inline constexpr const char* kMainSceneName = "Main";

// Reads and checks everything the game needs before its first frame: the level files, the doll
// catalogue and the settings file. Empty on success, else the first problem naming the file and field;
// the game must not start then.
[[nodiscard]] std::string LoadGameData();

// Registers the loader scene (progress bar, then "Main") and "Main" (camera, services, game root with
// its levels, and the bot when the command line asks for it). Needs LoadGameData to have succeeded.
void RegisterGameScenes(engine::World& world);

// The camera framing the jar and the spawn point on a phone-shaped screen, with the win confetti as
// its first child (where the flow controller looks for it). Shared with the harness and benchmarks.
engine::Camera& BuildMainCamera(engine::World& world);

}  // namespace dolljar
