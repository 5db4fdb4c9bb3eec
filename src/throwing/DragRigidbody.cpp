/*
 * Hangs a throwable on a spring joint whose kinematic end follows the pointer, and lets it go when
 * the press ends. SetEntity hands the throwable over and OnFrame acts on the grab state: in Spawn
 * it attaches the body and moves on to InSlot, while in InSlot or Drag it waits for a press and
 * then starts DragObject. That sequence moves the aim frame by frame, then drops the throwable,
 * frees the joint and calls the spawner's DelaySpawn. Initialize has to come first, because
 * OnFrame does nothing without a spawner.
 */
#include "throwing/DragRigidbody.h"

#include <glm/common.hpp>
#include <vector>

#include "dolls/ThrowableEntity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "throwing/Colba.h"
#include "throwing/Spawner.h"

namespace dolljar {
namespace {

constexpr float kPressRayLength = 100.0f;  // units
constexpr float kGlassGap = 0.05f;         // units left between the held throwable and the glass

// How far the throwable reaches sideways from the vertical through `x`, units: its farthest solid
// collider, scaled (a box by its largest half side, a capsule by its half length).
float SideReach(const ThrowableEntity& entity, float x) {
    std::vector<engine::Collider*> colliders;
    entity.sceneObject().GetComponentsInChildren(colliders);
    float reach = 0.0f;
    for (const engine::Collider* c : colliders) {
        // Triggers do not push against anything, so they do not count towards the room needed at
        // the glass.
        if (c->IsTrigger()) continue;
        const glm::vec3 scale = glm::abs(c->transform().LossyScale());
        const float grow = std::max(scale.x, std::max(scale.y, scale.z));
        float extent = 0.0f;
        if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(c))
            extent = sphere->Radius();
        else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(c))
            extent = std::max(capsule->Radius(), 0.5f * capsule->Height());
        else if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c))
            extent = 0.5f * std::max(box->Size().x, std::max(box->Size().y, box->Size().z));
        const float centre = c->transform().TransformPoint(c->Center()).x;
        // A sphere of radius 0.5 at scale 2, with its centre 0.3 to the side of x, reaches 0.3 +
        // 0.5 * 2 = 1.3.
        reach = std::max(reach, std::abs(centre - x) + extent * grow);
    }
    return reach;
}

}  // namespace

void DragRigidbody::Initialize(Spawner& spawner) {
    _camera = engine::Camera::Main(world());
    _spawner = &spawner;
    // The borders are read once, here, so the jar must have them by now. A border that is missing
    // leaves its side without a limit.
    if (Colba* jar = spawner.GetJar()) {
        _rightBorder = jar->GetRightBorder() ? &jar->GetRightBorder()->sceneObject() : nullptr;
        _leftBorder = jar->GetLeftBorder() ? &jar->GetLeftBorder()->sceneObject() : nullptr;
    }
}

DragRigidbody& DragRigidbody::SetEntity(ThrowableEntity* entity) {
    // The old throwable is let go before the new one is marked, so handing over the same one twice
    // leaves it held.
    if (ThrowableEntity* previous = _throwableEntity.Get()) previous->SetHeld(false);
    if (entity) entity->SetHeld(true);
    _throwableEntity = entity;
    _dragBody = entity ? entity->GetBaseRigidbody() : nullptr;
    // Remembers that a throwable was given, so that an empty _dragBody can later be told apart
    // from a slot that was never filled.
    _handedOver = entity != nullptr;
    return *this;
}

DragRigidbody& DragRigidbody::SetDragState(GrabState grabState) {
    _grabState = grabState;
    return *this;
}

bool DragRigidbody::IsInteractingWithUI() const {
    return !engine::ui::EventSystem::Of(world()).PressOnPlayField();
}

// Only x follows the pointer; y and z stay those of this object. With borders at -2 and 2 and a
// padding of 0.55, a hit at x = 3 becomes 1.45. The left limit is applied last, so it wins if the
// borders are too close to satisfy both.
glm::vec3 DragRigidbody::LimitedPosition(const glm::vec3& hit) const {
    const glm::vec3 here = transform().Position();
    float x = hit.x;
    if (_rightBorder) x = std::min(x, _rightBorder->transform().Position().x - _padding);
    if (_leftBorder) x = std::max(x, _leftBorder->transform().Position().x + _padding);
    return {x, here.y, here.z};
}

void DragRigidbody::OnFrame(const engine::FrameTime&) {
    if (!_spawner || !_spawner->FieldAllowsSpawn()) return;
    if (_grabState == GrabState::Release) return;
    if (!_dragBody) {
        RecoverLostThrowable();
        return;
    }
    // Spawn skips this block and attaches at once, with no press needed.
    if (_grabState == GrabState::InSlot || _grabState == GrabState::Drag) {
        engine::Input& input = engine::Input::Of(world());
        engine::Camera* camera = _camera.Get();
        // Only a press of its own: one on a button or under an overlay belongs to that.
        if (!input.PointerWentDown() || IsInteractingWithUI() || !camera) return;
        engine::RaycastHit hit;
        const engine::Ray ray = camera->ScreenPointToRay(input.PointerPosition());
        // The ray may meet something other than the throwable, since only the distance of the hit
        // is used. A ray that meets nothing within its length starts no drag.
        if (!engine::PhysicsWorld::Of(world()).Raycast(ray.origin, ray.direction, hit, kPressRayLength))
            return;
        hitDistance = hit.distance;
    }
    Attach();
}

// Built on first use and then reused for later throwables.
engine::SceneObject& DragRigidbody::Dragger() {
    if (!_dragger) {
        engine::SceneObject& dragger = world().CreateObject("RigidbodyDragger", &transform());
        engine::Rigidbody& body = dragger.AddComponent<engine::Rigidbody>();
        springJoint = &dragger.AddComponent<engine::SpringJoint>();
        // A kinematic body is not moved by forces, so the spring pulls the throwable to the
        // dragger and not the other way round.
        body.SetIsKinematic(true);
        _dragger = &dragger;
    }
    return *_dragger;
}

void DragRigidbody::Attach() {
    engine::Rigidbody* body = _dragBody.Get();
    engine::SceneObject& dragger = Dragger();
    // Moved before the anchor is worked out, because the anchor is expressed in the dragger's
    // local space.
    dragger.transform().SetPosition(transform().Position());
    engine::SpringJoint* joint = springJoint.Get();
    if (!joint || !body) return;
    glm::vec3 anchor(0.0f);
    if (attachToCenterOfMass) {
        const glm::vec3 world =
            transform().TransformDirection(body->CenterOfMass()) + body->transform().Position();
        anchor = dragger.transform().InverseTransformPoint(world);
    }
    joint->SetAnchor(anchor);
    joint->SetSpring(spring);
    joint->SetDamper(damper);
    joint->SetMaxDistance(distance);
    joint->SetConnectedBody(body);
    if (_grabState == GrabState::Spawn) {
        _grabState = GrabState::InSlot;
    } else {
        // A drag still running is stopped first, so that two sequences do not steer the same
        // dragger.
        StopSequence(_dragSequence);
        _dragSequence = StartSequence(DragObject(hitDistance));
    }
}

engine::Sequence DragRigidbody::DragObject(float pressDistance) {
    engine::SpringJoint* joint = springJoint.Get();
    // Kept as a handle because the body may be destroyed while the sequence waits between frames.
    engine::Handle<engine::Rigidbody> connected = joint ? joint->ConnectedBody() : nullptr;
    // The aim reaches just inside the glass, for a small doll and a big one alike.
    if (const ThrowableEntity* entity = _throwableEntity.Get())
        _padding = SideReach(*entity, transform().Position().x) + kGlassGap;
    if (engine::Rigidbody* body = connected.Get()) {
        if (!_dragSaved) {  // a drag taken over keeps the values remembered by the first
            _savedDrag = body->Drag();
            _savedAngularDrag = body->AngularDrag();
            _dragSaved = true;
        }
        body->SetDrag(drag);
        body->SetAngularDrag(angularDrag);
    }
    for (;;) {
        engine::Input& input = engine::Input::Of(world());
        // A press that is already over on the first pass skips the loop and drops the throwable
        // where it hangs.
        if (!input.PointerHeld()) break;
        _grabState = GrabState::Drag;
        if (engine::Camera* camera = engine::Camera::Main(world())) {
            const engine::Ray ray = camera->ScreenPointToRay(input.PointerPosition());
            // Aims at the point on the pointer's ray at the depth of the press: a hit 10 units
            // away with a distanceRoll of 1 stays 10 units along the ray, before the borders limit
            // it.
            const glm::vec3 target =
                LimitedPosition(ray.origin + ray.direction * (pressDistance * distanceRoll));
            if (_dragger) _dragger->transform().SetPosition(target);
            transform().SetPosition(target);
        }
        if (Spawner* spawner = _spawner.Get()) spawner->DrawTrajectoryLine();
        co_await engine::NextFrame{};
    }
    engine::Rigidbody* body = connected.Get();
    // With the body gone there is nothing to drop or restore; a vanished throwable is dealt with
    // by RecoverLostThrowable, called from OnFrame.
    if (!body) co_return;
    _grabState = GrabState::Release;
    if (ThrowableEntity* entity = _throwableEntity.Get()) {
        entity->SetHeld(false);
        entity->OnDrop();
    }
    // The slot is emptied before DelaySpawn is called below, so this cannot wipe out a throwable
    // handed over after that call.
    _throwableEntity.Reset();
    _dragBody.Reset();
    _handedOver = false;
    body->SetDrag(_savedDrag);
    body->SetAngularDrag(_savedAngularDrag);
    _dragSaved = false;
    // Only the connection is cut; the joint and its dragger remain for the next Attach.
    if (engine::SpringJoint* j = springJoint.Get()) j->SetConnectedBody(nullptr);
    if (Spawner* spawner = _spawner.Get()) {
        spawner->ClearLine();
        spawner->DelaySpawn();
    }
}

// Ends the turn as a release does, but without OnDrop and without restoring drag, as the body they
// concern is gone. Clearing _handedOver makes this happen once per handover, so DelaySpawn is not
// called again on later frames.
void DragRigidbody::RecoverLostThrowable() {
    // Without this a throwable destroyed in its slot would leave the level waiting forever.
    if (!_handedOver) return;
    _handedOver = false;
    _grabState = GrabState::Release;
    _throwableEntity.Reset();
    if (engine::SpringJoint* joint = springJoint.Get()) joint->SetConnectedBody(nullptr);
    if (Spawner* spawner = _spawner.Get()) {
        spawner->ClearLine();
        spawner->DelaySpawn();
    }
}

}  // namespace dolljar
