#pragma once
#include <glm/vec3.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace engine {
class Camera;
class Rigidbody;
class SpringJoint;
}  // namespace engine

namespace dolljar {

class Spawner;
class ThrowableEntity;

// The state of the current throwable as the drag controller sees it.
enum class GrabState { Spawn = 0, InSlot = 1, Drag = 2, Release = 3 };

// Lets the player aim: hangs the throwable from a spring at the spawn point, moves the spawn point
// sideways after the held pointer (between the jar's borders, at a fixed height) and drops it on
// release. Sits on the spawn point's own scene object.
class DragRigidbody : public engine::Component {
public:
    float spring = 50.0f;      // spring strength of the joint, 10–200
    float damper = 5.0f;       // damping of the joint, 0–20
    float drag = 10.0f;        // linear drag of the held body while dragged, 0–20
    float angularDrag = 5.0f;  // angular drag of the held body while dragged, 0–20
    float distance = 0.2f;     // the joint's maximum distance, units, 0–1
    bool attachToCenterOfMass = false;
    float distanceRoll = 1.0f;  // multiplier of the press distance along the pointer ray
    float hitDistance = 0.0f;   // distance of the latest press raycast hit, units
    engine::Handle<engine::SpringJoint> springJoint;

    void Initialize(Spawner& spawner);
    DragRigidbody& SetEntity(ThrowableEntity* entity);
    DragRigidbody& SetDragState(GrabState grabState);
    GrabState GetGrabState() const { return _grabState; }
    glm::vec3 LimitedPosition(const glm::vec3& hit) const;
    bool IsInteractingWithUI() const;
    engine::Sequence DragObject(float distance);

    float Padding() const { return _padding; }

protected:
    void OnFrame(const engine::FrameTime& time) override;

private:
    void Attach();
    engine::SceneObject& Dragger();
    // The throwable vanished before its release (a grenade going off in the slot): ask for the next.
    void RecoverLostThrowable();

    engine::Handle<ThrowableEntity> _throwableEntity;
    engine::Handle<engine::Rigidbody> _dragBody;
    GrabState _grabState = GrabState::Spawn;
    engine::Handle<engine::Camera> _camera;
    engine::Handle<engine::SceneObject> _rightBorder;
    engine::Handle<engine::SceneObject> _leftBorder;
    engine::Handle<engine::SceneObject> _dragger;
    float _padding = 2.0f;  // units kept from each border: the held throwable's reach, set as a drag starts
    engine::Handle<Spawner> _spawner;
    bool _handedOver = false;  // a throwable was handed over and not yet released
    // One drag at a time: a press landing while a drag runs (a release and a press within one frame)
    // takes the running drag over instead of starting a second one that would drop the doll twice.
    std::weak_ptr<engine::SequenceState> _dragSequence;
    bool _dragSaved = false;  // the held body's own drags are remembered below
    float _savedDrag = 0.0f;
    float _savedAngularDrag = 0.0f;
};

}  // namespace dolljar
