/*
 * Sets up the starting state of each kind of material and answers lookups by property name. The
 * static makers go through the constructor, which chooses blend mode, queue and default colours,
 * and then adjust the result.
 */
#include "engine/render/Material.h"

#include <set>

#include "engine/core/Log.h"

namespace engine {

Material::Material(ShaderKind shader, const glm::vec4& baseColor) : _shader(shader) {
    _colors[kBaseColor] = baseColor;
    if (shader == ShaderKind::Glass) _blend = BlendMode::Transparent;
    if (shader == ShaderKind::Backdrop) {
        renderQueue = -1000;
        // White until set, so both gradient colours exist from the start and reading them logs no
        // warning.
        _colors[kBackdropTop] = glm::vec4(1.0f);
        _colors[kBackdropBottom] = glm::vec4(1.0f);
    }
}

std::shared_ptr<Material> Material::Lit(const glm::vec4& color) {
    return std::make_shared<Material>(ShaderKind::Lit, color);
}

std::shared_ptr<Material> Material::Unlit(const glm::vec4& color) {
    auto m = std::make_shared<Material>(ShaderKind::Unlit, color);
    // Lit leaves the blend opaque whatever the alpha; here an alpha of 0.5 switches to blending,
    // and exactly 1 doesn't.
    if (color.a < 1.0f) m->SetBlend(BlendMode::Transparent);
    return m;
}

std::shared_ptr<Material> Material::Glass(const glm::vec4& tint) {
    return std::make_shared<Material>(ShaderKind::Glass, tint);
}

std::shared_ptr<Material> Material::Backdrop(const glm::vec4& top, const glm::vec4& bottom) {
    auto m = std::make_shared<Material>(ShaderKind::Backdrop);
    m->SetColor(kBackdropTop, top);
    m->SetColor(kBackdropBottom, bottom);
    return m;
}

glm::vec4 Material::GetColor(const std::string& name) const {
    auto it = _colors.find(name);
    if (it != _colors.end()) return it->second;
    // Shared by all materials, so a missing name is logged once per run, not once per material or
    // frame.
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        LogWarning() << "Material has no colour property \"" << name << "\"; using white";
    return glm::vec4(1.0f);
}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? fallback : it->second;
}

}  // namespace engine
