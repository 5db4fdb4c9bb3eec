#pragma once
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Draws a mesh with a material at its object's transform. Colour writes go to this renderer's own
// material instance, made from the shared material on the first write.
class MeshRenderer : public Component {
public:
    // Listed by the world (see TypeSlot.h): the renderer draws every live one each frame.
    static constexpr bool kListedByScene = true;

    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }

    // Replaces the material; any instance made by earlier colour writes is dropped.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::shared_ptr<Material>& SharedMaterial() const { return _shared; }
    // This renderer's own instance (made now if it has none yet).
    Material& GetMaterial();
    // What draws: the instance if there is one, else the shared material (may be null: nothing drawn).
    const Material* DrawnMaterial() const { return _instance ? _instance.get() : _shared.get(); }
    bool HasOwnMaterial() const { return _instance != nullptr; }

    void SetColor(const std::string& name, const glm::vec4& color);
    void SetColor(const glm::vec4& color) { SetColor(Material::kBaseColor, color); }
    glm::vec4 GetColor(const std::string& name = Material::kBaseColor) const;

private:
    std::shared_ptr<Mesh> _mesh;
    std::shared_ptr<Material> _shared;
    std::shared_ptr<Material> _instance;
};

}  // namespace engine
