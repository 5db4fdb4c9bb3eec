#include "ui/ChestAnimation.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"

namespace dolljar {

void ChestAnimation::StartSpin(float spinTime) {
    engine::Transform& t = transform();
    const glm::vec3 fullScale = t.LocalScale();
    t.SetLocalScale(glm::vec3(0.0f));
    engine::Tween::Scale(t, fullScale, spinTime).SetEase(engine::Ease::InOutSine);
    const float turn = static_cast<float>(_spinsAmount * 360);
    engine::Tween::RotateLocal(t, glm::vec3(0.0f, turn, 0.0f), spinTime, engine::RotateMode::FullTurn)
        .SetEase(engine::Ease::OutSine);
}

void ChestAnimation::OnEnabled() {
    if (spinOnEnable <= 0.0f) return;
    // A second showing starts from the chest's resting pose, not from where the last spin left it.
    if (_restScale) transform().SetLocalScale(*_restScale);
    _restScale = transform().LocalScale();
    transform().SetLocalEulerAngles(glm::vec3(0.0f));
    StartSpin(spinOnEnable);
}

void ChestAnimation::OnFrame(const engine::FrameTime&) {
    if (!_face) return;
    // Widgets ignore rotation, so the face shows the turn as its width: |cos| of the angle about y.
    const float yaw = glm::radians(transform().LocalEulerAngles().y);
    const float width = std::max(0.05f, std::fabs(std::cos(yaw)));
    _face->transform().SetLocalScale(glm::vec3(width, 1.0f, 1.0f));
}

}  // namespace dolljar
