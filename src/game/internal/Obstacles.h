#pragma once
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/LevelDescription.h"

namespace dolljar {

inline constexpr int kRewardObstacleLayer = 8;  // a doll part's first hit on this layer scores

// Static bumpers in the jar, placed in jar space (x from the centre, y above the floor).
void BuildObstacles(engine::SceneObject& levelRoot, const std::vector<ObstacleDescription>& obstacles);

}  // namespace dolljar
