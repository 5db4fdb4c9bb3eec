#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Tween.h"
#include "obstacles/Obstacle.h"

namespace dolljar {

// A flipper: anything touching it swings it to the angle −_hitAngle about z and back, which throws
// what lies on it. It can swing again _hitCooldown seconds after the way back began.
class PinballPetal : public Obstacle {
public:
    float _hitAngle = 30.0f;    // degrees: the swung pose's world z angle is −_hitAngle
    float _hitSpeed = 0.15f;    // seconds for each way, 0.05–1
    float _hitCooldown = 0.6f;  // seconds from the start of the way back to the next swing
    bool _canHit = true;        // run-time state

    void ResetHit() { _canHit = true; }
    const glm::vec3& RestAngles() const { return _restAngles; }

protected:
    void OnContactBegan(const engine::Contact&) override { Hit(); }
    void OnContactStays(const engine::Contact&) override { Hit(); }

private:
    void Hit();

    // The pose it rests in, read once at the first swing: re-reading it at every swing would start a
    // swing from wherever the last return had got to when the cooldown is shorter than the swing.
    glm::vec3 _restAngles{0.0f};
    bool _restKnown = false;
    engine::Tween _swing;  // the running way out or back; a new swing ends it
};

}  // namespace dolljar
