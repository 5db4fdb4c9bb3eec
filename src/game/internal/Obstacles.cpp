/*
 * Builds a level's obstacles as children of its root, each with a collider and a visible mesh. The
 * description's shape chooses between a round peg and a rounded box, and its reward flag sets both
 * layer and colour. Both shapes take their depth from the jar layout.
 */
#include "game/internal/Obstacles.h"

#include <memory>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "throwing/JarBuilder.h"

namespace dolljar {
namespace {

// Bumpers span the jar's depth so a doll cannot slip past in front or behind; a little bounce makes a
// hit read as a hit.
std::shared_ptr<engine::PhysicsMaterial> BumperMaterial() {
    // Created on first use and shared by every bumper, so changing it through one collider would
    // affect them all.
    static auto material = std::make_shared<engine::PhysicsMaterial>(engine::PhysicsMaterial{0.4f, 0.45f});
    return material;
}

const glm::vec4 kRewardColor{1.0f, 0.78f, 0.25f, 1.0f};  // warm gold: these pay
const glm::vec4 kPlainColor{0.7f, 0.72f, 0.82f, 1.0f};

}  // namespace

void BuildObstacles(engine::SceneObject& levelRoot, const std::vector<ObstacleDescription>& obstacles) {
    const JarLayout jar;
    for (size_t i = 0; i < obstacles.size(); ++i) {
        const ObstacleDescription& o = obstacles[i];
        engine::SceneObject& object =
            levelRoot.world().CreateObject("Obstacle" + std::to_string(i), &levelRoot.transform());
        object.transform().SetLocalPosition(glm::vec3(o.position.x, o.position.y, 0.0f));
        object.transform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, o.angle));
        // The layer is what marks a paying obstacle for other code; the colour only shows it to
        // the player.
        object.SetLayer(o.reward ? kRewardObstacleLayer : 0);
        const glm::vec4 color = o.reward ? kRewardColor : kPlainColor;
        if (o.shape == ObstacleDescription::Shape::Round) {
            auto& peg = object.AddComponent<engine::CapsuleCollider>();
            // Axis 2 is z, so the peg lies along the jar's depth.
            peg.SetDirection(2);
            // For a round obstacle size.x is the diameter and size.y is unused: 0.6 gives a radius
            // of 0.3.
            peg.SetRadius(o.size.x * 0.5f);
            peg.SetHeight(jar.depth);
            peg.SetMaterial(BumperMaterial());
            // The mesh needs a quarter turn to lie along z, so it sits on a child; turning the
            // obstacle itself would turn the collider too.
            engine::SceneObject& look = levelRoot.world().CreateObject("Look", &object.transform());
            look.transform().SetLocalEulerAngles(glm::vec3(90.0f, 0.0f, 0.0f));  // cylinder along z
            look.AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(o.size.x * 0.5f, jar.depth * 0.9f),
                                                    engine::Material::Lit(color));
        } else {
            const glm::vec3 size(o.size.x, o.size.y, jar.depth);
            auto& box = object.AddComponent<engine::BoxCollider>();
            box.SetSize(size);
            box.SetMaterial(BumperMaterial());
            // The mesh has 0.9 of the collider's depth. Its rounding stays just under half the
            // height: a height of 0.4 gives 0.18.
            object.AddComponent<engine::MeshRenderer>(
                engine::Mesh::RoundedBox(glm::vec3(size.x, size.y, size.z * 0.9f), o.size.y * 0.45f),
                engine::Material::Lit(color));
        }
    }
}

}  // namespace dolljar
