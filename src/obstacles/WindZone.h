#pragma once
#include "engine/core/Component.h"

namespace dolljar {

// A trigger volume that gives each body entering it one push along the zone's up direction: a force
// for one physics step, so heavier parts move less. A body resting inside is not pushed again until it
// leaves and comes back.
class WindZone : public engine::Component {
public:
    float _windForce = 400.0f;  // newtons for one physics step along the zone's up

protected:
    void OnTriggerEntered(const engine::Contact& contact) override;
};

}  // namespace dolljar
