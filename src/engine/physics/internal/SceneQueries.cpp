// The physics scene: ray and overlap queries, and the debug lines.
#include "engine/physics/internal/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/SceneShared.h"

namespace engine::physics_internal {
namespace {

#if DOLLJAR_PHYSICS_DEBUG_DRAW
// Answers ray and overlap questions against the Bullet world and turns Bullet's debug drawing into
// a plain list of lines. Raycast and Overlap first bring the scene up to date with Sync and
// refresh the bounding boxes, then give Bullet a callback object that lives for that one query.
// The callback maps what was hit back to a collider slot through ColliderFor and lets Accepts
// filter it by layer and trigger mode. CollectDebugLines works the same way, lending the world a
// collector for a single draw.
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
    // Bullet reads these flags through getDebugMode to decide what to draw.
    int _mode = DBG_DrawWireframe | DBG_DrawContactPoints | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};
#endif

}  // namespace

// ---- queries ----

namespace {

// The null test comes first because ColliderFor can return null and the other tests read the slot.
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
    // Replaces Bullet's group and mask filter: the layer belongs to a collider, not to the whole
    // body, so it can only be judged once the child that was hit is known.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's index in m_triangleIndex. Without shape info,
        // -1 makes ColliderFor fall back on the first collider.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* c = scene.ColliderFor(r.m_collisionObject, child);
        // A refused hit leaves the limit as it was, so the ray goes on to what lies behind. With
        // an ignored trigger at 0.2 and walls at 0.6 and 0.8, the limit stays 1 past the trigger,
        // drops to 0.6, and the wall at 0.8 is refused.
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
        // The probe can be on either side of the pair; the child index must come from the same
        // side as the target.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* target = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderSlot* c = scene.ColliderFor(target, probeFirst ? index1 : index0);
        // One collider can yield several contact points, so the search keeps it from being listed
        // twice.
        if (Accepts(c, mask, triggers) && std::find(out.begin(), out.end(), c->collider) == out.end())
            out.push_back(c->collider);
        return 0;
    }
};

}  // namespace

bool Scene::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                    LayerMask mask, QueryTriggers triggers) {
    // Reset before the early returns, so a miss does not leave an older hit in the caller's
    // struct.
    hit = RaycastHit{};
    const float length = glm::length(direction);
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (length < 1e-9f || !(maxDistance > 0.0f)) return false;
    Sync();
    _dynamics->updateAabbs();  // the last step moved bodies after the broadphase saw them
    const glm::vec3 dir = direction / length;
    // The cap keeps the ray's end point finite when the caller passes an infinite distance.
    const float reach = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    ClosestRay ray(*this, mask, triggers);
    _dynamics->rayTest(from, to, ray);
    if (!ray.hitCollider) return false;
    hit.collider = ray.hitCollider->collider;
    hit.rigidbody = ray.hitCollider->owner ? ray.hitCollider->owner->body : nullptr;
    // The fraction runs along the capped ray: a reach of 50 and a fraction of 0.2 give a distance
    // of 10, whatever the length of the direction passed in.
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
    // The probe is not added to the world; it and the borrowed shape need to live only until
    // contactTest returns.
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
    // The collector is a local, so the world must let go of it before this returns.
    _dynamics->setDebugDrawer(nullptr);
    return true;
#else
    return false;
#endif
}

}  // namespace engine::physics_internal
