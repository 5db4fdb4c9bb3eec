/*
 * Prepares a loose piece ahead of time by copying colour, collider shape and body settings from
 * the doll part it stands for. Initialize stores the part and finds the renderer first, since the
 * copying steps read both. Each call adds new components, so it should run once per piece.
 */
#include "dolls/PartMesh.h"

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace dolljar {

void PartMesh::Initialize(DollPart& dollPart) {
    _dollPart = &dollPart;
    // Hidden and out of the simulation until the doll breaks apart.
    sceneObject().SetActive(false);
    _partRenderer = GetComponent<engine::MeshRenderer>();
    CopyMaterials();
    CopyColliderProperties(dollPart.GetBoxCollider());
    CopyRigidbodyProperties(dollPart.GetRigidbody());
}

void PartMesh::CopyMaterials() {
    engine::MeshRenderer* renderer = _partRenderer.Get();
    Doll* doll = _dollPart ? _dollPart->GetDoll() : nullptr;
    // The part must already know its doll here; without one the piece keeps its own colour.
    engine::SkinnedMeshRenderer* skinned = doll ? doll->GetRenderer() : nullptr;
    if (!renderer || !skinned) return;
    // One material per renderer here; sharing the doll's material is what "the same material" means.
    if (renderer->SharedMaterial() && renderer->SharedMaterial() == skinned->SharedMaterial())
        renderer->SetColor(_dollPart->GetColor());
}

void PartMesh::CopyColliderProperties(engine::Collider* source) {
    if (!source) return;
    engine::Collider* added = nullptr;
    if (auto* box = dynamic_cast<engine::BoxCollider*>(source)) {
        auto& copy = sceneObject().AddComponent<engine::BoxCollider>();
        copy.SetSize(box->Size());
        added = &copy;
    } else if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(source)) {
        auto& copy = sceneObject().AddComponent<engine::CapsuleCollider>();
        copy.SetRadius(capsule->Radius());
        copy.SetHeight(capsule->Height());
        copy.SetDirection(capsule->Direction());
        added = &copy;
    } else {
        // Any other collider type is not copied, so the piece gets a body but no collider.
        return;
    }
    added->SetMaterial(source->Material());
}

// Mass, drag and collision detection carry over. Kinematic and gravity settings do not, so the new
// body keeps its defaults for them.
void PartMesh::CopyRigidbodyProperties(engine::Rigidbody* source) {
    if (!source) return;
    auto& body = sceneObject().AddComponent<engine::Rigidbody>();
    body.SetMass(source->Mass());
    body.SetDrag(source->Drag());
    body.SetAngularDrag(source->AngularDrag());
    body.SetCollisionDetectionMode(source->CollisionDetection());
}

}  // namespace dolljar
