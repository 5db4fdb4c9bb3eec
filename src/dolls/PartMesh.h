#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class MeshRenderer;
class Collider;
class Rigidbody;
}  // namespace engine

namespace dolljar {

class DollPart;

// The loose copy of a doll part's mesh: hidden under its bone until the doll breaks apart, then a
// falling piece with a copy of the part's collider and body, tinted with the doll's colour.
class PartMesh : public engine::Component {
public:
    void Initialize(DollPart& dollPart);

private:
    void CopyMaterials();
    void CopyColliderProperties(engine::Collider* source);
    void CopyRigidbodyProperties(engine::Rigidbody* source);

    engine::Handle<engine::MeshRenderer> _partRenderer;
    engine::Handle<DollPart> _dollPart;
};

}  // namespace dolljar
