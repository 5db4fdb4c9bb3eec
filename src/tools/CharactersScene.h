#pragma once
#include <string>

namespace engine {
class World;
}

namespace dolljar {

// Registers the characters sandbox: humanoids walking and idling on a floor, one shown as its bones with
// their axes, and the bone mapping report of a rig named in another convention on screen.
inline const std::string kCharactersScene = "characters";
void RegisterCharactersScene(engine::World& world);

}  // namespace dolljar
