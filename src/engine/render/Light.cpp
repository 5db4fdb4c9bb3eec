/*
 * Picks the world's first listed light as the sun and takes its direction from its object's
 * forward axis.
 */
#include "engine/render/Light.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Light* Light::Main(World& world) {
    const LiveView<Light> lights = world.Live<Light>();
    return lights.empty() ? nullptr : lights[0];
}

glm::vec3 Light::Direction() const { return glm::normalize(transform().Forward()); }

}  // namespace engine
