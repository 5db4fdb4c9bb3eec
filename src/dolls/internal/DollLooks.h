#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "dolls/DollCatalogue.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Mesh;
namespace ui {
class Text;
}
}  // namespace engine

// The doll's shapes and the skin's decorations, shared by the doll builder and the skin pictures.
namespace dolljar::looks {

constexpr float kUnit = 1.1f;  // a level-0 doll stands about 2.3 units tall
constexpr float kHeadRadius = 0.3f * kUnit;
constexpr float kArmRadius = 0.085f * kUnit;
constexpr float kLegRadius = 0.1f * kUnit;
constexpr float kArmTilt = 50.0f;  // degrees the arms hang below horizontal in the rest pose

enum class ShapeKind { Box, Sphere, CapsuleX, CapsuleY };

// A part's solid: box edges; sphere radius in size.x; capsule radius in size.x and length (caps
// included) in size.y. `center` is in the bone's space.
struct Shape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
};

// The shape's mesh centred on its own origin (for the loose part meshes); cached per shape.
std::shared_ptr<engine::Mesh> ShapeMesh(const Shape& shape);
// One mesh of every part's shape placed by `boneToRoot`, each vertex weighted to its own bone only.
std::shared_ptr<engine::Mesh> SkinnedBody(const std::vector<Shape>& shapes,
                                          const std::vector<glm::mat4>& boneToRoot);

// Decorations: children of the head (face, hair, hat) or torso (accessory), with their own colours.
void AddFace(engine::SceneObject& head, const DollSkinDescription& skin);
void AddHair(engine::SceneObject& head, const DollSkinDescription& skin);
void AddHat(engine::SceneObject& head, const DollSkinDescription& skin);
void AddAccessory(engine::SceneObject& torso, engine::SceneObject& head, const DollSkinDescription& skin);
// The level number on the chest, so levels read apart without relying on colour.
engine::ui::Text& AddLevelBadge(engine::SceneObject& torso);

}  // namespace dolljar::looks
