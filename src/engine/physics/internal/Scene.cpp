// The physics scene: set-up, registration of the components and their settings. The step, shapes,
// joints, reports and queries each have a file of their own (SceneStep.cpp, ...).
#include "engine/physics/internal/Scene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/SceneShared.h"

namespace engine::physics_internal {
namespace {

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

// Ignored pairs are stored with the lower address first.
std::pair<const Collider*, const Collider*> IgnoreKey(const Collider& a, const Collider& b) {
    return &a < &b ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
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
        if (a->figure && a->figure == b->figure) return false;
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
        // Awake ones too: their rest time starts again, or a body pushed out of a collider growing under
        // it (pushed without speed) would count as resting and freeze halfway.
        for (auto& b : _bodies)
            if (b->dynamic && b->inWorld &&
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
        rb.setDamping(DampingFor(body->Drag(), _stepLength), DampingFor(body->AngularDrag(), _stepLength));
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

}  // namespace engine::physics_internal
