#pragma once
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/World.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;
namespace physics_internal {
class Scene;
}

// One coloured line of the physics debug view, world space.
struct PhysicsDebugLine {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    glm::vec3 color{1.0f};
};

// The simulation behind the physics components. Made on first use for a world (Of); steps once per
// OnFixedStep, by the length that step is handed (drag and limit springs follow it), then reports contacts
// and triggers to every component on the objects involved: began / stays every step / ended, entered / stays
// every step / exited.
class PhysicsWorld : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Of(World& world);

    World& world() const { return _world; }

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& metresPerSecond2);  // default (0, −9.81, 0)
    // Constraint solver passes per step: 4 – 50, more holds stacks and joints stiffer (default 10).
    int SolverIterations() const;
    void SetSolverIterations(int iterations);

    // Layer collision matrix, symmetric; every pair collides until told otherwise.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    // Contacts between two given colliders (both must be live).
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsIgnoringCollision(const Collider& a, const Collider& b) const;

    // Queries see the world as of the last step plus whatever moved since (transforms are synced first).
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = 1e6f, LayerMask mask = LayerMask::DefaultRaycast(),
                 QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         LayerMask mask = LayerMask::All(),
                                         QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                      const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                                      LayerMask mask = LayerMask::All(),
                                      QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> OverlapCapsule(const glm::vec3& point0, const glm::vec3& point1, float radius,
                                          LayerMask mask = LayerMask::All(),
                                          QueryTriggers triggers = QueryTriggers::Collide);

    // Debug view: false when the build left it out (DOLLJAR_PHYSICS_DEBUG_DRAW off). Lines are
    // collected from the current state into `out` (cleared first).
    bool CollectDebugLines(std::vector<PhysicsDebugLine>& out);

    size_t BodyCount() const;
    size_t ContactPairCount() const;  // touching collider pairs after the last step

    void OnFixedStep(const FrameTime& step) override;
    void OnBeforeRender(const FrameTime& time) override;

private:
    friend class Rigidbody;
    friend class Collider;
    friend class Joint;
    physics_internal::Scene& scene() { return *_scene; }

    World& _world;
    std::unique_ptr<physics_internal::Scene> _scene;
};

}  // namespace engine
