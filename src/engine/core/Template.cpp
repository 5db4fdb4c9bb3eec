/*
 * Builds object trees from a name and a builder, each inside one of the world's creation batches.
 */
#include "engine/core/Template.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

SceneObject& Template::Clone(World& world, Transform* parent) const {
    world.BeginCreationBatch();
    SceneObject& root = world.CreateObject(_name, parent);
    // With no builder set, the result is a bare object with the template's name.
    if (_build) _build(root);
    world.EndCreationBatch();
    return root;
}

SceneObject& Template::Clone(World& world, Transform* parent, const glm::vec3& position,
                             const glm::quat& rotation) const {
    world.BeginCreationBatch();
    SceneObject& root = world.CreateObject(_name, parent);
    // Posed before the builder runs, so whatever it adds finds the root in place.
    root.transform().SetPositionAndRotation(position, rotation);
    if (_build) _build(root);
    world.EndCreationBatch();
    return root;
}

void Template::ReportMissingRoot() const {
    LogError() << "template '" << _name << "' has no component of the requested type on its root";
}

}  // namespace engine
