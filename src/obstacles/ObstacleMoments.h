#pragma once
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace dolljar {

// What the obstacles under `level` are visibly doing to dolls right now, as picture names
// ("obstacle_saw.png": a saw has just cut a doll apart), for the bot's pictures of the game.
struct ObstacleMoment {
    std::string picture;
    int delayFrames = 0;  // how long after the moment the picture reads best
};
std::vector<ObstacleMoment> ObstacleMomentsNow(const engine::SceneObject& level);

}  // namespace dolljar
