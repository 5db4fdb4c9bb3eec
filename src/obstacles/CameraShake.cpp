/*
 * Moves the main camera around a stored rest position until a timer runs out. Shake attaches the
 * component on first use and picks the strength, Start arms the timer, OnAfterFrame writes rest
 * plus offset, and Stop puts the rest position back.
 */
#include "obstacles/CameraShake.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace dolljar {

std::function<bool()>& CameraShake::ReducedMotion() {
    static std::function<bool()> reduced;
    return reduced;
}

void CameraShake::Shake(engine::World& world, const Kind& kind) {
    engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) return;
    engine::SceneObject& object = camera->sceneObject();
    CameraShake* shake = object.GetComponent<CameraShake>();
    if (!shake) shake = &object.AddComponent<CameraShake>();
    const auto& reduced = ReducedMotion();
    shake->Start(kind, reduced && reduced() ? kReducedMotionScale : 1.0f);
}

void CameraShake::Start(const Kind& kind, float scale) {
    // Taken only when idle: mid-shake the camera is already displaced, and that position would
    // become its new rest.
    if (_left <= 0.0f) _home = transform().LocalPosition();
    _seconds = kind.seconds;
    _amplitude = kind.amplitude * scale;
    _left = kind.seconds;
}

void CameraShake::OnAfterFrame(const engine::FrameTime& time) {
    if (_left <= 0.0f) return;
    _left -= time.unscaledDelta;
    if (_left <= 0.0f) {
        Stop();
        return;
    }
    // Two incommensurate waves per axis read as a jolt, not a wobble; the fade is quadratic.
    const float age = _seconds - _left;
    // With 0.175 of 0.35 seconds left the fade is 0.25, so 0.22 units become 0.055.
    const float fade = (_left / _seconds) * (_left / _seconds);
    const float a = _amplitude * fade;
    _offset =
        glm::vec3(a * std::sin(age * 71.0f) * std::cos(age * 23.0f), a * std::sin(age * 53.0f + 1.3f), 0.0f);
    transform().SetLocalPosition(_home + _offset);
}

void CameraShake::Stop() {
    // OnAfterFrame arrives here with no time left, so the offset also has to trigger the restore.
    if (_left > 0.0f || _offset != glm::vec3(0.0f)) transform().SetLocalPosition(_home);
    _left = 0.0f;
    _offset = glm::vec3(0.0f);
}

}  // namespace dolljar
