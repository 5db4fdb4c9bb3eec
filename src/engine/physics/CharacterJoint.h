#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// One angular limit: degrees, and how much a hit on it bounces back (0–1). The contact distance
// (degrees before the limit where holding starts) is kept for the data; the solver holds limits exactly
// and needs no margin.
struct JointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
};

// A spring that softens a limit: 0 keeps the limit hard.
struct JointLimitSpring {
    float spring = 0.0f;  // newton-metres per radian
    float damper = 0.0f;  // newton-metre-seconds per radian
};

// A ragdoll joint: twist about `axis` between the low and high twist limits, swing about `swingAxis`
// within ±swing1 and about axis × swingAxis within ±swing2. The rest orientation is the relative
// orientation of the two bodies at the moment the connected body is set. The body's turn from rest is
// read as twist first, then swing 1, then swing 2 (Tait–Bryan angles in the joint's frame), and each
// angle is held to its own range.
class CharacterJoint : public Joint {
public:
    // Local directions on this joint's body; they need not be unit length but must not be parallel.
    const glm::vec3& Axis() const { return _axis; }
    void SetAxis(const glm::vec3& local);
    const glm::vec3& SwingAxis() const { return _swingAxis; }
    void SetSwingAxis(const glm::vec3& local);

    // Degrees: twist −180 – 180 (low ≤ high), swings 0 – 177 (swing 1 above 85 is held at 85).
    const JointLimit& LowTwistLimit() const { return _lowTwist; }
    void SetLowTwistLimit(const JointLimit& limit);
    const JointLimit& HighTwistLimit() const { return _highTwist; }
    void SetHighTwistLimit(const JointLimit& limit);
    const JointLimit& Swing1Limit() const { return _swing1; }
    void SetSwing1Limit(const JointLimit& limit);
    const JointLimit& Swing2Limit() const { return _swing2; }
    void SetSwing2Limit(const JointLimit& limit);
    const JointLimitSpring& TwistLimitSpring() const { return _twistSpring; }
    void SetTwistLimitSpring(const JointLimitSpring& spring);
    const JointLimitSpring& SwingLimitSpring() const { return _swingSpring; }
    void SetSwingLimitSpring(const JointLimitSpring& spring);

private:
    glm::vec3 _axis{1.0f, 0.0f, 0.0f};
    glm::vec3 _swingAxis{0.0f, 1.0f, 0.0f};
    JointLimit _lowTwist{-20.0f, 0.0f, 0.0f};
    JointLimit _highTwist{70.0f, 0.0f, 0.0f};
    JointLimit _swing1{40.0f, 0.0f, 0.0f};
    JointLimit _swing2{40.0f, 0.0f, 0.0f};
    JointLimitSpring _twistSpring;
    JointLimitSpring _swingSpring;
};

}  // namespace engine
