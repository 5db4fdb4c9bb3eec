#pragma once
#include "engine/core/Handle.h"
#include "obstacles/Obstacle.h"

namespace dolljar {

class SpringCollider;

// Shoots dolls upward: a shot waits _fireDelay, stretches the active part's local y scale to
// _fireStrenght with a bounce, then eases it back to where it was. The contact surface rides on the
// top of the active part, so whatever lies on it is thrown by the stretch; no force is added by code.
class Spring : public Obstacle {
public:
    float _fireStrenght = 1.5f;  // local y scale at the top of a shot (absolute, not a factor)
    float _fireTime = 0.3f;      // seconds to stretch
    float _cooldownTime = 1.0f;  // seconds to ease back
    engine::Handle<SpringCollider> _springCollider;  // may be unset: then only a constant spring fires
    engine::Handle<engine::SceneObject> _activeSpring;
    float _fireDelay = 0.1f;  // seconds from the trigger to the stretch
    bool _cooldown = false;   // run-time state: a shot is running, triggers are ignored

    void Initialize() override;
    void Fire();
};

// Fires again as soon as each shot is over, with nothing on it.
class SpringConstant : public Spring {
protected:
    void OnFrame(const engine::FrameTime&) override { Fire(); }
};

}  // namespace dolljar
