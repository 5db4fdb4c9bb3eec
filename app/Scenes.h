#pragma once
#include <string>

namespace engine {
class World;
}

namespace dolljar {

// The scene the game starts with when --scene does not name one.
extern const char* const kDefaultScene;

// Every scene the executable knows, registered in one place. Reads the game's data first: a bad file
// is returned (naming file and field) and nothing is registered.
std::string RegisterScenes(engine::World& world);

// A lit glass jar with a few coloured dolls, a label and a button: the look of the game on one screen.
void BuildDemoScene(engine::World& world);

}  // namespace dolljar
