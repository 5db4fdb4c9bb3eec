#include "engine/render/Light.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {
Light* FindLight(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return nullptr;
    std::vector<Light*> found;
    object.GetComponents(found);
    for (Light* l : found)
        if (l->Enabled()) return l;
    for (const auto& child : object.Children())
        if (Light* l = FindLight(*child)) return l;
    return nullptr;
}
}  // namespace

Light* Light::Main(World& world) {
    for (const auto& root : world.Roots())
        if (Light* l = FindLight(*root)) return l;
    return nullptr;
}

glm::vec3 Light::Direction() const { return glm::normalize(transform().Forward()); }

}  // namespace engine
