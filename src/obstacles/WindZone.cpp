#include "obstacles/WindZone.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace dolljar {

void WindZone::OnTriggerEntered(const engine::Contact& contact) {
    if (!contact.otherCollider) return;
    // Only a body on the collider's own object: a part's collider and its body share one.
    auto* body = contact.otherCollider->sceneObject().GetComponent<engine::Rigidbody>();
    if (!body) return;
    body->AddForce(transform().Up() * _windForce, engine::ForceMode::Force);
}

}  // namespace dolljar
