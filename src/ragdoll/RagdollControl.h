#pragma once
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Rigidbody.h"
#include "ragdoll/CharacterRagdoll.h"

namespace engine {
class Collider;
}

namespace dolljar {

class RagdollBoneControl;

// Switches a built character between animation and physics. Write Animate; the change applies on the
// next frame. Its first run makes every bone's body and joint, keeps the root's own colliders off the
// bones and shares Mass out over the bones by collider volume.
class RagdollControl : public engine::Component {
public:
    bool Animate = false;  // true: bones follow the animation; false: bones are simulated
    float Mass = 0.0f;     // kilograms: the total to share out; after that, the sum of the bone masses
    float Drag = 0.0f;     // of each bone body
    float AngularDrag = 0.0f;
    engine::RigidbodyInterpolation RBI = engine::RigidbodyInterpolation::None;
    engine::CollisionDetectionMode RBCDM = engine::CollisionDetectionMode::Discrete;
    float ChJSpring = 0.0f;  // limit springs of every joint, newton-metres per radian
    float ChJDamper = 0.0f;

    // The description this character's bodies and joints were made from, once the first run is over.
    const CharacterRagdoll& Built() const { return _built; }

protected:
    void OnFirstEnabled() override;
    void OnFrame(const engine::FrameTime& time) override;
    void OnAfterFrame(const engine::FrameTime& time) override;

private:
    void Do();
    // Bodies and joints of every bone, from one description of the whole character.
    void InstantiateBuilt(const std::vector<RagdollBoneControl*>& bones);
    void GatherBones(std::vector<RagdollBoneControl*>& out) const;
    // The animation's motion, so bodies that go physical carry on with its velocity.
    void RememberPoses();
    void CarryAnimatedVelocity();

    struct Pose {
        engine::Handle<engine::SceneObject> bone;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    engine::Handle<engine::Component> A;                // the root's rig component
    engine::Handle<engine::Rigidbody> RB;               // the root's own body, if any
    std::vector<engine::Handle<engine::Collider>> GOC;  // the root's own colliders
    // Every bone's world pose at the end of the last two animated frames, and the frame time between.
    std::vector<Pose> _previousPoses, _lastPoses;
    float _lastDelta = 0.0f;
    CharacterRagdoll _built;
};

}  // namespace dolljar
