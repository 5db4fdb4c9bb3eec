#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace dolljar {

// Marks a bone's collider holder: a child of the bone named after it with " Collider" appended. It keeps
// the bone number the bone catcher picks bones by, the frame its colliders were laid out in, and, when
// it first comes alive, stops its colliders from touching the parts of the same character they overlap
// then, so neighbouring bones do not push each other apart.
class RagdollBoneColliders : public engine::Component {
public:
    int ID = 0;                  // bone number: 10 × layer + cell
    glm::vec3 DirectionX{0.0f};  // twist axis in the bone's local frame
    glm::vec3 DirectionY{0.0f};  // swing axis in the bone's local frame
    glm::vec3 DirectionZ{0.0f};  // DirectionX × DirectionY, not normalized
    glm::vec3 Position{0.0f};    // offset from the bone along the three directions (SetPosition)
    float Length = 0.0f;         // distance to the next bone outward, scene units; 0 when none
    engine::Handle<engine::SceneObject> NextBone;
    bool LookAtNextBone = false;  // SetPosition aims at NextBone instead of the stored directions
    std::vector<engine::Handle<engine::Collider>> colliders;

    // Places the holder from its stored fields (for authoring; the game never calls it).
    void SetPosition();

protected:
    void OnFirstEnabled() override;
};

// The topmost ancestor of an object (itself when it has no parent): the character a bone belongs to.
engine::SceneObject& RootOf(engine::SceneObject& object);

}  // namespace dolljar
