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
    // Held by the drag controller: from its hand-over until it is dropped. A held doll's parts are
    // exempt from the limit rule, so taking time to aim never loses the level.
    bool IsHeld() const { return _held; }
    void SetHeld(bool held) { _held = held; }

private:
    bool _held = false;
    float _showUpTime = 1.0f;  // seconds of the bounce-in when it shows up growing, 0.1–3
};

}  // namespace dolljar
