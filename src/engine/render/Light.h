#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

// The scene's sun: a directional light shining along its object's +z, with a two-colour ambient
// (sky from above, ground from below) so shadowed sides stay colourful instead of going grey.
class Light : public Component {
public:
    // Listed by the world (see TypeSlot.h): the renderer asks for Main every frame.
    static constexpr bool kListedByScene = true;

    glm::vec3 color{1.0f, 0.97f, 0.92f};
    float intensity = 1.0f;                      // 0–3
    glm::vec3 skyColor{0.62f, 0.68f, 0.80f};     // ambient from above
    glm::vec3 groundColor{0.42f, 0.36f, 0.40f};  // ambient from below
    float wrap = 0.5f;  // 0 plain Lambert, 1 light wraps all the way round: softer terminator

    // The first active light of the world, or nullptr (the renderer then uses a default sun).
    static Light* Main(World& world);
    glm::vec3 Direction() const;  // unit vector the light travels along
};

}  // namespace engine
