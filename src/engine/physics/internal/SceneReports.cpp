// The physics scene: touching pairs after a step, and the contact and trigger reports.
#include "engine/physics/internal/Scene.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/SceneShared.h"

namespace engine::physics_internal {
namespace {

// Turns Bullet's contact manifolds into began, stays and ended reports and delivers them to
// components. CollectPairs boils the manifolds down to one entry per pair of colliders, sorted by
// a key that is the same whichever collider comes first, and compares that list with the previous
// one in _pairs. Through AddReports and PushReport each change or continuation becomes two reports
// in _reports, one for each side. Dispatch reads that list, so it belongs after CollectPairs and
// before the next call that rebuilds it.
uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

}  // namespace

// ---- reports ----

ColliderSlot* Scene::ColliderFor(const btCollisionObject* object, int childIndex) const {
    const BodySlot* slot = SlotOf(object);
    if (!slot || slot->colliders.empty()) return nullptr;
    if (slot->colliders.size() == 1) return slot->colliders[0];
    // Rebuild adds the compound's children in the order of this list, so the child index is also
    // the position here. Reordering the list without a rebuild would credit hits to the wrong
    // collider.
    if (childIndex >= 0 && childIndex < int(slot->colliders.size()))
        return slot->colliders[size_t(childIndex)];
    return slot->colliders[0];
}

void Scene::CollectPairs(bool quiet) {
    // Leaves _reports as it is, so a following Dispatch repeats the same stay reports. One began
    // or ended report in the list rules this out, since it would be delivered twice.
    if (quiet && !_pairsTouched && _reportsAllStay) return;
    _pairsTouched = false;
    _newPairs.clear();
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // A manifold can outlive its contact points while the bounding boxes still overlap; that
        // is not touching.
        if (points == 0) continue;
        // Penetration is a negative distance, so the deepest point has the smallest: of 0.01,
        // -0.02 and -0.005 the second is taken.
        int deepest = 0;
        for (int p = 1; p < points; ++p)
            if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = p;
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        ColliderSlot* c0 = ColliderFor(m->getBody0(), pt.m_index0);
        ColliderSlot* c1 = ColliderFor(m->getBody1(), pt.m_index1);
        if (!c0 || !c1) continue;
        Pair pair;
        pair.key = PairKey(c0->id, c1->id);
        // The lower id goes into a, whatever order Bullet used, and the normal is flipped along
        // with the swap. Ids 7 and 3 give a = 3 and b = 7.
        const bool keep = c0->id < c1->id;
        pair.a = keep ? c0 : c1;
        pair.b = keep ? c1 : c0;
        pair.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
        pair.normalOnB = keep ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
        pair.depth = pt.getDistance();
        _newPairs.push_back(pair);
    }
    // The merge below relies on both lists being in key order.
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
    // Walks the old and new lists side by side. With old keys 1 and 3 and new keys 3 and 4, pair 1
    // ends, 3 stays and 4 begins.
    for (const Pair& now : _newPairs) {
        while (o < _pairs.size() && _pairs[o].key < now.key)
            AddReports(_pairs[o++], K::ContactEnded, K::TriggerExited);
        const bool stays = o < _pairs.size() && _pairs[o].key == now.key;
        if (stays) ++o;
        AddReports(now, stays ? K::ContactStays : K::ContactBegan,
                   stays ? K::TriggerStays : K::TriggerEntered);
    }
    while (o < _pairs.size()) AddReports(_pairs[o++], K::ContactEnded, K::TriggerExited);
    // Swapped only after the ended reports have been made from the old pairs; the old storage is
    // reused for the next collection.
    _pairs.swap(_newPairs);
    // Cleared on every body first, so one that has left its last trigger loses the flag.
    for (auto& b : _bodies) b->inTrigger = false;
    for (const Pair& p : _pairs)
        if (p.a->collider->IsTrigger() || p.b->collider->IsTrigger())
            for (const ColliderSlot* c : {p.a, p.b})
                if (c->owner) c->owner->inTrigger = true;
    // An empty list counts as all staying, so a quiet scene with no contacts takes the shortcut as
    // well.
    _reportsAllStay = quiet && std::all_of(_reports.begin(), _reports.end(), [](const Report& r) {
                          return r.kind == K::ContactStays || r.kind == K::TriggerStays;
                      });
}

void Scene::AddReports(const Pair& pair, ContactDispatch::Kind contact, ContactDispatch::Kind trigger) {
    // One trigger in the pair is enough to make both sides' reports trigger reports.
    const bool isTrigger = pair.a->collider->IsTrigger() || pair.b->collider->IsTrigger();
    const ContactDispatch::Kind kind = isTrigger ? trigger : contact;
    PushReport(kind, *pair.a, *pair.b, pair.point, pair.normalOnB);
    // The normal is negated for the second side, so each receiver gets it pointing from the other
    // collider towards itself.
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
    // Set only when the body sits on a different object from the collider; otherwise the same
    // components would be told twice.
    r.selfBodyObject =
        selfOwner && selfOwner->body && selfOwner->object != r.selfObject ? selfOwner->object : nullptr;
    r.otherObject = otherOwner && otherOwner->body ? otherOwner->object : &other.collider->sceneObject();
    r.point = ToGlm(point);
    r.normal = ToGlm(normal);
    // Velocity of self minus that of other at the contact point, spin included. A side without an
    // owner counts as still: self at 3 along an axis against other at -1 gives 4.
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
    // Erasing keeps the remaining pairs in key order for the next merge. The purged pairs get no
    // ended report, and if the collider is still touching at the next collection, the pair is
    // reported as begun again.
    std::erase_if(_pairs, [&c](const Pair& p) { return p.a == &c || p.b == &c; });
}

void Scene::Dispatch() {
    // Hooks may add or remove bodies and colliders: the list below is ours, and the pointers in it stay
    // valid because destruction waits for the end of the frame.
    for (size_t i = 0; i < _reports.size(); ++i) {
        // A copy, so the entry stays usable even if the vector changes while hooks run.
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
            // Indexed, with the size read again on each pass, so a component added by a hook does
            // not leave a stale iterator.
            for (size_t k = 0; k < components.size(); ++k)
                ContactDispatch::Deliver(*components[k], r.kind, contact);
        }
    }
}

}  // namespace engine::physics_internal
