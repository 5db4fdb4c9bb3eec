#pragma once
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>

namespace engine {

// How a material is drawn. Every shader reads the colour "baseColor"; the others add their own names.
enum class ShaderKind {
    Lit,       // soft cartoon lighting: wrapped diffuse, sky/ground ambient, rim; "baseColor" × texture
    Unlit,     // "baseColor" × texture, no lighting (lines, particles, flat decals)
    Glass,     // transparent, brighter at grazing angles, a soft highlight; "baseColor" alpha is the body
    Backdrop,  // vertical gradient from "Color_c2df8d538a29426d87cca79e3feeba9c" (bottom) to
               // "Color_4426999063b847ddb3ca0200d0cd3a69" (top), unlit, drawn behind everything
};

enum class BlendMode { Opaque, Transparent };

// A shader with named colour and float properties and an optional texture. Renderers share one material
// until a colour is set through them; then each renderer gets an instance of its own (copy on write),
// so one doll's colour never leaks into another's.
class Material {
public:
    static constexpr const char* kBaseColor = "baseColor";
    static constexpr const char* kBackdropTop = "Color_4426999063b847ddb3ca0200d0cd3a69";
    static constexpr const char* kBackdropBottom = "Color_c2df8d538a29426d87cca79e3feeba9c";

    explicit Material(ShaderKind shader = ShaderKind::Lit, const glm::vec4& baseColor = glm::vec4(1.0f));

    static std::shared_ptr<Material> Lit(const glm::vec4& color);
    static std::shared_ptr<Material> Unlit(const glm::vec4& color);
    static std::shared_ptr<Material> Glass(const glm::vec4& tint = glm::vec4(0.85f, 0.95f, 1.0f, 0.18f));
    static std::shared_ptr<Material> Backdrop(const glm::vec4& top, const glm::vec4& bottom);

    ShaderKind Shader() const { return _shader; }
    BlendMode Blend() const { return _blend; }
    void SetBlend(BlendMode blend) { _blend = blend; }

    // Named colours. Reading a name the material lacks gives white and logs one warning per name.
    void SetColor(const std::string& name, const glm::vec4& color) { _colors[name] = color; }
    glm::vec4 GetColor(const std::string& name) const;
    bool HasColor(const std::string& name) const { return _colors.count(name) != 0; }
    const std::map<std::string, glm::vec4>& Colors() const { return _colors; }

    // Named floats: "smoothness" 0–1 (highlight size), "rim" 0–1 (edge light strength).
    void SetFloat(const std::string& name, float value) { _floats[name] = value; }
    float GetFloat(const std::string& name, float fallback = 0.0f) const;

    // Content-relative image path (PNG/JPEG); empty for none. Loaded by the render layer on first use.
    const std::string& Texture() const { return _texture; }
    void SetTexture(std::string path) { _texture = std::move(path); }

    // Drawn later than lower values within its blend group; the backdrop uses -1000.
    int renderQueue = 0;

private:
    ShaderKind _shader;
    BlendMode _blend = BlendMode::Opaque;
    std::map<std::string, glm::vec4> _colors;
    std::map<std::string, float> _floats;
    std::string _texture;
};

}  // namespace engine
