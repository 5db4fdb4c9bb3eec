#pragma once
#include <vector>

#include "engine/render/GltfModel.h"

namespace engine {

class SceneObject;

// A glTF model turned into scene objects: one per node, at its rest pose, parented as in the file,
// under the given root. Mesh nodes draw with a lit material of their base colour; a skinned mesh gets a
// SkinnedMeshRenderer whose bones are the objects of its skin's joints.
struct GltfInstance {
    SceneObject* root = nullptr;
    std::vector<SceneObject*> nodes;  // by node index
};

GltfInstance InstantiateGltf(const GltfModel& model, SceneObject& root);

}  // namespace engine
