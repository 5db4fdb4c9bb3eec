#pragma once
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/LevelDescription.h"
#include "playfield/Layers.h"

namespace dolljar {

inline constexpr int kRewardObstacleLayer = layers::kRewardObstacle;

// Static bumpers in the jar, placed in jar space (x from the centre, y above the floor).
void BuildObstacles(engine::SceneObject& levelRoot, const std::vector<ObstacleDescription>& obstacles);

}  // namespace dolljar
