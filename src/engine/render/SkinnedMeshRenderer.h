#pragma once
#include <glm/mat4x4.hpp>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// A mesh deformed by bones on the GPU (up to 4 weights per vertex, Mesh::kMaxBones bones). Bone i is the
// scene object whose transform moves the vertices weighted to index i; bindPoses[i] takes a mesh-space
// point into that bone's space in the rest pose (glTF's inverse bind matrix). The renderer's own
// transform does not move skinned vertices: the bones carry them.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    using MeshRenderer::MeshRenderer;

    std::vector<Handle<SceneObject>> bones;
    std::vector<glm::mat4> bindPoses;
    Handle<SceneObject> rootBone;  // optional; the one the ragdoll builder starts from

    // Bone world matrix × bind pose for each bone, for the skinning shader. The vertices of a bone that
    // is gone stay where the unskinned mesh puts them at this renderer's transform.
    void ComputeSkinMatrices(std::vector<glm::mat4>& out) const;
};

}  // namespace engine
