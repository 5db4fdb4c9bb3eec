#pragma once
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "obstacles/ObstacleDescription.h"

namespace dolljar {

class Colba;

// Builds a level's obstacles under `levelRoot`, in jar space (x from the centre, y above the floor),
// each with its colliders, its looks and its behaviour; reward obstacles go on the reward layer, gold
// with a white plus on their face.
void BuildObstacles(engine::SceneObject& levelRoot, const std::vector<ObstacleDescription>& obstacles);
engine::SceneObject& BuildObstacle(engine::SceneObject& levelRoot, const ObstacleDescription& obstacle,
                                   const std::string& name);

// The grenade the spawner offers now and then: it suspends `jar`'s limit zone when it goes off and
// leaves its burst under `effectsParent`.
engine::Template GrenadeTemplate(Colba* jar, engine::Transform* effectsParent);

}  // namespace dolljar
