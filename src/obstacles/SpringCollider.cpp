#include "obstacles/SpringCollider.h"

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "engine/core/SceneObject.h"
#include "obstacles/Spring.h"

namespace dolljar {

void SpringCollider::FireOnDoll(const engine::Contact& contact) {
    if (!contact.other || contact.other->Layer() != DollPart::kDollLayer) return;
    DollPart* part = contact.other->GetComponent<DollPart>();
    Doll* doll = part ? part->GetDoll() : nullptr;
    if (!doll || !doll->GetAbilityToMerge()) return;
    if (Spring* spring = _spring.Get()) spring->Fire();
}

void SpringCollider::OnPhysicsStep(const engine::FrameTime&) {
    // Moved rather than scaled with the coil: a collider that only changes size gives the physics no
    // speed to throw with, one that moves does.
    Spring* spring = _spring.Get();
    engine::SceneObject* active = spring ? spring->_activeSpring.Get() : nullptr;
    if (!active) return;
    const glm::vec3 top = active->transform().TransformPoint(_topPoint);
    if (top != transform().Position()) transform().SetPosition(top);
}

}  // namespace dolljar
