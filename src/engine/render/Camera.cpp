#include "engine/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// Our world is +x right, +y up, +z forward; GL's eye space looks down -z. Mirroring z in the view
// matrix maps one onto the other (the renderer flips the front-face winding to match).
const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

}  // namespace

Camera* Camera::Main(World& world) {
    const LiveView<Camera> cameras = world.Live<Camera>();
    for (Camera* c : cameras)
        if (c->isMain) return c;
    return cameras.empty() ? nullptr : cameras[0];
}

Camera* Camera::Main() { return World::HasCurrent() ? Main(World::Current()) : nullptr; }

glm::vec2 Camera::ScreenSize() const {
    glm::vec2 size = Input::Of(world()).ScreenSize();
    return glm::max(size, glm::vec2(1.0f));
}

float Camera::Aspect() const {
    glm::vec2 size = ScreenSize();
    return size.x / size.y;
}

glm::mat4 Camera::ViewMatrix() const {
    // Scale is ignored: a camera under a scaled parent still sees the world at its true size.
    const Transform& t = transform();
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return kFlipZ * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec4 clip = ViewProjection() * glm::vec4(world, 1.0f);
    const Transform& t = transform();
    float depth = glm::dot(world - t.Position(), t.Forward());
    glm::vec2 ndc = std::abs(clip.w) > 1e-8f ? glm::vec2(clip) / clip.w : glm::vec2(0.0f);
    glm::vec2 size = ScreenSize();
    return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, depth};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    glm::vec2 size = ScreenSize();
    glm::vec2 ndc{screen.x / size.x * 2.0f - 1.0f, 1.0f - screen.y / size.y * 2.0f};
    float halfHeight =
        orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f) * screen.z;
    float halfWidth = halfHeight * Aspect();
    const Transform& t = transform();
    return t.Position() + t.Right() * (ndc.x * halfWidth) + t.Up() * (ndc.y * halfHeight) +
           t.Forward() * screen.z;
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    glm::vec3 nearPoint = ScreenToWorldPoint({screen, nearClip});
    glm::vec3 direction =
        orthographic ? transform().Forward() : glm::normalize(nearPoint - transform().Position());
    return {nearPoint, direction};
}

}  // namespace engine
