/*
 * Builds the per-bone matrices that carry mesh-space vertices into world space for skinning.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/SceneObject.h"

namespace engine {

void SkinnedMeshRenderer::ComputeSkinMatrices(std::vector<glm::mat4>& out) const {
    out.resize(bones.size());
    const glm::mat4& fallback = transform().LocalToWorld();
    for (size_t i = 0; i < bones.size(); ++i) {
        SceneObject* bone = bones[i].Get();
        // A bone beyond the end of bindPoses gets identity, so its world matrix is used unchanged.
        glm::mat4 bind = i < bindPoses.size() ? bindPoses[i] : glm::mat4(1.0f);
        out[i] = bone ? bone->transform().LocalToWorld() * bind : fallback;
    }
}

}  // namespace engine
