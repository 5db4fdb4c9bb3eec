#pragma once
#include <glm/vec3.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace dolljar {

class Colba;
class Spawner;

// Where the jar and its spawn point stand, in world units. The jar's floor is at y = 0, its centre at
// x = 0; the play plane is z = 0 (the camera looks along +z from in front).
struct JarLayout {
    float innerWidth = 9.0f;  // between the inner faces of the side walls, 6–14
    float height = 13.0f;     // floor to rim, 8–20
    float depth = 2.4f;       // front glass to back glass, 1.5–4 (dolls tumble in a thin slab)
    float wallThickness = 0.6f;
    float limitHeight = 10.5f;         // the limit line above the floor, below the rim
    float spawnHeight = 19.5f;         // spawn point above the floor; a new doll hangs 2 units below, its
                                       // feet (and their swing while aiming) clear of the limit zone
    float phoneAspect = 9.0f / 19.5f;  // width / height of the screen the camera frames
};

// The pieces a level's other parts wire to.
struct JarParts {
    Colba* colba = nullptr;
    engine::Transform* leftBorder = nullptr;
    engine::Transform* rightBorder = nullptr;
    engine::Transform* borderBot = nullptr;
    engine::Transform* spawnPoint = nullptr;
};

// Builds the glass jar under `levelRoot`: walls and floor with their colliders, the two borders, the
// drawn limit line with its "Limit" trigger and pulse, the spawn point and the back aim panel.
JarParts BuildJar(engine::SceneObject& levelRoot, const JarLayout& layout = {});
// Adds the spawner (with its trajectory line) under `levelRoot` and the drag controller on the spawn
// point; `grenadePrefab` may be unset (dolls only).
Spawner& BuildSpawner(engine::SceneObject& levelRoot, const JarParts& jar, int grenadeSpawnFrequence,
                      engine::Template grenadePrefab = {});
// Camera pose that frames the jar and the spawn point on a phone-shaped screen (vertical field of
// view in degrees).
struct JarCameraPose {
    glm::vec3 position{0.0f};
    glm::vec3 target{0.0f};
    float verticalFov = 40.0f;
};
JarCameraPose FrameJar(const JarLayout& layout = {});

}  // namespace dolljar
