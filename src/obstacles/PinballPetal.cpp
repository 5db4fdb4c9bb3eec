#include "obstacles/PinballPetal.h"

#include "engine/core/Transform.h"

namespace dolljar {

void PinballPetal::Hit() {
    if (!_canHit) return;
    _canHit = false;
    if (!_restKnown) {
        _restAngles = transform().EulerAngles();
        _restKnown = true;
    }
    _swing.Kill();  // a return still running must not fight the new swing
    engine::Handle<PinballPetal> self(this);
    const glm::vec3 swung(_restAngles.x, _restAngles.y, -_hitAngle);
    // On the physics steps: the swinging petal is a kinematic body that flings what it hits.
    _swing = engine::Tween::Rotate(transform(), swung, _hitSpeed).OnPhysicsSteps().OnComplete([self] {
        PinballPetal* petal = self.Get();
        if (!petal) return;
        petal->_swing =
            engine::Tween::Rotate(petal->transform(), petal->_restAngles, petal->_hitSpeed).OnPhysicsSteps();
        petal->Invoke(&PinballPetal::ResetHit, petal->_hitCooldown);
    });
}

}  // namespace dolljar
