/*
 * Places one post per call: with the default width of 3, the left one lands 1.5 units to the
 * negative x side.
 */
#include "obstacles/Platform.h"

#include "engine/core/SceneObject.h"

namespace dolljar {

void Platform::SetCylinder(engine::SceneObject& cylinder, bool isLeft) {
    // Without a platform there is no centre to measure from, so the cylinder stays untouched.
    if (!_platform) return;
    const float shift = (isLeft ? -0.5f : 0.5f) * _width;
    cylinder.transform().SetPosition(_platform->transform().Position() + glm::vec3(shift, 0.0f, 0.0f));
    const glm::vec3 own = cylinder.transform().LocalScale();
    cylinder.transform().SetLocalScale(glm::vec3(_height, own.y, _height));
    cylinder.SetActive(true);
}

}  // namespace dolljar
