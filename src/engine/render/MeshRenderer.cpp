/*
 * Holds a mesh and a shared material, and copies that material into a private instance on the
 * first GetMaterial or SetColor call; the instance is then what draws until SetSharedMaterial
 * drops it.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : _mesh(std::move(mesh)), _shared(std::move(material)) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _shared = std::move(material);
    _instance.reset();
}

Material& MeshRenderer::GetMaterial() {
    if (!_instance) _instance = _shared ? std::make_shared<Material>(*_shared) : std::make_shared<Material>();
    return *_instance;
}

void MeshRenderer::SetColor(const std::string& name, const glm::vec4& color) {
    GetMaterial().SetColor(name, color);
}

glm::vec4 MeshRenderer::GetColor(const std::string& name) const {
    const Material* m = DrawnMaterial();
    // Reading makes no instance; without a material the answer is white.
    return m ? m->GetColor(name) : glm::vec4(1.0f);
}

}  // namespace engine
