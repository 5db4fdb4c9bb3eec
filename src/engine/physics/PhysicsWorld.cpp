/*
 * Puts a public face on a per-world physics scene, so that callers deal in engine types while the
 * scene holds the simulation. Settings and counts pass straight through to it, and the overlap
 * queries first turn their arguments into a temporary Bullet shape and pose. Each fixed step
 * advances the scene and then dispatches its results, and before a frame is drawn the scene is
 * asked to interpolate between steps.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/Scene.h"

namespace engine {

PhysicsWorld::PhysicsWorld(World& world)
    : _world(world), _scene(std::make_unique<physics_internal::Scene>()) {}
// Defaulted here because the header only forward-declares Scene, and the unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Looks for an existing subsystem before adding one, so callers can use this at any time without
// setting physics up first. The reference is to an object the world holds.
PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* existing = world.GetSubsystem<PhysicsWorld>()) return *existing;
    return world.AddSubsystem<PhysicsWorld>(world);
}

glm::vec3 PhysicsWorld::Gravity() const { return _scene->Gravity(); }
void PhysicsWorld::SetGravity(const glm::vec3& metresPerSecond2) { _scene->SetGravity(metresPerSecond2); }
int PhysicsWorld::SolverIterations() const { return _scene->SolverIterations(); }
void PhysicsWorld::SetSolverIterations(int iterations) { _scene->SetSolverIterations(iterations); }

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    _scene->SetLayerCollision(layerA, layerB, collide);
}
bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    // The range checks run first and short-circuit, so the scene is only asked about layers 0 to
    // 31. Layer 32 or -1 answers false.
    return LayerMask::ValidLayer(layerA) && LayerMask::ValidLayer(layerB) &&
           _scene->LayersCollide(layerA, layerB);
}
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    _scene->IgnoreCollision(a, b, ignore);
}
bool PhysicsWorld::IsIgnoringCollision(const Collider& a, const Collider& b) const {
    return _scene->IsIgnoring(a, b);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return _scene->Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    // The floor keeps a zero or negative radius from producing a degenerate shape. The shape lives
    // on the stack, so it exists only for the duration of the Overlap call.
    btSphereShape shape(std::max(radius, 1e-4f));
    return _scene->Overlap(shape, btTransform(btQuaternion::getIdentity(), physics_internal::ToBt(center)),
                           mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                                const glm::quat& rotation, LayerMask mask,
                                                QueryTriggers triggers) {
    // Takes the size of each half extent whatever its sign and keeps flat boxes slightly thick:
    // (-0.5, 0, 2) becomes (0.5, 0.0001, 2). Bullet's box also takes half extents, so nothing is
    // halved or doubled.
    const glm::vec3 h = glm::max(glm::abs(halfExtents), glm::vec3(1e-4f));
    btBoxShape shape(physics_internal::ToBt(h));
    return _scene->Overlap(
        shape, btTransform(physics_internal::ToBt(glm::normalize(rotation)), physics_internal::ToBt(center)),
        mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const glm::vec3& point0, const glm::vec3& point1,
                                                    float radius, LayerMask mask, QueryTriggers triggers) {
    const glm::vec3 axis = point1 - point0;
    const float length = glm::length(axis);
    // A capsule along y, turned onto the segment between the two end points.
    glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
    // When the points coincide there is no direction to divide out, so the identity turn stays and
    // the capsule amounts to a sphere.
    if (length > 1e-6f) turn = glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), axis / length);
    // Bullet's capsule height is the distance between the cap centres, which is what the two
    // points are. Points 2 m apart with radius 0.5 give a shape 3 m from end to end.
    btCapsuleShape shape(std::max(radius, 1e-4f), length);
    return _scene->Overlap(
        shape, btTransform(physics_internal::ToBt(turn), physics_internal::ToBt((point0 + point1) * 0.5f)),
        mask, triggers);
}

bool PhysicsWorld::CollectDebugLines(std::vector<PhysicsDebugLine>& out) {
    return _scene->CollectDebugLines(out);
}

size_t PhysicsWorld::BodyCount() const { return _scene->BodyCount(); }
size_t PhysicsWorld::ContactPairCount() const { return _scene->ContactPairCount(); }

void PhysicsWorld::OnFixedStep(const FrameTime& step) {
    // The step finishes before anything is reported, so component callbacks run on settled results
    // and not in the middle of the solve.
    _scene->Step(step.delta);
    _scene->Dispatch();
}

void PhysicsWorld::OnBeforeRender(const FrameTime&) {
    _scene->Interpolate(_world.StepInterpolation(), _scene->StepLength());
}

}  // namespace engine
