#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Pulls the two anchors back together when their distance leaves [minDistance, maxDistance]: a spring
// along the line between them plus a damper on their speed along it. Inside the range it is slack.
// Used to hang a held doll from the spawn point; a body hanging from a kinematic anchor swings.
class SpringJoint : public Joint {
public:
    float Spring() const { return _spring; }
    void SetSpring(float newtonsPerMetre);  // 0 – 1000 (held doll: 50); any value stays stable
    float Damper() const { return _damper; }
    void SetDamper(float newtonSecondsPerMetre);  // 0 – 100 (held doll: 5)
    float MinDistance() const { return _minDistance; }
    void SetMinDistance(float metres);
    float MaxDistance() const { return _maxDistance; }
    void SetMaxDistance(float metres);

private:
    float _spring = 10.0f;
    float _damper = 0.2f;
    float _minDistance = 0.0f;
    float _maxDistance = 0.0f;
};

}  // namespace engine
