/*
 * Builds one scene object per model node, then adds renderers to the objects whose nodes name a
 * mesh. The two passes must stay in this order: a skin's joints can sit anywhere in the node list,
 * so the objects have to exist before bones are looked up. Everything is created in the root's own
 * world, and the result only points at the objects.
 */
#include "engine/render/GltfInstance.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

GltfInstance InstantiateGltf(const GltfModel& model, SceneObject& root) {
    World& world = root.world();
    GltfInstance out;
    out.root = &root;
    out.nodes.resize(model.nodes.size(), nullptr);
    // Parents before children whatever the file's order: create on demand, walking up first.
    std::vector<char> visiting(model.nodes.size(), 0);
    // Returns node n's object, making it on first request; the lambda receives itself as an
    // argument so that it can recurse. If node 0 has parent 2, create(0) makes 2 and then 0, and
    // the loop's later call for 2 returns at once.
    auto create = [&](auto&& self, size_t n) -> SceneObject* {
        if (out.nodes[n]) return out.nodes[n];
        const GltfModel::Node& node = model.nodes[n];
        SceneObject* parentObject = out.root;
        if (node.parent >= 0 && static_cast<size_t>(node.parent) < model.nodes.size() && !visiting[n]) {
            visiting[n] = 1;  // a cycle in a broken file ends at the root instead of recursing forever
            parentObject = self(self, static_cast<size_t>(node.parent));
            if (out.nodes[n]) return out.nodes[n];  // made meanwhile, as the end of a cycle
        }
        SceneObject& o = world.CreateObject(node.name.empty() ? "node" + std::to_string(n) : node.name,
                                            &parentObject->transform());
        o.transform().SetLocalPositionAndRotation(node.translation, node.rotation);
        o.transform().SetLocalScale(node.scale);
        out.nodes[n] = &o;
        return &o;
    };
    for (size_t n = 0; n < model.nodes.size(); ++n) create(create, n);

    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const GltfModel::Node& node = model.nodes[n];
        // A mesh index out of range counts as no mesh; the object stays, since children or bones
        // may depend on it.
        if (node.mesh < 0 || static_cast<size_t>(node.mesh) >= model.meshes.size()) continue;
        const auto& mesh = model.meshes[static_cast<size_t>(node.mesh)];
        auto material = Material::Lit(model.meshColors[static_cast<size_t>(node.mesh)]);
        const bool skinned =
            mesh->IsSkinned() && node.skin >= 0 && static_cast<size_t>(node.skin) < model.skins.size();
        if (!skinned) {
            out.nodes[n]->AddComponent<MeshRenderer>(mesh, material);
            continue;
        }
        const GltfModel::Skin& skin = model.skins[static_cast<size_t>(node.skin)];
        auto& renderer = out.nodes[n]->AddComponent<SkinnedMeshRenderer>(mesh, material);
        // A bad joint index still takes a slot, as nullptr, so the bones after it keep the numbers
        // the vertices refer to.
        for (int joint : skin.joints)
            renderer.bones.push_back(joint >= 0 && static_cast<size_t>(joint) < out.nodes.size()
                                         ? out.nodes[static_cast<size_t>(joint)]
                                         : nullptr);
        renderer.bindPoses = skin.bindPoses;
        if (!skin.joints.empty()) renderer.rootBone = renderer.bones.front();
    }
    return out;
}

}  // namespace engine
