#pragma once
#include <glm/vec3.hpp>

#include "dolls/DollCatalogue.h"
#include "dolls/DollTemplate.h"
#include "engine/core/SceneObject.h"

namespace dolljar {

class DollsManager;

// Builds the ragdoll dolls: ten parts (head, upper and lower body, upper and lower arms and legs),
// each with body, collider and character joint, a skinned mesh over the skeleton, a loose mesh per
// part, and the skin's hair, hat, face and accessory.
class DollBuilder {
public:
    static constexpr int kPartCount = 10;

    static DollTemplate Recipe(const DollSkinDescription& skin);
    // Lowest and highest part centres of an unscaled doll relative to its root, in the rest pose.
    static void RestExtents(glm::vec3& lowest, glm::vec3& highest);
    // The level's catalogue: a holder for its dolls and one template per skin of `catalogue`.
    static DollsManager& BuildDollsManager(engine::SceneObject& levelRoot, const DollCatalogue& catalogue);
};

}  // namespace dolljar
