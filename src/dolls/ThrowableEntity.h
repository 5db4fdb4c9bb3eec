#pragma once
#include "engine/core/Component.h"

namespace engine {
class Rigidbody;
}

namespace dolljar {

// Anything the player drops into the jar: it shows up (at once or growing in with a bounce), hangs
// from the drag controller by one body, and is dropped.
class ThrowableEntity : public engine::Component {
public:
    virtual void Initialize(bool _bounceShowUp) { OnSpawn(_bounceShowUp); }
    virtual void OnDrop() {}
    virtual void OnSpawn(bool _bounceShowUp);
    virtual void ActivatePhysics() {}
    virtual engine::Rigidbody* GetBaseRigidbody() { return nullptr; }

    float ShowUpTime() const { return _showUpTime; }
    void SetShowUpTime(float seconds) { _showUpTime = seconds; }

private:
    float _showUpTime = 1.0f;  // seconds of the bounce-in when it shows up growing, 0.1–3
};

}  // namespace dolljar
