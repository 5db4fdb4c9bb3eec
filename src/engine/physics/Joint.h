#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Rigidbody;
namespace physics_internal {
struct JointSlot;
class Scene;
}  // namespace physics_internal

// Base of the joints. A joint sits on the object of its own body and ties that body to a connected
// body, or to a fixed point in the world while it has none. Without a body on its own object it does
// nothing (a warning is logged once).
class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    // Null ties the body to the world at the connected anchor.
    void SetConnectedBody(Rigidbody* body);

    // Local point on this joint's body, metres.
    const glm::vec3& Anchor() const { return _anchor; }
    void SetAnchor(const glm::vec3& local);
    // Local point on the connected body (a world point without one). With automatic configuration it
    // is worked out whenever the joint is connected, so that both anchors start at the same place.
    const glm::vec3& ConnectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const glm::vec3& point);
    bool AutoConfigureConnectedAnchor() const { return _autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool automatic);

    Rigidbody* OwnBody() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    // Settings changed: the physics world rebuilds the joint before its next step.
    void MarkChanged();

private:
    friend class PhysicsWorld;
    friend class physics_internal::Scene;

    void CaptureRest();  // connected anchor (when automatic) and rest orientation, from the transforms now

    physics_internal::JointSlot* _slot = nullptr;  // owned by the physics world while enabled
    Handle<Rigidbody> _connectedBody;
    glm::vec3 _anchor{0.0f};
    glm::vec3 _connectedAnchor{0.0f};
    // This body's rotation in the connected body's frame when it was connected: the rest orientation.
    glm::quat _restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool _autoConfigure = true;
};

}  // namespace engine
