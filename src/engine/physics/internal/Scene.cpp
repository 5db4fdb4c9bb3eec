#include "engine/physics/internal/Scene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/internal/Convert.h"

namespace engine::physics_internal {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;
// Swing about the middle axis of the joint frame must stay below 90° (the Euler decomposition's pole).
constexpr float kMaxSwing1Degrees = 85.0f;
// How much of a limit overshoot is taken back per step, 0–1: stiffer than Bullet's 0.2, so a doll's
// limbs stop at their limits when piled under other dolls.
constexpr float kLimitErp = 0.6f;
// The same for the joint's pivot: Bullet's default (0.2) lets limbs of a doll under a pile drift
// centimetres off their sockets, 0.9 pulls them back within a step.
constexpr float kPivotErp = 0.9f;
// A joint whose sides still stand further apart than this after the solver has its body moved back
// onto the connected one: a doll hitting the floor at full speed stops its hand in one step and the
// solver cannot stop the torso with it, so the limbs would visibly come off for a moment.
constexpr float kProjectionDistance = 0.015f;  // metres
// When a body may sleep. Its speed is that of its fastest surface point (linear speed plus spin times
// its reach), so a thin limb's spin counts for what it shows. The speed is smoothed over steps: solver
// jitter in a pile flicks single steps well past any threshold while nothing visibly moves, and a per-step
// test would never let the pile sleep. A body rests once the smoothed speed has stayed under kRestSpeed
// for Bullet's deactivation time (2 s), and sleeps only when its whole island rests.
constexpr float kRestSpeed = 0.4f;      // metres per second; below this a pile shows no visible stops
constexpr float kRestBurst = 1.2f;      // metres per second; one step this fast counts as moving at once
constexpr float kRestSmoothing = 0.9f;  // share of the smoothed speed² kept per step, 0–1 (≈ 0.2 s memory)
// A frozen piece is thawed by a body touching it that moves faster than this, or by anything kinematic
// that moves into it. Bodies settling against it only lean on it, as on the jar's glass: thawing for
// every slow slide would wake a tall pile layer by layer and keep it awake.
constexpr float kThawSpeed = 1.0f;  // metres per second, smoothed like the rest speed
// A body that stays within kTwitchReach of one place this long without coming to rest counts as resting.
constexpr float kTwitchSeconds = 8.0f;
constexpr float kTwitchReach = 0.1f;  // metres
// Bullet's own per-step thresholds stay out of the way: the test above decides.
constexpr float kBulletNeverMoving = 1e6f;

// The larger bounciness of the two wins, so a bouncy obstacle bounces a doll with none.
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

// Bodies with several colliders meet child by child: the layer matrix and ignored pairs apply to each
// pair of colliders, not only to the two bodies (shapes carry their collider slot).
bool ChildPairTouches(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ca = static_cast<const ColliderSlot*>(a->getUserPointer());
    const auto* cb = static_cast<const ColliderSlot*>(b->getUserPointer());
    return !ca || !cb || ca->scene->CanTouch(*ca, *cb);
}

// A body whose colliders carry different materials gets them point by point (Bullet keeps one per body).
const PhysicsMaterial* MaterialOf(const btCollisionObjectWrapper* w) {
    const auto* c = static_cast<const ColliderSlot*>(w->getCollisionShape()->getUserPointer());
    return c ? &c->collider->EffectiveMaterial() : nullptr;
}
bool MaterialPerCollider(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                         const btCollisionObjectWrapper* w1, int, int) {
    const PhysicsMaterial* m0 = MaterialOf(w0);
    const PhysicsMaterial* m1 = MaterialOf(w1);
    const btScalar f0 = m0 ? m0->friction : w0->getCollisionObject()->getFriction();
    const btScalar f1 = m1 ? m1->friction : w1->getCollisionObject()->getFriction();
    const btScalar r0 = m0 ? m0->bounciness : w0->getCollisionObject()->getRestitution();
    const btScalar r1 = m1 ? m1->bounciness : w1->getCollisionObject()->getRestitution();
    cp.m_combinedFriction = std::max(f0, btScalar(0)) * std::max(f1, btScalar(0));
    cp.m_combinedRestitution = std::clamp(std::max(r0, r1), btScalar(0), btScalar(1));
    return true;
}

uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

// Ignored pairs are stored with the lower address first.
std::pair<const Collider*, const Collider*> IgnoreKey(const Collider& a, const Collider& b) {
    return &a < &b ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
}

BodySlot* SlotOf(const btCollisionObject* o) { return static_cast<BodySlot*>(o->getUserPointer()); }

int Depth(const SceneObject& o) {
    int depth = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

// Drag as "velocity shrinks by 1 / (1 + drag·dt) per step", expressed as Bullet's per-second damping.
btScalar DampingFor(float drag, float dt) {
    if (drag <= 0.0f) return 0;
    const double keep = std::pow(1.0 + double(drag) * dt, -1.0 / dt);
    return btScalar(std::clamp(1.0 - keep, 0.0, 1.0));
}

// Decides which body pairs the broadphase hands on: the layer matrix, ignored pairs, and no work for
// pairs of which neither side can move (except a kinematic body meeting a trigger).
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const Scene& scene) : _scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const BodySlot* a = SlotOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const BodySlot* b = SlotOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;  // not one of ours (a query object)
        // A frozen body stands still like a static one; what moves by code still meets it, to thaw it.
        if (!(a->dynamic && !a->frozen) && !(b->dynamic && !b->frozen)) {
            const bool aDriven = a->kinematicBody || a->promoted, bDriven = b->kinematicBody || b->promoted;
            const bool kinematicMeetsTrigger = (aDriven && b->hasTrigger) || (bDriven && a->hasTrigger);
            const bool kinematicMeetsFrozen = (aDriven && b->frozen) || (bDriven && a->frozen);
            if (!kinematicMeetsTrigger && !kinematicMeetsFrozen) return false;
        }
        if ((a->layers & b->collidesWith) == 0) return false;
        // One collider a side and nothing ignored: the layer test above is the whole answer.
        if (a->colliders.size() <= 1 && b->colliders.size() <= 1 && !_scene.HasIgnores()) return true;
        for (const ColliderSlot* ca : a->colliders)
            for (const ColliderSlot* cb : b->colliders)
                if (_scene.CanTouch(*ca, *cb)) return true;
        return false;
    }

private:
    const Scene& _scene;
};

#if DOLLJAR_PHYSICS_DEBUG_DRAW
class LineCollector : public btIDebugDraw {
public:
    explicit LineCollector(std::vector<PhysicsDebugLine>& out) : _out(out) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        _out.push_back({ToGlm(from), ToGlm(to), ToGlm(color)});
    }
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int,
                          const btVector3& color) override {
        drawLine(point, point + normal * btScalar(0.1), color);
    }
    void reportErrorWarning(const char* text) override { LogWarning() << "physics debug view: " << text; }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { _mode = mode; }
    int getDebugMode() const override { return _mode; }

private:
    std::vector<PhysicsDebugLine>& _out;
    int _mode = DBG_DrawWireframe | DBG_DrawContactPoints | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};
#endif

}  // namespace

// ---- set-up ----

Scene::Scene() {
    _config = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _dynamics = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                          _config.get());
    _dynamics->setGravity(btVector3(0, btScalar(-9.81), 0));
    // Sleeping bodies keep their boxes; only what moved is refreshed (Sync does it for teleports).
    _dynamics->setForceUpdateAllAabbs(false);
    _filter = std::make_unique<PairFilter>(*this);
    _dynamics->getPairCache()->setOverlapFilterCallback(_filter.get());
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    gCompoundChildShapePairCallback = &ChildPairTouches;
    gCompoundCompoundChildShapePairCallback = &ChildPairTouches;
    gContactAddedCallback = &MaterialPerCollider;
    for (uint32_t& row : _layerMatrix) row = 0xFFFFFFFFu;
    _pairs.reserve(1024);
    _newPairs.reserve(1024);
    _reports.reserve(2048);
}

Scene::~Scene() {
    for (auto& j : _joints) {
        if (j->constraint) _dynamics->removeConstraint(j->constraint.get());
        j->joint->_slot = nullptr;
    }
    _joints.clear();
    for (auto* list : {&_bodies, &_statics})
        for (auto& b : *list) {
            if (b->inWorld) _dynamics->removeRigidBody(b->rb.get());
            if (b->body) b->body->_slot = nullptr;
        }
    for (auto& c : _colliders) c->collider->_slot = nullptr;
    _bodies.clear();
    _statics.clear();
    _colliders.clear();
}

BodySlot& Scene::NewBodySlot(Rigidbody* body, SceneObject& object) {
    auto slot = std::make_unique<BodySlot>();
    slot->body = body;
    slot->object = &object;
    slot->compound = std::make_unique<btCompoundShape>(false, 0);
    const float mass = body && !body->IsKinematic() ? body->Mass() : 0.0f;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, slot->compound.get(), btVector3(0, 0, 0));
    slot->rb = std::make_unique<btRigidBody>(info);
    slot->rb->setUserPointer(slot.get());
    slot->depth = Depth(object);
    BodySlot& ref = *slot;
    (body ? _bodies : _statics).push_back(std::move(slot));
    if (body) _sortDirty = true;
    ++_structureEpoch;
    return ref;
}

void Scene::DeleteBodySlot(BodySlot& slot) {
    for (auto& j : _joints)
        if (j->own == &slot || j->connected == &slot) {
            if (j->constraint) _dynamics->removeConstraint(j->constraint.get());
            j->constraint.reset();
            j->own = j->connected = nullptr;
            j->dirty = true;
            j->parked = false;
            _chainDirty = true;
            _groupsDirty = true;
            std::erase(_chain, j.get());
        }
    if (slot.frozen) {
        slot.frozen = false;
        --_frozenCount;
    }
    RemoveFromWorld(slot);
    auto& list = slot.body ? _bodies : _statics;
    auto it = std::find_if(list.begin(), list.end(), [&slot](const auto& p) { return p.get() == &slot; });
    list.erase(it);  // stable: the bodies stay parents first
    ++_structureEpoch;
}

void Scene::RemoveFromWorld(BodySlot& slot, bool wakeTouching) {
    if (!slot.inWorld) return;
    _pairsTouched = true;
    if (wakeTouching)
        WakeTouching(slot);  // what rested on it must fall or settle again, not hang where it was
    _dynamics->removeRigidBody(slot.rb.get());
    slot.inWorld = false;
}

void Scene::AddToWorld(BodySlot& slot) {
    if (slot.inWorld) return;
    _pairsTouched = true;
    _dynamics->addRigidBody(slot.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    slot.inWorld = true;
}

// Bullet wakes a sleeping body only through an active neighbour it still touches; a body moved by code,
// removed or rebuilt may no longer touch (or no longer be) what rests on it, and constraints to a
// kinematic anchor wake nothing. Wake them here.
void Scene::WakeTouching(const BodySlot& slot) {
    // The other sides are only compared, never read: while objects are torn down one by one, a manifold
    // can still name a body that has already gone. Only live bodies of ours are woken.
    const btCollisionObject* self = slot.rb.get();
    const int manifolds = _dispatcher->getNumManifolds();
    _touching.clear();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        if (m->getBody0() == self) _touching.push_back(m->getBody1());
        if (m->getBody1() == self) _touching.push_back(m->getBody0());
    }
    if (!_touching.empty()) {
        std::sort(_touching.begin(), _touching.end());
        for (auto& b : _bodies)
            if (b->dynamic && b->inWorld && !b->rb->isActive() &&
                std::binary_search(_touching.begin(), _touching.end(),
                                   static_cast<const btCollisionObject*>(b->rb.get())))
                Wake(*b);
    }
    for (auto& j : _joints) {
        BodySlot* other = j->own == &slot ? j->connected : j->connected == &slot ? j->own : nullptr;
        if (other && other->dynamic && !other->rb->isActive()) Wake(*other);
    }
    // Frozen pieces keep no pairs with what rests like them: find them by their boxes.
    if (_frozenCount > 0 && slot.inWorld) ThawNear(*slot.rb);
}

void Scene::WakeBody(BodySlot* slot) {
    if (slot) Wake(*slot);
}

void Scene::Wake(BodySlot& slot) {
    if (!slot.dynamic || !slot.inWorld) return;
    if (slot.frozen)
        Thaw(slot);
    else
        slot.rb->activate(true);
}

// ---- frozen pieces ----

void Scene::FindGroups() {
    _groupEpoch = _structureEpoch;
    _groupsDirty = false;
    // Union-find over the bodies, joined by every joint between two of them.
    std::vector<int> root(_bodies.size());
    for (size_t i = 0; i < _bodies.size(); ++i) {
        root[i] = int(i);
        _bodies[i]->group = int(i);
    }
    auto find = [&root](int i) {
        while (root[size_t(i)] != i) i = root[size_t(i)] = root[size_t(root[size_t(i)])];
        return i;
    };
    for (auto& j : _joints) {
        const Rigidbody* own = j->joint->OwnBody();
        const Rigidbody* connected = j->joint->ConnectedBody();
        if (!own || !own->_slot || !connected || !connected->_slot) continue;
        root[size_t(find(own->_slot->group))] = find(connected->_slot->group);
    }
    _groups.clear();
    _groupFreezable.clear();
    std::vector<int> index(_bodies.size(), -1);
    for (size_t i = 0; i < _bodies.size(); ++i) {
        const size_t r = size_t(find(int(i)));
        if (index[r] < 0) {
            index[r] = int(_groups.size());
            _groups.emplace_back();
            _groupFreezable.push_back(1);
        }
        _groups[size_t(index[r])].push_back(_bodies[i].get());
    }
    for (size_t i = 0; i < _bodies.size(); ++i) {
        BodySlot& b = *_bodies[i];
        b.group = index[size_t(find(int(i)))];
        if (!b.body || b.body->IsKinematic()) _groupFreezable[size_t(b.group)] = 0;
    }
    // A spring pulls every step it is stretched: what hangs from one stays simulated.
    for (const JointSlot* spring : _springs)
        for (const BodySlot* b : {spring->own, spring->connected})
            if (b && b->group >= 0) _groupFreezable[size_t(b->group)] = 0;
}

void Scene::FreezeResting() {
    for (size_t g = 0; g < _groups.size(); ++g) {
        if (!_groupFreezable[g]) continue;
        std::vector<BodySlot*>& group = _groups[g];
        bool resting = true;
        for (const BodySlot* b : group) {
            const int state = b->rb->getActivationState();
            resting = b->dynamic && b->inWorld && !b->frozen && !b->inTrigger &&
                      (state == WANTS_DEACTIVATION || state == ISLAND_SLEEPING);
            if (!resting) break;
        }
        if (resting) Freeze(group);
    }
}

void Scene::Freeze(std::vector<BodySlot*>& group) {
    for (BodySlot* b : group) {
        btRigidBody& rb = *b->rb;
        b->frozen = true;
        ++_frozenCount;
        RemoveFromWorld(*b, false);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setMassProps(0, btVector3(0, 0, 0));  // static to Bullet: no island, no solver, no pairs at rest
        rb.updateInertiaTensor();
        AddToWorld(*b);
        rb.forceActivationState(ISLAND_SLEEPING);
        b->motion = kRestSpeed * kRestSpeed;
    }
    for (auto& j : _joints)
        if (j->constraint && !j->parked &&
            ((j->own && j->own->frozen) || (j->connected && j->connected->frozen))) {
            _dynamics->removeConstraint(j->constraint.get());
            j->parked = true;
        }
}

void Scene::Thaw(BodySlot& slot) {
    std::vector<BodySlot*> members;
    if (slot.group >= 0 && size_t(slot.group) < _groups.size())
        members = _groups[size_t(slot.group)];
    else
        members = {&slot};
    const bool outer = !_thawing;
    _thawing = true;  // neighbours stay as they are: only what touches the piece wakes it
    for (BodySlot* b : members) {
        if (!b->frozen) continue;
        b->frozen = false;
        --_frozenCount;
        ApplyBodySettings(*b);  // mass, flags and gravity back; awake, counted as moving
    }
    if (outer) _thawing = false;
    for (auto& j : _joints)
        if (j->parked && !(j->own && j->own->frozen) && !(j->connected && j->connected->frozen)) {
            j->parked = false;
            _dynamics->addConstraint(j->constraint.get(), true);
        }
}

// After the step: a frozen piece that something moving ran into, or that is pressed into, simulates again.
void Scene::ThawTouched() {
    if (_frozenCount == 0) return;
    const btScalar moving = btScalar(kThawSpeed * kThawSpeed);
    _touching.clear();
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        BodySlot* a = SlotOf(m->getBody0());
        BodySlot* b = SlotOf(m->getBody1());
        if (!a || !b || a->frozen == b->frozen) continue;
        BodySlot* frozen = a->frozen ? a : b;
        const BodySlot* other = a->frozen ? b : a;
        bool disturbs = (other->kinematicBody || other->promoted) && other->rb->isActive();
        disturbs = disturbs || (other->dynamic && other->rb->isActive() && other->motion > moving);
        if (disturbs) _touching.push_back(frozen->rb.get());
    }
    for (const btCollisionObject* o : _touching)
        if (BodySlot* s = SlotOf(o); s->frozen) Thaw(*s);
}

void Scene::ThawNear(const btRigidBody& rb) {
    struct Finder : btBroadphaseAabbCallback {
        std::vector<BodySlot*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            if (BodySlot* s = SlotOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                s && s->frozen)
                found.push_back(s);
            return true;
        }
    } finder;
    // The broadphase's box: the shape itself may already be going with its collider.
    const btBroadphaseProxy* proxy = rb.getBroadphaseHandle();
    if (!proxy) return;
    const btVector3 margin(btScalar(0.05), btScalar(0.05), btScalar(0.05));
    _broadphase->aabbTest(proxy->m_aabbMin - margin, proxy->m_aabbMax + margin, finder);
    for (BodySlot* s : finder.found)
        if (s->frozen) Thaw(*s);
}

// ---- registration ----

BodySlot* Scene::NearestBody(const Collider& collider, const Rigidbody* skip) const {
    for (const SceneObject* o = &collider.sceneObject(); o; o = o->Parent()) {
        Rigidbody* rb = o->GetComponent<Rigidbody>();
        if (rb && rb != skip && rb->_slot) return rb->_slot;
    }
    return nullptr;
}

void Scene::Attach(ColliderSlot& c, BodySlot& owner) {
    c.owner = &owner;
    c.ownObject = &c.collider->sceneObject() == owner.object;
    owner.colliders.push_back(&c);
    owner.structureDirty = true;
}

void Scene::Detach(ColliderSlot& c) {
    BodySlot* owner = c.owner;
    if (!owner) return;
    PurgePairs(c);
    std::erase(owner->colliders, &c);
    c.owner = nullptr;
    if (!owner->body) {
        DeleteBodySlot(*owner);
    } else {
        owner->structureDirty = true;
    }
}

void Scene::AddBody(Rigidbody& body) {
    if (body._slot) return;
    BodySlot& slot = NewBodySlot(&body, body.sceneObject());
    body._slot = &slot;
    const glm::vec3 p = body.transform().Position();
    const glm::quat q = body.transform().Rotation();
    slot.rb->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
    slot.rb->setInterpolationWorldTransform(slot.rb->getWorldTransform());
    // Colliders below that now have this body as their nearest one move over to it.
    std::vector<Collider*> below;
    body.sceneObject().GetComponentsInChildren(below);
    for (Collider* c : below) {
        if (!c->_slot || NearestBody(*c, nullptr) != &slot || c->_slot->owner == &slot) continue;
        Detach(*c->_slot);
        Attach(*c->_slot, slot);
    }
    ApplyBodySettings(slot);
}

void Scene::RemoveBody(Rigidbody& body) {
    BodySlot* slot = body._slot;
    if (!slot) return;
    body._slot = nullptr;
    std::vector<ColliderSlot*> orphans = slot->colliders;
    for (ColliderSlot* c : orphans) PurgePairs(*c);
    slot->colliders.clear();
    DeleteBodySlot(*slot);
    for (ColliderSlot* c : orphans) {
        c->owner = nullptr;
        BodySlot* next = NearestBody(*c->collider, &body);
        Attach(*c, next ? *next : NewBodySlot(nullptr, c->collider->sceneObject()));
    }
}

void Scene::AddCollider(Collider& collider) {
    if (collider._slot) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &collider;
    slot->scene = this;
    slot->id = _nextColliderId++;
    slot->layer = collider.sceneObject().Layer();
    collider._slot = slot.get();
    ColliderSlot& c = *slot;
    _colliders.push_back(std::move(slot));
    BodySlot* owner = NearestBody(collider, nullptr);
    Attach(c, owner ? *owner : NewBodySlot(nullptr, collider.sceneObject()));
}

void Scene::RemoveCollider(Collider& collider) {
    ColliderSlot* slot = collider._slot;
    if (!slot) return;
    Detach(*slot);
    collider._slot = nullptr;
    auto it =
        std::find_if(_colliders.begin(), _colliders.end(), [slot](const auto& p) { return p.get() == slot; });
    std::iter_swap(it, _colliders.end() - 1);
    _colliders.pop_back();
}

void Scene::ColliderChanged(Collider& collider) {
    if (collider._slot && collider._slot->owner) collider._slot->owner->structureDirty = true;
}

void Scene::ForgetCollider(const Collider& collider) {
    for (auto it = _ignored.begin(); it != _ignored.end();)
        it = (it->first == &collider || it->second == &collider) ? _ignored.erase(it) : std::next(it);
}

void Scene::AddJoint(Joint& joint) {
    if (joint._slot) return;
    auto slot = std::make_unique<JointSlot>();
    slot->joint = &joint;
    slot->spring = dynamic_cast<SpringJoint*>(&joint);
    slot->character = dynamic_cast<CharacterJoint*>(&joint);
    joint._slot = slot.get();
    if (slot->spring) _springs.push_back(slot.get());
    _joints.push_back(std::move(slot));
}

void Scene::RemoveJoint(Joint& joint) {
    JointSlot* slot = joint._slot;
    if (!slot) return;
    joint._slot = nullptr;
    WakeBody(slot->own);
    WakeBody(slot->connected);
    if (slot->constraint) _dynamics->removeConstraint(slot->constraint.get());
    std::erase(_springs, slot);
    std::erase(_chain, slot);
    _groupsDirty = true;
    auto it = std::find_if(_joints.begin(), _joints.end(), [slot](const auto& p) { return p.get() == slot; });
    _joints.erase(it);
}

void Scene::JointChanged(Joint& joint) {
    if (joint._slot) joint._slot->dirty = true;
}

// ---- settings ----

glm::vec3 Scene::Gravity() const { return ToGlm(_dynamics->getGravity()); }

void Scene::SetGravity(const glm::vec3& g) {
    for (auto& b : _bodies)
        if (b->frozen) Thaw(*b);
    _dynamics->setGravity(ToBt(g));
    for (auto& b : _bodies)
        if (b->body->UseGravity() && b->IsDynamic()) b->rb->setGravity(ToBt(g));
}

int Scene::SolverIterations() const { return _dynamics->getSolverInfo().m_numIterations; }
void Scene::SetSolverIterations(int iterations) {
    _dynamics->getSolverInfo().m_numIterations = std::clamp(iterations, 1, 200);
}

void Scene::SetLayerCollision(int a, int b, bool collide) {
    if (!LayerMask::ValidLayer(a) || !LayerMask::ValidLayer(b)) {
        LogError() << "layer collision " << a << " / " << b << ": layers run from 0 to 31; matrix unchanged";
        return;
    }
    const bool before = LayersCollide(a, b);
    if (collide) {
        _layerMatrix[a] |= 1u << b;
        _layerMatrix[b] |= 1u << a;
    } else {
        _layerMatrix[a] &= ~(1u << b);
        _layerMatrix[b] &= ~(1u << a);
    }
    if (before != collide) _refreshAll = true;
}

void Scene::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    const auto key = IgnoreKey(a, b);
    const bool changed = ignore ? _ignored.insert(key).second : _ignored.erase(key) > 0;
    if (!changed) return;
    for (Collider* c : {&a, &b})
        if (c->_slot && c->_slot->owner) c->_slot->owner->refreshProxy = true;
    if (ignore && a._slot && b._slot) {
        PurgePairs(*a._slot);  // the pair stops at once, without an ended report
        PurgePairs(*b._slot);
    }
}

bool Scene::IsIgnoring(const Collider& a, const Collider& b) const {
    return !_ignored.empty() && _ignored.count(IgnoreKey(a, b)) != 0;
}

bool Scene::CanTouch(const ColliderSlot& a, const ColliderSlot& b) const {
    return LayersCollide(a.layer, b.layer) && !IsIgnoring(*a.collider, *b.collider);
}

void Scene::ApplyBodySettings(BodySlot& slot) {
    if (!slot.built) return;  // the first rebuild applies everything
    if (slot.frozen) {
        Thaw(slot);  // applies the settings to every body of the piece
        return;
    }
    btRigidBody& rb = *slot.rb;
    slot.dynamic = slot.body && !slot.body->IsKinematic();
    slot.kinematicBody = slot.body && slot.body->IsKinematic();
    UpdateFilterData(slot);
    const bool wasInWorld = slot.inWorld;
    RemoveFromWorld(slot, !_thawing);  // flags and mass decide how Bullet files the body
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    bool allTriggers = !slot.colliders.empty();
    slot.hasTrigger = false;
    for (const ColliderSlot* c : slot.colliders) {
        allTriggers &= c->collider->IsTrigger();
        slot.hasTrigger |= c->collider->IsTrigger();
    }
    if (allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!slot.colliders.empty()) {
        const PhysicsMaterial& material = slot.colliders[0]->collider->EffectiveMaterial();
        rb.setFriction(std::max(material.friction, 0.0f));
        rb.setRestitution(std::clamp(material.bounciness, 0.0f, 1.0f));
        for (const ColliderSlot* c : slot.colliders) {
            const PhysicsMaterial& other = c->collider->EffectiveMaterial();
            if (other.friction != material.friction || other.bounciness != material.bounciness) {
                flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
                break;
            }
        }
    }

    const Rigidbody* body = slot.body;
    if (!body) {
        flags |= slot.promoted ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        rb.setCollisionFlags(flags);
        rb.setMassProps(0, btVector3(0, 0, 0));
        // A kinematic body wakes whatever touches it on every step it is awake: it sleeps once it has
        // stood still for a while (Sync wakes it when it is moved again), or a pile on it never rests.
        if (slot.promoted) {
            rb.forceActivationState(ACTIVE_TAG);
            slot.stillSeconds = 0.0f;
        }
    } else if (body->IsKinematic()) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(ACTIVE_TAG);
        slot.stillSeconds = 0.0f;
    } else {
        rb.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        const float mass = body->Mass();
        if (slot.colliders.empty()) {
            inertia = btVector3(1, 1, 1) * btScalar(0.1f * mass);  // a 0.5 m ball: no shape to measure
        } else {
            rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        }
        rb.setMassProps(mass, inertia);
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
        rb.setSleepingThresholds(kBulletNeverMoving, kBulletNeverMoving);
        slot.motion = kRestSpeed * kRestSpeed;  // counts as moving until a step says otherwise
        slot.twitchSeconds = 0.0f;
        btVector3 lo(0, 0, 0), hi(0, 0, 0);
        if (!slot.colliders.empty()) rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        slot.reach = float((hi - lo).length() * btScalar(0.5));
        rb.setDamping(DampingFor(body->Drag(), World::kFixedStep),
                      DampingFor(body->AngularDrag(), World::kFixedStep));
        if (body->UseGravity()) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(_dynamics->getGravity());
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
        // Swept-sphere CCD: the sphere fits inside the smallest collider, and the sweep starts once the
        // body moves more than that radius in a step.
        if (body->CollisionDetection() != CollisionDetectionMode::Discrete && !slot.colliders.empty()) {
            btScalar smallest = BT_LARGE_FLOAT;
            for (const ColliderSlot* c : slot.colliders) {
                btVector3 lo, hi;
                c->shape->getAabb(btTransform::getIdentity(), lo, hi);
                const btVector3 size = hi - lo;
                smallest = std::min({smallest, size.x(), size.y(), size.z()});
            }
            rb.setCcdSweptSphereRadius(smallest * btScalar(0.4));
            rb.setCcdMotionThreshold(smallest * btScalar(0.4));
        } else {
            rb.setCcdMotionThreshold(0);
            rb.setCcdSweptSphereRadius(0);
        }
    }
    rb.updateInertiaTensor();
    if (wasInWorld) AddToWorld(slot);
}

// ---- shapes ----

void Scene::BuildShape(ColliderSlot& c, const glm::vec3& scale) {
    ShapeDesc d;
    c.collider->Describe(d);
    c.builtScale = scale;
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            const glm::vec3 h = glm::max(glm::abs(d.halfExtents) * scale, glm::vec3(1e-4f));
            // The margin sits inside the box. Bullet would thin it to a tenth of the smallest half size,
            // which lets small doll parts sink into the jar's floor; half of it still suits thin walls.
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            box->setMargin(std::min(btScalar(0.04), btScalar(std::min({h.x, h.y, h.z}) * 0.5f)));
            c.volume = 8.0f * h.x * h.y * h.z;
            c.shape = std::move(box);
            break;
        }
        case ShapeDesc::Kind::Sphere: {
            const float r = std::max(std::abs(d.radius) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
            c.volume = 4.1887902f * r * r * r;
            c.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeDesc::Kind::Capsule: {
            const int axis = std::clamp(d.axis, 0, 2);
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = std::max(std::abs(d.radius) * across, 1e-4f);
            const float cylinder = std::max(std::abs(d.height) * scale[axis] - 2.0f * r, 0.0f);
            c.volume = 4.1887902f * r * r * r + kPi * r * r * cylinder;
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 2)
                c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else
                c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        }
    }
    c.shape->setUserPointer(&c);
}

btTransform Scene::ObjectToBullet(const BodySlot& slot) const {
    const Transform& t = slot.object->transform();
    const glm::quat q = t.Rotation();
    return btTransform(ToBt(q), ToBt(t.Position() + q * slot.com));
}

void Scene::Rebuild(BodySlot& slot) {
    slot.structureDirty = false;
    RemoveFromWorld(slot);
    const Transform& bt = slot.object->transform();
    const glm::vec3 bodyPos = bt.Position();
    const glm::quat bodyRot = bt.Rotation();
    const glm::quat invRot = glm::inverse(bodyRot);
    float totalVolume = 0.0f;
    glm::vec3 weighted(0.0f);
    for (ColliderSlot* c : slot.colliders) {
        const Transform& ct = c->collider->sceneObject().transform();
        c->relPosition = invRot * (ct.TransformPoint(c->collider->Center()) - bodyPos);
        c->relRotation = invRot * ct.Rotation();
        c->layer = c->collider->sceneObject().Layer();
        BuildShape(*c, glm::abs(ct.LossyScale()));
        c->seenChange = ct.ChangeCount();
        totalVolume += c->volume;
        weighted += c->relPosition * c->volume;
    }
    const glm::vec3 oldCom = slot.com;
    if (slot.body && slot.body->_explicitCenterOfMass)
        slot.com = slot.body->_centerOfMass;
    else if (slot.colliders.size() == 1)
        slot.com = slot.colliders[0]->relPosition;
    else
        slot.com = totalVolume > 0.0f ? weighted / totalVolume : glm::vec3(0.0f);

    // A lone collider centred on the body is used directly: no compound in the way of the narrowphase.
    auto near = [](const glm::quat& q) { return std::abs(std::abs(q.w) - 1.0f) < 1e-6f; };
    const bool direct = slot.colliders.size() == 1 &&
                        glm::length(slot.colliders[0]->relPosition - slot.com) < 1e-6f &&
                        near(slot.colliders[0]->relRotation);
    auto compound = std::make_unique<btCompoundShape>(false, int(slot.colliders.size()));
    for (size_t i = 0; i < slot.colliders.size(); ++i) {
        ColliderSlot* c = slot.colliders[i];
        c->childIndex = direct ? -1 : int(i);
        if (!direct)
            compound->addChildShape(btTransform(ToBt(c->relRotation), ToBt(c->relPosition - slot.com)),
                                    c->shape.get());
    }
    // The old compound may still be referenced by cached collision algorithms until the body leaves
    // the world, which RemoveFromWorld above has done.
    slot.compound = std::move(compound);
    slot.rb->setCollisionShape(direct ? slot.colliders[0]->shape.get() : slot.compound.get());
    if (slot.body) slot.body->_centerOfMass = slot.com;
    if (slot.built && slot.com != oldCom) {
        // Joint frames sit relative to the centre of mass: rebuild those on this body.
        for (auto& j : _joints)
            if (j->own == &slot || j->connected == &slot) j->dirty = true;
    }
    slot.built = true;
    const btTransform pose = ObjectToBullet(slot);
    slot.rb->setWorldTransform(pose);
    if (!slot.IsKinematicBody() && !slot.promoted) slot.rb->setInterpolationWorldTransform(pose);
    slot.previous = pose;
    slot.seenChange = bt.ChangeCount();
    ApplyBodySettings(slot);
    AddToWorld(slot);
    _dynamics->updateSingleAabb(slot.rb.get());
}

// ---- the step ----

namespace {
bool SameScale(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = glm::abs(a - b);
    return d.x <= 1e-5f * (1.0f + b.x) && d.y <= 1e-5f * (1.0f + b.y) && d.z <= 1e-5f * (1.0f + b.z);
}
}  // namespace

void Scene::SyncBody(BodySlot& slot) {
    if (!slot.built) {
        Rebuild(slot);
        return;
    }
    Transform& t = slot.object->transform();
    const bool moved = t.ChangeCount() != slot.seenChange;
    for (ColliderSlot* c : slot.colliders) {
        const SceneObject& o = c->collider->sceneObject();
        if (c->layer != o.Layer()) {
            c->layer = o.Layer();
            slot.refreshProxy = true;
        }
        if (c->ownObject || o.transform().ChangeCount() == c->seenChange) continue;
        // A collider on a child object: only a move against its body changes the shape.
        const glm::quat invRot = glm::inverse(t.Rotation());
        const glm::vec3 rel = invRot * (o.transform().TransformPoint(c->collider->Center()) - t.Position());
        const glm::quat relRot = invRot * o.transform().Rotation();
        if (glm::length(rel - c->relPosition) > 1e-5f ||
            std::abs(glm::dot(relRot, c->relRotation)) < 1.0f - 1e-6f ||
            !SameScale(glm::abs(o.transform().LossyScale()), c->builtScale))
            slot.structureDirty = true;
        else
            c->seenChange = o.transform().ChangeCount();
    }
    if (moved) {
        for (ColliderSlot* c : slot.colliders)
            if (c->ownObject && !SameScale(glm::abs(t.LossyScale()), c->builtScale))
                slot.structureDirty = true;
        const int depth = Depth(*slot.object);
        if (depth != slot.depth) {
            slot.depth = depth;
            _sortDirty = true;
        }
        // A static collider moved by code: from now on it is kinematic, so what rests on it is carried.
        if (!slot.body && !slot.promoted) {
            slot.promoted = true;
            ApplyBodySettings(slot);
        }
    }
    if (slot.structureDirty) {
        Rebuild(slot);
    } else if (moved) {
        _pairsTouched = true;
        if (slot.frozen) Thaw(slot);
        WakeTouching(slot);
        const btTransform pose = ObjectToBullet(slot);
        slot.rb->setWorldTransform(pose);
        if (slot.IsDynamic()) slot.rb->setInterpolationWorldTransform(pose);
        // Kinematic ones too: Bullet takes their velocity from the move, and carries what they touch.
        slot.rb->activate(true);
        slot.stillSeconds = 0.0f;
        _dynamics->updateSingleAabb(slot.rb.get());
        t.LocalToWorld();  // clean, so the next change by code counts again
        slot.seenChange = t.ChangeCount();
    }
    if (slot.refreshProxy) {
        slot.refreshProxy = false;
        _pairsTouched = true;
        UpdateFilterData(slot);
        if (slot.inWorld) _dynamics->refreshBroadphaseProxy(slot.rb.get());
    }
}

void Scene::Sync() {
    if (_refreshAll) {
        _refreshAll = false;
        for (auto* list : {&_bodies, &_statics})
            for (auto& b : *list) b->refreshProxy = true;
    }
    for (size_t i = 0; i < _statics.size(); ++i) SyncBody(*_statics[i]);
    for (size_t i = 0; i < _bodies.size(); ++i) SyncBody(*_bodies[i]);
    if (_sortDirty) SortBodies();
    if (_ancestorEpoch != _structureEpoch) FindAncestors();
    for (auto& j : _joints) SyncJoint(*j);
    if (_groupsDirty || _groupEpoch != _structureEpoch) FindGroups();
    if (_chainDirty) {
        _chainDirty = false;
        _chain.clear();
        for (auto& j : _joints)
            if (j->character && j->constraint && j->own && j->connected) _chain.push_back(j.get());
        std::stable_sort(_chain.begin(), _chain.end(), [](const JointSlot* a, const JointSlot* b) {
            return a->own->depth < b->own->depth;
        });
    }
}

void Scene::UpdateFilterData(BodySlot& slot) {
    slot.layers = 0;
    slot.collidesWith = 0;
    for (const ColliderSlot* c : slot.colliders) {
        slot.layers |= 1u << c->layer;
        slot.collidesWith |= _layerMatrix[c->layer];
    }
}

void Scene::SortBodies() {
    _sortDirty = false;
    std::stable_sort(_bodies.begin(), _bodies.end(),
                     [](const auto& a, const auto& b) { return a->depth < b->depth; });
}

void Scene::FindAncestors() {
    _ancestorEpoch = _structureEpoch;
    for (auto& b : _bodies) {
        b->ancestor = nullptr;
        for (const SceneObject* p = b->object->Parent(); p && !b->ancestor; p = p->Parent())
            if (const Rigidbody* r = p->GetComponent<Rigidbody>(); r && r->_slot) b->ancestor = r->_slot;
    }
}

void Scene::Step(float dt) {
    Sync();
    ApplySprings(dt);
    for (auto& b : _bodies)
        if (b->body->Interpolation() != RigidbodyInterpolation::None)
            b->previous = b->rb->getWorldTransform();
    // One step of exactly dt: the world's loop owns the catch-up rule.
    _dynamics->stepSimulation(dt, 0, dt);
    ProjectJoints();
    bool quiet = UpdateRest(dt);
    ThawTouched();
    FreezeResting();
    WriteBack();
    CollectPairs(quiet);
}

// Runs after Bullet's own activation pass, which (its thresholds out of the way) marks every body that
// has been awake for the deactivation time as ready to sleep; a body still moving is taken back.
bool Scene::UpdateRest(float dt) {
    bool quiet = true;
    // Bullet leaves kinematic bodies awake for good once woken: they sleep here once they have stood
    // still for the deactivation time.
    for (auto* list : {&_bodies, &_statics})
        for (auto& b : *list) {
            if (!(b->kinematicBody || b->promoted) || !b->inWorld || !b->rb->isActive()) continue;
            quiet = false;
            b->stillSeconds += dt;
            if (b->stillSeconds > gDeactivationTime) {
                b->rb->setLinearVelocity(btVector3(0, 0, 0));
                b->rb->setAngularVelocity(btVector3(0, 0, 0));
                b->rb->setActivationState(ISLAND_SLEEPING);
            }
        }
    const btScalar limit = btScalar(kRestSpeed * kRestSpeed);
    const btScalar burst = btScalar(kRestBurst * kRestBurst);
    for (auto& b : _bodies) {
        if (!b->dynamic || !b->inWorld) continue;
        btRigidBody& rb = *b->rb;
        const int state = rb.getActivationState();
        if (state == ISLAND_SLEEPING || state == DISABLE_SIMULATION) {
            b->motion = float(limit);
            continue;
        }
        quiet = false;
        if (state == DISABLE_DEACTIVATION) continue;
        const btScalar now =
            rb.getLinearVelocity().length2() + rb.getAngularVelocity().length2() * b->reach * b->reach;
        b->motion = float(kRestSmoothing * b->motion + (1 - kRestSmoothing) * now);
        // Twitching in place for long (a limb wedged between resting dolls) counts as rest in the end.
        const btVector3& at = rb.getWorldTransform().getOrigin();
        if ((at - b->twitchOrigin).length2() > btScalar(kTwitchReach * kTwitchReach)) {
            b->twitchOrigin = at;
            b->twitchSeconds = 0.0f;
        } else {
            b->twitchSeconds += dt;
        }
        if ((b->motion > limit || now > burst) && b->twitchSeconds < kTwitchSeconds) {
            rb.setDeactivationTime(0);
            if (state == WANTS_DEACTIVATION) rb.setActivationState(ACTIVE_TAG);
        }
    }
    return quiet;
}

void Scene::WriteBack() {
    // Parents come first; a sleeping body under one that moved is written too, or it would ride along.
    for (auto& b : _bodies) {
        b->written = false;
        if (!b->IsDynamic() || !b->inWorld) continue;
        if (!b->rb->isActive() && !(b->ancestor && b->ancestor->written)) continue;
        b->written = true;
        const btTransform& w = b->rb->getWorldTransform();
        const glm::quat q = ToGlm(w.getRotation());
        Transform& t = b->object->transform();
        t.SetPositionAndRotation(ToGlm(w.getOrigin()) - q * b->com, q);
        Record(*b);  // children come later, so nothing written after this moves it
    }
}

// Our own writes are not moves by code: note the change counts they caused, with the matrices clean so
// that the next change by code counts again. Kinematic bodies keep theirs, so a kinematic child of a
// moving body follows it as a kinematic target.
void Scene::Record(BodySlot& b) {
    Transform& t = b.object->transform();
    t.LocalToWorld();
    b.seenChange = t.ChangeCount();
    for (ColliderSlot* c : b.colliders)
        if (!c->ownObject) {
            Transform& ct = c->collider->sceneObject().transform();
            ct.LocalToWorld();
            c->seenChange = ct.ChangeCount();
        }
}

void Scene::Interpolate(float alpha, float dt) {
    // As in WriteBack, a body under one written here is written too (at its own pose when it is not
    // interpolated or sleeps); left alone it would ride along with the parent's view and count as moved
    // by code on the next step: teleported off its pose and woken.
    for (auto& b : _bodies) {
        b->written = false;
        if (!b->IsDynamic() || !b->inWorld) continue;
        RigidbodyInterpolation mode = b->body->Interpolation();
        if (!b->rb->isActive()) mode = RigidbodyInterpolation::None;
        if (mode == RigidbodyInterpolation::None && !(b->ancestor && b->ancestor->written)) continue;
        b->written = true;
        const btTransform& now = b->rb->getWorldTransform();
        btVector3 p = now.getOrigin();
        btQuaternion q = now.getRotation();
        if (mode == RigidbodyInterpolation::Interpolate) {
            p = b->previous.getOrigin().lerp(now.getOrigin(), alpha);
            q = b->previous.getRotation().slerp(now.getRotation(), alpha);
        } else if (mode == RigidbodyInterpolation::Extrapolate) {
            btTransform ahead;
            btTransformUtil::integrateTransform(now, b->rb->getLinearVelocity(), b->rb->getAngularVelocity(),
                                                alpha * dt, ahead);
            p = ahead.getOrigin();
            q = ahead.getRotation();
        }
        const glm::quat gq = ToGlm(q);
        b->object->transform().SetPositionAndRotation(ToGlm(p) - gq * b->com, gq);
        Record(*b);
    }
}

// ---- joints ----

void Scene::SyncJoint(JointSlot& slot) {
    if (slot.epoch != _structureEpoch || slot.dirty) {
        slot.epoch = _structureEpoch;
        Rigidbody* own = slot.joint->OwnBody();
        Rigidbody* connected = slot.joint->ConnectedBody();
        BodySlot* ownSlot = own ? own->_slot : nullptr;
        BodySlot* connectedSlot = connected ? connected->_slot : nullptr;
        if (ownSlot != slot.own || connectedSlot != slot.connected) {
            slot.dirty = true;
            WakeBody(slot.own);  // a body let go of (or handed over) must not stay asleep where it was held
            WakeBody(slot.connected);
        }
        slot.own = ownSlot;
        slot.connected = connectedSlot;
        if (!own && !slot.warned) {
            slot.warned = true;
            LogWarning() << "joint on '" << slot.joint->sceneObject().Name()
                         << "' has no rigid body on its object; it holds nothing";
        }
    }
    if (!slot.dirty) return;
    slot.dirty = false;
    _chainDirty = true;
    _groupsDirty = true;
    WakeBody(slot.own);
    WakeBody(slot.connected);
    if (slot.constraint) {
        if (!slot.parked) _dynamics->removeConstraint(slot.constraint.get());
        slot.constraint.reset();
    }
    slot.parked = false;
    if (slot.character && slot.own) BuildCharacterJoint(slot);
}

void Scene::BuildCharacterJoint(JointSlot& slot) {
    const CharacterJoint& j = *slot.character;
    BodySlot& own = *slot.own;
    // The joint frame: x twists about the axis, y swings about the swing axis, z is their cross.
    glm::vec3 x = glm::length(j.Axis()) > 1e-6f ? glm::normalize(j.Axis()) : glm::vec3(1, 0, 0);
    glm::vec3 y = j.SwingAxis() - x * glm::dot(j.SwingAxis(), x);
    if (glm::length(y) < 1e-6f)
        y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(1, 0, 0) - x * x.x;
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(x, y);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // Frames are relative to the bodies' centres of mass.
    const btTransform frameOwn(basis, ToBt(j.Anchor() - own.com));

    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    if (slot.connected) {
        BodySlot& other = *slot.connected;
        // The rest pose taken when the body was connected: this body's frame seen from the other's.
        const btTransform ownInOther(ToBt(j._restRotation),
                                     ToBt(j.ConnectedAnchor() - j._restRotation * j.Anchor()));
        const btTransform frameOther = btTransform(btQuaternion::getIdentity(), ToBt(-other.com)) *
                                       ownInOther * btTransform(btQuaternion::getIdentity(), ToBt(own.com)) *
                                       frameOwn;
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*other.rb, *own.rb, frameOther, frameOwn,
                                                             RO_XYZ);
    } else {
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*own.rb, frameOwn, RO_XYZ);
    }
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    const float lo = std::clamp(std::min(j.LowTwistLimit().limit, j.HighTwistLimit().limit), -180.0f, 180.0f);
    const float hi = std::clamp(std::max(j.LowTwistLimit().limit, j.HighTwistLimit().limit), -180.0f, 180.0f);
    const float s1 = std::clamp(std::abs(j.Swing1Limit().limit), 0.0f, kMaxSwing1Degrees);
    const float s2 = std::clamp(std::abs(j.Swing2Limit().limit), 0.0f, 177.0f);
    // Bullet measures the twist of the first body against the second; ours is the child's against its
    // parent, the other way round.
    c->setAngularLowerLimit(btVector3(-hi, -s1, -s2) * kDegToRad);
    c->setAngularUpperLimit(btVector3(-lo, s1, s2) * kDegToRad);
    for (int axis = 0; axis < 3; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, kPivotErp, axis);
    for (int axis = 3; axis < 6; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, kLimitErp, axis);
    const float twistBounce = std::max(j.LowTwistLimit().bounciness, j.HighTwistLimit().bounciness);
    c->setBounce(3, std::clamp(twistBounce, 0.0f, 1.0f));
    c->setBounce(4, std::clamp(j.Swing1Limit().bounciness, 0.0f, 1.0f));
    c->setBounce(5, std::clamp(j.Swing2Limit().bounciness, 0.0f, 1.0f));
    // A limit spring softens the stop: the usual mapping of spring k and damper c onto error reduction
    // hk / (hk + c) and constraint force mixing 1 / (hk + c).
    auto soften = [&c](int axis, const JointLimitSpring& s) {
        if (s.spring <= 0.0f) return;
        const float hk = World::kFixedStep * s.spring;
        const float denominator = hk + std::max(s.damper, 0.0f);
        c->setParam(BT_CONSTRAINT_STOP_ERP, hk / denominator, axis);
        c->setParam(BT_CONSTRAINT_STOP_CFM, 1.0f / denominator, axis);
    };
    soften(3, j.TwistLimitSpring());
    soften(4, j.SwingLimitSpring());
    soften(5, j.SwingLimitSpring());
    _dynamics->addConstraint(c.get(), true);  // joined bodies do not collide with each other
    slot.constraint = std::move(c);
}

// Parents first, so a child is moved onto where its parent ended up.
void Scene::ProjectJoints() {
    const btScalar limit = btScalar(kProjectionDistance);
    for (JointSlot* slot : _chain) {
        btRigidBody& own = *slot->own->rb;
        if (!slot->own->dynamic || !own.isActive()) continue;
        const auto& c = static_cast<const btGeneric6DofSpring2Constraint&>(*slot->constraint);
        const btVector3 onOther = c.getRigidBodyA().getWorldTransform() * c.getFrameOffsetA().getOrigin();
        const btVector3 onOwn = own.getWorldTransform() * c.getFrameOffsetB().getOrigin();
        const btVector3 gap = onOther - onOwn;
        if (gap.length2() <= limit * limit) continue;
        btTransform moved = own.getWorldTransform();
        moved.setOrigin(moved.getOrigin() + gap);
        own.setWorldTransform(moved);
    }
}

void Scene::ApplySprings(float dt) {
    for (JointSlot* slot : _springs) {
        if (!slot->own) continue;
        const SpringJoint& j = *slot->spring;
        btRigidBody& a = *slot->own->rb;
        btRigidBody* b = slot->connected ? slot->connected->rb.get() : nullptr;
        const btVector3 pa = a.getWorldTransform() * ToBt(j.Anchor() - slot->own->com);
        const btVector3 pb = b ? b->getWorldTransform() * ToBt(j.ConnectedAnchor() - slot->connected->com)
                               : ToBt(j.ConnectedAnchor());
        // Neither side awake (a static or resting anchor counts as asleep): the spring holds them as they
        // are, and keeping them awake would keep a held doll hanging still from ever resting. A move of
        // the anchor by code wakes the body (WakeTouching).
        if (!a.isActive() && !(b && b->isActive())) continue;
        btVector3 delta = pa - pb;
        const btScalar distance = delta.length();
        const btScalar lo = std::min(j.MinDistance(), j.MaxDistance());
        const btScalar hi = std::max(j.MinDistance(), j.MaxDistance());
        btScalar stretch = 0;
        if (distance > hi)
            stretch = distance - hi;
        else if (distance < lo)
            stretch = distance - lo;
        else
            continue;  // slack inside the range
        const btVector3 dir = distance > 1e-6f ? delta / distance : btVector3(0, 1, 0);
        const btVector3 ra = pa - a.getCenterOfMassPosition();
        const btVector3 rb = b ? pb - b->getCenterOfMassPosition() : btVector3(0, 0, 0);
        const btVector3 va = a.getVelocityInLocalPoint(ra);
        const btVector3 vb = b ? b->getVelocityInLocalPoint(rb) : btVector3(0, 0, 0);
        // The spring and damper act through one implicit step (the soft-constraint form): the impulse
        // is what they would give at the end of the step, so no stiffness, damper or lever arm can make
        // the body gain energy. The mass felt along the line includes turning about each anchor.
        auto inverseMassAlong = [&dir](const btRigidBody& body, const btVector3& r) {
            if (body.getInvMass() <= 0) return btScalar(0);
            const btVector3 turn = r.cross(dir);
            return body.getInvMass() + turn.dot(body.getInvInertiaTensorWorld() * turn);
        };
        const btScalar invMass = inverseMassAlong(a, ra) + (b ? inverseMassAlong(*b, rb) : 0);
        if (invMass <= 0) continue;
        const btScalar k = std::max(j.Spring(), 0.0f);
        const btScalar c = std::max(j.Damper(), 0.0f);
        const btScalar approach = (va - vb).dot(dir);
        const btScalar impulse =
            -dt * (k * stretch + (c + dt * k) * approach) / (1 + dt * (c + dt * k) * invMass);
        if (std::abs(impulse) < btScalar(1e-9)) continue;
        // Only a sleeping side is woken: activating an awake body restarts its rest timer every step.
        if (a.getInvMass() > 0) {
            if (!a.isActive()) a.activate(true);
            a.applyImpulse(dir * impulse, ra);
        }
        if (b && b->getInvMass() > 0) {
            if (!b->isActive()) b->activate(true);
            b->applyImpulse(-dir * impulse, rb);
        }
    }
}

// ---- reports ----

ColliderSlot* Scene::ColliderFor(const btCollisionObject* object, int childIndex) const {
    const BodySlot* slot = SlotOf(object);
    if (!slot || slot->colliders.empty()) return nullptr;
    if (slot->colliders.size() == 1) return slot->colliders[0];
    if (childIndex >= 0 && childIndex < int(slot->colliders.size()))
        return slot->colliders[size_t(childIndex)];
    return slot->colliders[0];
}

void Scene::CollectPairs(bool quiet) {
    if (quiet && !_pairsTouched && _reportsAllStay) return;
    _pairsTouched = false;
    _newPairs.clear();
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        int deepest = 0;
        for (int p = 1; p < points; ++p)
            if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = p;
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        ColliderSlot* c0 = ColliderFor(m->getBody0(), pt.m_index0);
        ColliderSlot* c1 = ColliderFor(m->getBody1(), pt.m_index1);
        if (!c0 || !c1) continue;
        Pair pair;
        pair.key = PairKey(c0->id, c1->id);
        const bool keep = c0->id < c1->id;
        pair.a = keep ? c0 : c1;
        pair.b = keep ? c1 : c0;
        pair.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
        pair.normalOnB = keep ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
        pair.depth = pt.getDistance();
        _newPairs.push_back(pair);
    }
    std::sort(_newPairs.begin(), _newPairs.end(), [](const Pair& x, const Pair& y) {
        return x.key != y.key ? x.key < y.key : x.depth < y.depth;
    });
    // Several manifolds can join the same two colliders: keep the deepest (first after the sort).
    _newPairs.erase(std::unique(_newPairs.begin(), _newPairs.end(),
                                [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                    _newPairs.end());

    using K = ContactDispatch::Kind;
    _reports.clear();
    size_t o = 0;
    for (const Pair& now : _newPairs) {
        while (o < _pairs.size() && _pairs[o].key < now.key)
            AddReports(_pairs[o++], K::ContactEnded, K::TriggerExited);
        const bool stays = o < _pairs.size() && _pairs[o].key == now.key;
        if (stays) ++o;
        AddReports(now, stays ? K::ContactStays : K::ContactBegan,
                   stays ? K::TriggerStays : K::TriggerEntered);
    }
    while (o < _pairs.size()) AddReports(_pairs[o++], K::ContactEnded, K::TriggerExited);
    _pairs.swap(_newPairs);
    for (auto& b : _bodies) b->inTrigger = false;
    for (const Pair& p : _pairs)
        if (p.a->collider->IsTrigger() || p.b->collider->IsTrigger())
            for (const ColliderSlot* c : {p.a, p.b})
                if (c->owner) c->owner->inTrigger = true;
    _reportsAllStay = quiet && std::all_of(_reports.begin(), _reports.end(), [](const Report& r) {
                          return r.kind == K::ContactStays || r.kind == K::TriggerStays;
                      });
}

void Scene::AddReports(const Pair& pair, ContactDispatch::Kind contact, ContactDispatch::Kind trigger) {
    const bool isTrigger = pair.a->collider->IsTrigger() || pair.b->collider->IsTrigger();
    const ContactDispatch::Kind kind = isTrigger ? trigger : contact;
    PushReport(kind, *pair.a, *pair.b, pair.point, pair.normalOnB);
    PushReport(kind, *pair.b, *pair.a, pair.point, -pair.normalOnB);
}

void Scene::PushReport(ContactDispatch::Kind kind, ColliderSlot& self, ColliderSlot& other,
                       const btVector3& point, const btVector3& normal) {
    Report r;
    r.kind = kind;
    r.self = self.collider;
    r.other = other.collider;
    r.selfObject = &self.collider->sceneObject();
    const BodySlot* selfOwner = self.owner;
    const BodySlot* otherOwner = other.owner;
    r.selfBodyObject =
        selfOwner && selfOwner->body && selfOwner->object != r.selfObject ? selfOwner->object : nullptr;
    r.otherObject = otherOwner && otherOwner->body ? otherOwner->object : &other.collider->sceneObject();
    r.point = ToGlm(point);
    r.normal = ToGlm(normal);
    btVector3 v(0, 0, 0);
    if (selfOwner)
        v += selfOwner->rb->getVelocityInLocalPoint(point - selfOwner->rb->getCenterOfMassPosition());
    if (otherOwner)
        v -= otherOwner->rb->getVelocityInLocalPoint(point - otherOwner->rb->getCenterOfMassPosition());
    r.relativeVelocity = ToGlm(v);
    _reports.push_back(r);
}

void Scene::PurgePairs(const ColliderSlot& c) {
    _pairsTouched = true;
    std::erase_if(_pairs, [&c](const Pair& p) { return p.a == &c || p.b == &c; });
}

void Scene::Dispatch() {
    // Hooks may add or remove bodies and colliders: the list below is ours, and the pointers in it stay
    // valid because destruction waits for the end of the frame.
    for (size_t i = 0; i < _reports.size(); ++i) {
        const Report r = _reports[i];
        Contact contact;
        contact.other = r.otherObject;
        contact.otherCollider = r.other;
        contact.thisCollider = r.self;
        contact.point = r.point;
        contact.normal = r.normal;
        contact.relativeVelocity = r.relativeVelocity;
        for (SceneObject* target : {r.selfObject, r.selfBodyObject}) {
            if (!target) continue;
            const auto& components = target->Components();
            for (size_t k = 0; k < components.size(); ++k)
                ContactDispatch::Deliver(*components[k], r.kind, contact);
        }
    }
}

// ---- queries ----

namespace {

bool Accepts(const ColliderSlot* c, LayerMask mask, QueryTriggers triggers) {
    return c && mask.Contains(c->layer) && !(triggers == QueryTriggers::Ignore && c->collider->IsTrigger());
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    const Scene& scene;
    LayerMask mask;
    QueryTriggers triggers;
    ColliderSlot* hitCollider = nullptr;
    btVector3 normal{0, 1, 0};
    ClosestRay(const Scene& s, LayerMask m, QueryTriggers t) : scene(s), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* c = scene.ColliderFor(r.m_collisionObject, child);
        if (!Accepts(c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hitCollider = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const Scene& scene;
    const btCollisionObject* probe;
    LayerMask mask;
    QueryTriggers triggers;
    std::vector<Collider*>& out;
    OverlapCollector(const Scene& s, const btCollisionObject* p, LayerMask m, QueryTriggers t,
                     std::vector<Collider*>& o)
        : scene(s), probe(p), mask(m), triggers(t), out(o) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;  // near, not overlapping
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* target = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderSlot* c = scene.ColliderFor(target, probeFirst ? index1 : index0);
        if (Accepts(c, mask, triggers) && std::find(out.begin(), out.end(), c->collider) == out.end())
            out.push_back(c->collider);
        return 0;
    }
};

}  // namespace

bool Scene::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                    LayerMask mask, QueryTriggers triggers) {
    hit = RaycastHit{};
    const float length = glm::length(direction);
    if (length < 1e-9f || !(maxDistance > 0.0f)) return false;
    Sync();
    _dynamics->updateAabbs();  // the last step moved bodies after the broadphase saw them
    const glm::vec3 dir = direction / length;
    const float reach = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    ClosestRay ray(*this, mask, triggers);
    _dynamics->rayTest(from, to, ray);
    if (!ray.hitCollider) return false;
    hit.collider = ray.hitCollider->collider;
    hit.rigidbody = ray.hitCollider->owner ? ray.hitCollider->owner->body : nullptr;
    hit.distance = reach * ray.m_closestHitFraction;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToGlm(ray.normal));
    return true;
}

std::vector<Collider*> Scene::Overlap(btConvexShape& shape, const btTransform& pose, LayerMask mask,
                                      QueryTriggers triggers) {
    Sync();
    _dynamics->updateAabbs();
    std::vector<Collider*> out;
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCollector collector(*this, &probe, mask, triggers, out);
    _dynamics->contactTest(&probe, collector);
    return out;
}

bool Scene::CollectDebugLines(std::vector<PhysicsDebugLine>& out) {
    out.clear();
#if DOLLJAR_PHYSICS_DEBUG_DRAW
    LineCollector lines(out);
    _dynamics->setDebugDrawer(&lines);
    _dynamics->debugDrawWorld();
    _dynamics->setDebugDrawer(nullptr);
    return true;
#else
    return false;
#endif
}

}  // namespace engine::physics_internal
