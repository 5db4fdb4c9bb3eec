/*
 * Prepares a bone's collider holder when it first comes alive. A holder without colliders destroys
 * its own object; otherwise its box, capsule and sphere colliders are tested for overlaps in the
 * pose of that moment, and pairs within the same character are set to ignore each other.
 * SetPosition is a separate path that places the holder from its stored directions and offset.
 */
#include "ragdoll/RagdollBoneColliders.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "ragdoll/LookRotation.h"

namespace dolljar {

// Climbs until an object has no parent, so two characters placed under a common parent share one
// root and count as the same character.
engine::SceneObject& RootOf(engine::SceneObject& object) {
    engine::SceneObject* root = &object;
    while (root->Parent()) root = root->Parent();
    return *root;
}

void RagdollBoneColliders::OnFirstEnabled() {
    engine::SceneObject& root = RootOf(sceneObject());
    bool any = false;
    for (const auto& c : colliders) any = any || c;
    if (!any) {
        engine::LogWarning() << "'" << sceneObject().Name() << "' of '" << root.Name()
                             << "' has no colliders. Object destroyed as unnecessary.";
        world().Destroy(sceneObject());
        return;
    }
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world());
    const engine::Transform& t = transform();
    std::vector<engine::Collider*> own;
    root.GetComponentsInChildren(own, true);
    for (const auto& handle : colliders) {
        engine::Collider* collider = handle.Get();
        if (!collider) continue;
        // Stays empty for a collider of another kind, which then ignores nothing.
        std::vector<engine::Collider*> found;
        if (auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
            found = physics.OverlapBox(t.Position() + box->Center(), box->Size() * 0.5f, t.Rotation());
        } else if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(collider)) {
            const int d = capsule->Direction();
            const glm::vec3 axis = d == 0   ? glm::vec3(1, 0, 0)
                                   : d == 1 ? glm::vec3(0, 1, 0)
                                            : glm::vec3(0, 0, 1);
            const glm::vec3 half = axis * capsule->Height() * 0.5f;
            found = physics.OverlapCapsule(t.TransformPoint(capsule->Center() + half),
                                           t.TransformPoint(capsule->Center() - half), capsule->Radius());
        } else if (auto* sphere = dynamic_cast<engine::SphereCollider*>(collider)) {
            found = physics.OverlapSphere(t.TransformPoint(sphere->Center()), sphere->Radius());
        }
        // Only the same character's colliders: another character or the scene still collides.
        for (engine::Collider* other : found) {
            // The query can return the very collider it was made for.
            if (other == collider) continue;
            for (engine::Collider* mine : own)
                if (mine == other) physics.IgnoreCollision(*collider, *other);
        }
    }
}

void RagdollBoneColliders::SetPosition() {
    engine::Transform& t = transform();
    // The offset is measured along the stored directions: with DirectionX (0, 1, 0), a Position of
    // (0.2, 0, 0) gives the local position (0, 0.2, 0). It is set first because the aim below
    // starts from the holder's new place.
    t.SetLocalPosition(DirectionX * Position.x + DirectionY * Position.y + DirectionZ * Position.z);
    if (LookAtNextBone && NextBone) {
        const engine::Transform* parent = t.Parent();
        // DirectionY is in the bone's frame but the aim is in world space, so it is turned into
        // world space through the parent.
        const glm::vec3 up = parent ? parent->TransformDirection(DirectionY) : DirectionY;
        t.SetRotation(LookRotation(NextBone->transform().Position() - t.Position(), up));
    } else {
        // This is the rotation RagdollBuilder gives a new holder: local z along the twist axis,
        // local y towards the swing axis.
        t.SetLocalRotation(LookRotation(DirectionX, DirectionY));
    }
}

}  // namespace dolljar
