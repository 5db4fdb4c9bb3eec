#pragma once
// The Bullet side of the physics layer: one Scene per PhysicsWorld. Components register here while
// they are enabled; the scene keeps the Bullet objects, syncs them with transforms and collects reports.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class Collider;
class Rigidbody;
class Joint;
class SpringJoint;
class CharacterJoint;
class SceneObject;
}  // namespace engine

namespace engine::physics_internal {

class Scene;

// A collider's shape in its object's local space, before the world scale is applied.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    glm::vec3 halfExtents{0.5f};
    float radius = 0.5f;
    float height = 2.0f;  // capsule, end to end
    int axis = 1;         // capsule
};

struct BodySlot;

struct ColliderSlot {
    Collider* collider = nullptr;
    const Scene* scene = nullptr;
    uint32_t id = 0;  // never reused, so pair keys stay unique
    BodySlot* owner = nullptr;
    int childIndex = -1;  // in the owner's compound; -1 when the owner uses the shape directly
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 builtScale{1.0f};   // |world scale| the shape was built with
    glm::vec3 relPosition{0.0f};  // shape centre in the owner object's unscaled frame
    glm::quat relRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float volume = 0.0f;
    uint32_t seenChange =
        ~0u;  // transform change count last seen (colliders on other objects than the owner)
    int layer = 0;
    bool ownObject = true;  // on the owner's own object
};

// A Bullet body: a Rigidbody's, or a static collider's holder (body == nullptr, one collider).
struct BodySlot {
    // Read by the broadphase filter for every overlapping pair on every step: kept first and compact.
    uint32_t layers = 0;        // one bit per layer of its colliders
    uint32_t collidesWith = 0;  // layers that any of its colliders meets
    bool dynamic = false;
    bool kinematicBody = false;
    bool hasTrigger = false;
    // The figure it belongs to (bodies tied by character joints: one doll), or null for a lone body.
    // Parts of one figure never collide: its joints and limits keep them apart.
    const BodySlot* figure = nullptr;
    Rigidbody* body = nullptr;
    SceneObject* object = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;  // also stands in while there is no collider
    std::vector<ColliderSlot*> colliders;
    glm::vec3 com{0.0f};   // centre of mass in the object's unscaled frame
    btTransform previous;  // pose before the last step, for interpolation
    uint32_t seenChange = ~0u;
    int depth = 0;                 // hierarchy depth: parents are written before children
    BodySlot* ancestor = nullptr;  // nearest body above, refreshed whenever bodies come or go
    bool built = false;
    bool written = false;        // pose written back in this step
    bool structureDirty = true;  // shapes, mass or flags to rebuild before the next step
    bool refreshProxy = false;   // layers or ignores changed: pairs to find again
    bool inWorld = false;
    bool promoted = false;      // a static holder that was moved: now kinematic
    float reach = 0.0f;         // half the diagonal of its shape's box, metres: turns spin into surface speed
    float motion = 0.0f;        // smoothed squared speed of its fastest surface point, m²/s²
    float stillSeconds = 0.0f;  // kinematic: time since it was last moved by code
    float twitchSeconds = 0.0f;  // time it has stayed near twitchOrigin while awake
    btVector3 twitchOrigin{0, 0, 0};
    // Frozen: the body and the bodies jointed to it have rested together, so they are taken out of the
    // simulation as one static piece (islands, solver, pairs among resting pieces) until touched.
    bool frozen = false;
    bool inTrigger = false;  // touches a trigger: stays simulated, its stays reports keep coming
    int group = -1;          // index in the scene's jointed groups

    bool IsDynamic() const { return dynamic; }
    bool IsKinematicBody() const { return kinematicBody; }
};

struct JointSlot {
    Joint* joint = nullptr;
    SpringJoint* spring = nullptr;  // exactly one of these two is set
    CharacterJoint* character = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodySlot* own = nullptr;
    BodySlot* connected = nullptr;
    uint64_t epoch = 0;  // structure epoch the bodies were resolved at
    bool dirty = true;
    bool parked = false;  // taken out of the solver while its bodies are frozen
    bool warned = false;
};

class Scene {
public:
    Scene();
    ~Scene();

    // Registration, from the components' enable/disable hooks.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void ForgetCollider(const Collider& collider);  // destroyed: drop its ignore entries
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void JointChanged(Joint& joint);
    void ApplyBodySettings(BodySlot& slot);  // drag, gravity, CCD, mass, kinematic flag
    // Wakes a body (a frozen one with its whole jointed group) for code that is about to push it.
    void Wake(BodySlot& slot);

    // The step.
    void Sync();  // structure, transforms and joints into Bullet
    void Step(float dt);
    void Dispatch();
    void Interpolate(float alpha, float dt);
    float StepLength() const { return _stepLength; }  // of the last step it was handed

    // Settings.
    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& g);
    int SolverIterations() const;
    void SetSolverIterations(int iterations);
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (_layerMatrix[a] >> b & 1u) != 0; }
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool IsIgnoring(const Collider& a, const Collider& b) const;
    bool CanTouch(const ColliderSlot& a, const ColliderSlot& b) const;
    bool HasIgnores() const { return !_ignored.empty(); }

    // Queries.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                 LayerMask mask, QueryTriggers triggers);
    std::vector<Collider*> Overlap(btConvexShape& shape, const btTransform& pose, LayerMask mask,
                                   QueryTriggers triggers);
    bool CollectDebugLines(std::vector<PhysicsDebugLine>& out);

    size_t BodyCount() const { return _bodies.size(); }
    size_t ContactPairCount() const { return _pairs.size(); }
    ColliderSlot* ColliderFor(const btCollisionObject* object, int childIndex) const;

private:
    // One touching collider pair after a step; a has the smaller id.
    struct Pair {
        uint64_t key = 0;
        ColliderSlot* a = nullptr;
        ColliderSlot* b = nullptr;
        btVector3 point{0, 0, 0};
        btVector3 normalOnB{0, 1, 0};  // from b toward a
        btScalar depth = 0;
    };
    struct Report {
        ContactDispatch::Kind kind;
        Collider* self;
        Collider* other;
        SceneObject* selfObject;
        SceneObject* selfBodyObject;  // null when the same as selfObject
        SceneObject* otherObject;
        glm::vec3 point;
        glm::vec3 normal;
        glm::vec3 relativeVelocity;
    };

    BodySlot& NewBodySlot(Rigidbody* body, SceneObject& object);
    void DeleteBodySlot(BodySlot& slot);
    BodySlot* NearestBody(const Collider& collider, const Rigidbody* skip) const;
    void Attach(ColliderSlot& c, BodySlot& owner);
    void Detach(ColliderSlot& c);
    void Rebuild(BodySlot& slot);
    void BuildShape(ColliderSlot& c, const glm::vec3& scale);
    void RemoveFromWorld(BodySlot& slot, bool wakeTouching = true);
    void WakeTouching(const BodySlot& slot);
    void FindGroups();
    void FreezeResting();
    void Freeze(std::vector<BodySlot*>& group);
    void Thaw(BodySlot& slot);
    void ThawTouched();
    void ThawNear(const btRigidBody& rb);
    void WakeBody(BodySlot* slot);
    bool UpdateRest(float dt);  // true when every body sleeps
    void AddToWorld(BodySlot& slot);
    void SyncBody(BodySlot& slot);
    void SyncJoint(JointSlot& slot);
    void BuildCharacterJoint(JointSlot& slot);
    void ApplySprings(float dt);
    void ProjectJoints();
    void WriteBack();
    void Record(BodySlot& slot);
    void CollectPairs(bool quiet);
    void AddReports(const Pair& pair, ContactDispatch::Kind contact, ContactDispatch::Kind trigger);
    void PushReport(ContactDispatch::Kind kind, ColliderSlot& self, ColliderSlot& other,
                    const btVector3& point, const btVector3& normal);
    void PurgePairs(const ColliderSlot& c);
    void SortBodies();
    void UpdateFilterData(BodySlot& slot);
    void FindAncestors();
    btTransform ObjectToBullet(const BodySlot& slot) const;

    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _dynamics;
    std::unique_ptr<btOverlapFilterCallback> _filter;

    // Bodies (Rigidbody slots, ordered parents first) and static holders, owned here.
    std::vector<std::unique_ptr<BodySlot>> _bodies;
    std::vector<std::unique_ptr<BodySlot>> _statics;
    std::vector<std::unique_ptr<ColliderSlot>> _colliders;
    std::vector<std::unique_ptr<JointSlot>> _joints;
    std::vector<JointSlot*> _springs;
    std::vector<JointSlot*> _chain;  // character joints between two bodies, parents' first
    bool _chainDirty = true;
    std::vector<std::vector<BodySlot*>> _groups;  // bodies tied by joints; a lone body is a group of one
    std::vector<char> _groupFreezable;            // per group: only dynamic bodies, no spring
    uint64_t _groupEpoch = 0;
    bool _groupsDirty = true;
    size_t _frozenCount = 0;
    bool _thawing = false;
    float _stepLength = World::kFixedStep;  // inside Thaw: settings applied without waking the neighbours

    std::vector<Pair> _pairs;      // touching after the last step, sorted by key
    std::vector<Pair> _newPairs;   // being collected (capacity kept: no allocation in steady state)
    std::vector<Report> _reports;  // delivered after each step (capacity kept)
    std::vector<const btCollisionObject*> _touching;  // WakeTouching's scratch list

    std::set<std::pair<const Collider*, const Collider*>> _ignored;
    uint32_t _layerMatrix[LayerMask::kLayerCount];
    uint64_t _structureEpoch = 1;
    uint64_t _ancestorEpoch = 0;
    uint32_t _nextColliderId = 1;
    bool _sortDirty = false;
    bool _refreshAll = false;
    // A step where every body sleeps and nothing was added, removed, moved or refiltered leaves the
    // pairs as they were: if the reports of the last one were all stays, they are delivered again as
    // they are instead of being collected afresh (a resting pile has hundreds).
    bool _pairsTouched = true;
    bool _reportsAllStay = false;
};

}  // namespace engine::physics_internal
