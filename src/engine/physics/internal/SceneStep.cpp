// The physics scene: the step, the rest test, and frozen pieces (resting dolls out of the simulation).
#include "engine/physics/internal/Scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/SceneShared.h"

namespace engine::physics_internal {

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
    // Drag and softened limits are worked out for one step's length: a new length rebuilds them.
    if (dt > 0.0f && dt != _stepLength) {
        _stepLength = dt;
        for (auto& b : _bodies) ApplyBodySettings(*b);
        for (auto& j : _joints) j->dirty = true;
    }
    Sync();
    ApplySprings(dt);
    for (auto& b : _bodies)
        if (b->body->Interpolation() != RigidbodyInterpolation::None)
            b->previous = b->rb->getWorldTransform();
    // One step of exactly dt: the world's loop owns the catch-up rule.
    _dynamics->stepSimulation(dt, 0, dt);
    ProjectJoints();
    const bool quiet = UpdateRest(dt);
    WriteBack();
    // Reports first: thawing or freezing a piece takes its bodies out of the world and back, which
    // drops their contacts of this step (a grenade landing on a resting doll would go unreported).
    CollectPairs(quiet);
    ThawTouched();
    FreezeResting();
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
    // Character joints make the groups; a spring only keeps what it holds from freezing (below).
    for (auto& j : _joints) {
        if (!j->character) continue;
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
    // The figure of each body: the group's lowest slot address, which changes whenever its members do.
    // A body whose figure changed has its pairs found again, so that parts of one doll lose theirs and
    // a part let go of meets its former doll.
    std::vector<const BodySlot*> figure(_groups.size(), nullptr);
    for (size_t g = 0; g < _groups.size(); ++g)
        if (_groups[g].size() > 1) figure[g] = *std::min_element(_groups[g].begin(), _groups[g].end());
    for (auto& b : _bodies) {
        const BodySlot* now = figure[size_t(b->group)];
        if (now == b->figure) continue;
        b->figure = now;
        if (b->inWorld) _dynamics->refreshBroadphaseProxy(b->rb.get());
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
                      (b->rb->getDeactivationTime() >= kFreezeSeconds || state == ISLAND_SLEEPING);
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
        disturbs = disturbs || (other->dynamic && other->rb->isActive() && other->motion > moving &&
                                other->twitchSeconds < kStirSeconds);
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

}  // namespace engine::physics_internal
