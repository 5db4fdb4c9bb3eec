#include "ui/UIBounce.h"

#include "engine/core/SceneObject.h"
#include "ui/MotionSetting.h"

namespace dolljar {
namespace {
constexpr int kSwings = 999999;  // as good as forever, yet a finite count
}

void UIBounce::OnFirstEnabled() { StartTweening(); }

void UIBounce::StartTweening() {
    _restScale = transform().LocalScale();
    if (motion::Reduced()) return;
    bounceTween = engine::Tween::Scale(transform(), glm::vec3(scaleValue), cycleTime)
                      .SetEase(engine::Ease::InSine)
                      .SetLoops(kSwings, engine::LoopType::Yoyo);
}

void UIBounce::StopTweening() {
    bounceTween.Kill();
    // Back to rest rather than frozen mid-swing, so a stopped button does not stay oversized.
    bounceTween = engine::Tween::Scale(transform(), _restScale, cycleTime).SetEase(engine::Ease::OutSine);
}

}  // namespace dolljar
