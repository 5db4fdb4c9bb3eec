#pragma once
// What the jar pile benchmarks share: the jar, the doll and how waves of it are dropped, timing helpers,
// and the baseline pile written straight against Bullet with its defaults (10 solver iterations), so
// every way of building the doll is measured against the same unchanged raw-Bullet work in one run.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "dolls/DollBody.h"
#include "engine/core/World.h"
#include "engine/physics/RagdollDescription.h"

namespace jarpile {

inline constexpr float kStep = engine::World::kFixedStep;
inline constexpr int kPileSteps = 400;      // 8 s from the first drop (2 s at least after the last) to pile
inline constexpr int kMeasuredSteps = 300;  // steps timed in each phase
inline constexpr int kRestSteps = 1500;     // 30 s after the last drop for the pile to come to rest and sleep
inline constexpr float kDegToRad = 3.14159265f / 180.0f;

inline const engine::RagdollDescription& Doll() { return dolljar::DollBody::Get().ragdoll; }

// Jar: 4 m × 4 m inside, walls 16 m high. Dolls are dropped in waves of 2 × 3 from 12 m, about the
// game's spawn height, a wave every 0.76 s so that each falls clear of the one before.
inline constexpr float kJarHalf = 2.0f;
inline constexpr float kWallHeight = 16.0f;
inline constexpr int kWave = 6;
inline constexpr int kWaveSteps = 38;
inline glm::vec3 DollStart(int i) {
    const int cell = i % kWave;
    return glm::vec3(-0.95f + 1.9f * float(cell % 2), 12.0f, -1.2f + 1.2f * float(cell / 2));
}
inline int LastDropStep(int dolls) { return (dolls - 1) / kWave * kWaveSteps; }
struct WallDesc {
    glm::vec3 position, size;
};
inline const WallDesc kJar[] = {
    {{0, -0.5f, 0}, {2 * kJarHalf + 1, 1, 2 * kJarHalf + 1}},
    {{-kJarHalf - 0.25f, kWallHeight / 2, 0}, {0.5f, kWallHeight, 2 * kJarHalf}},
    {{kJarHalf + 0.25f, kWallHeight / 2, 0}, {0.5f, kWallHeight, 2 * kJarHalf}},
    {{0, kWallHeight / 2, -kJarHalf - 0.25f}, {2 * kJarHalf, kWallHeight, 0.5f}},
    {{0, kWallHeight / 2, kJarHalf + 0.25f}, {2 * kJarHalf, kWallHeight, 0.5f}},
};

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

using Clock = std::chrono::steady_clock;
inline double Ms(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() * 1000.0;
}

// `physics:` lines of pile benchmarks beyond the main one, printed after its rows.
inline std::vector<std::string>& MoreLines() {
    static std::vector<std::string> lines;
    return lines;
}

// ---- straight on Bullet ----

inline btScalar LargerRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

// A box with the margin the engine gives it (the same shapes on both sides).
inline std::unique_ptr<btBoxShape> Box(const glm::vec3& size) {
    auto box = std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f);
    box->setMargin(std::min(btScalar(0.04), btScalar(std::min({size.x, size.y, size.z}) * 0.25f)));
    return box;
}

// A part's collider as the engine shapes it; `smallest` gets its thinnest extent (for the sweep).
inline std::unique_ptr<btCollisionShape> PartShape(const engine::RagdollCollider& c, btScalar& smallest) {
    if (c.kind == engine::RagdollCollider::Kind::Box) {
        smallest = std::min({c.boxSize.x, c.boxSize.y, c.boxSize.z});
        return Box(c.boxSize);
    }
    smallest = 2 * c.radius;
    if (c.kind == engine::RagdollCollider::Kind::Sphere) return std::make_unique<btSphereShape>(c.radius);
    const btScalar cylinder = std::max(c.height - 2 * c.radius, 0.0f);
    if (c.direction == 0) return std::make_unique<btCapsuleShapeX>(c.radius, cylinder);
    if (c.direction == 2) return std::make_unique<btCapsuleShapeZ>(c.radius, cylinder);
    return std::make_unique<btCapsuleShape>(c.radius, cylinder);
}

// Drag as the engine turns it into Bullet's per-second damping.
inline btScalar Damping(float drag) {
    return drag <= 0.0f ? 0 : btScalar(1.0 - std::pow(1.0 + double(drag) * kStep, -1.0 / kStep));
}

inline btTransform ToBt(const glm::mat4& m) {
    const glm::quat q = glm::quat_cast(glm::mat3(m));
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(m[3][0], m[3][1], m[3][2]));
}

// The joint's frame in the child part's centre-of-mass frame: x the twist axis, y the swing axis made
// square to it, z their cross product; origin the anchor.
inline btTransform JointFrameInChild(const engine::RagdollJoint& j, const engine::RagdollCollider& c) {
    const glm::vec3 x = glm::normalize(j.axis);
    const glm::vec3 y = glm::normalize(j.swingAxis - x * glm::dot(j.swingAxis, x));
    const glm::vec3 z = glm::cross(x, y);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    return btTransform(basis,
                       btVector3(j.anchor.x - c.center.x, j.anchor.y - c.center.y, j.anchor.z - c.center.z));
}

// The world's gravity and contact settings, and the jar's walls as static bodies in it.
inline void AddJar(btDiscreteDynamicsWorld& world, std::vector<std::unique_ptr<btCollisionShape>>& shapes,
                   std::vector<std::unique_ptr<btRigidBody>>& bodies) {
    gCalculateCombinedRestitutionCallback = &LargerRestitution;
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    world.setForceUpdateAllAabbs(false);
    for (const WallDesc& w : kJar) {
        auto box = Box(w.size);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, box.get());
        info.m_startWorldTransform.setOrigin(btVector3(w.position.x, w.position.y, w.position.z));
        info.m_friction = 0.6f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        shapes.push_back(std::move(box));
    }
}

struct RawPile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
    std::vector<btTransform> poses;  // what a renderer would read after each step
    // The engine's rest test as it stood when this baseline was written: smoothed speed² of the fastest
    // surface point (m²/s²) and the body's reach (m); a body is taken back from sleep while it is above
    // 0.4 m/s or one step is above 1.2.
    struct Rest {
        float motion, reach;
    };
    std::vector<Rest> rest;

    RawPile() { AddJar(world, shapes, bodies); }
    RawPile(const RawPile&) = delete;
    RawPile& operator=(const RawPile&) = delete;
    void Drop(int d) {
        static const std::vector<glm::mat4> restPose = Doll().RestPose();
        {
            const glm::mat4 root = glm::translate(glm::mat4(1.0f), DollStart(d));
            std::vector<btRigidBody*> parts;
            std::vector<btTransform> centres;  // each part's centre of mass frame
            for (size_t i = 0; i < Doll().parts.size(); ++i) {
                const engine::RagdollPart& p = Doll().parts[i];
                const engine::RagdollCollider& c = p.colliders.front();  // the jar doll has one a part
                btScalar smallest;
                std::unique_ptr<btCollisionShape> shape = PartShape(c, smallest);
                btVector3 inertia;
                shape->calculateLocalInertia(p.mass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, shape.get(), inertia);
                const btTransform centre =
                    ToBt(root * restPose[i] * glm::translate(glm::mat4(1.0f), c.center));
                centres.push_back(centre);
                info.m_startWorldTransform = centre;
                info.m_friction = 0.6f;
                info.m_linearDamping = Damping(p.drag);
                info.m_angularDamping = Damping(p.angularDrag);
                // Sleep as the engine decided it (see Rest above), not by Bullet's per-step thresholds.
                info.m_linearSleepingThreshold = 1e6f;
                info.m_angularSleepingThreshold = 1e6f;
                auto body = std::make_unique<btRigidBody>(info);
                btVector3 boxLo, boxHi;
                shape->getAabb(btTransform::getIdentity(), boxLo, boxHi);
                rest.push_back({0.16f, 0.5f * (boxHi - boxLo).length()});
                body->setCcdMotionThreshold(smallest * 0.4f);
                body->setCcdSweptSphereRadius(smallest * 0.4f);
                world.addRigidBody(body.get());
                parts.push_back(body.get());
                bodies.push_back(std::move(body));
                shapes.push_back(std::move(shape));
                if (p.parent < 0) continue;
                const engine::RagdollJoint& j = p.joint;
                const btTransform inChild = JointFrameInChild(j, c);
                const btTransform inParent = centres[size_t(p.parent)].inverse() * centre * inChild;
                auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
                    *parts[size_t(p.parent)], *parts.back(), inParent, inChild, RO_XYZ);
                const float lo = j.lowTwist.limit, hi = j.highTwist.limit;
                const float s1 = std::min(j.swing1.limit, 85.0f), s2 = j.swing2.limit;
                joint->setLinearLowerLimit(btVector3(0, 0, 0));
                joint->setLinearUpperLimit(btVector3(0, 0, 0));
                joint->setAngularLowerLimit(btVector3(-hi, -s1, -s2) * kDegToRad);
                joint->setAngularUpperLimit(btVector3(-lo, s1, s2) * kDegToRad);
                for (int axis = 3; axis < 6; ++axis) {
                    joint->setBounce(axis, 0.0f);
                    joint->setParam(BT_CONSTRAINT_STOP_ERP, 0.6f, axis);
                }
                world.addConstraint(joint.get(), true);
                joints.push_back(std::move(joint));
            }
        }
        poses.resize(bodies.size());
    }
    ~RawPile() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void Step() {
        world.stepSimulation(kStep, 0, kStep);
        for (size_t i = 0; i < rest.size(); ++i) {
            btRigidBody& b = *bodies[std::size(kJar) + i];
            const int state = b.getActivationState();
            if (state == ISLAND_SLEEPING) {
                rest[i].motion = 0.16f;
                continue;
            }
            const btScalar now = b.getLinearVelocity().length2() +
                                 b.getAngularVelocity().length2() * rest[i].reach * rest[i].reach;
            rest[i].motion = 0.9f * rest[i].motion + 0.1f * now;
            if (rest[i].motion > 0.16f || now > 1.44f) {
                b.setDeactivationTime(0);
                if (state == WANTS_DEACTIVATION) b.setActivationState(ACTIVE_TAG);
            }
        }
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->isActive()) poses[i] = bodies[i]->getWorldTransform();
    }
    float Gap() const {
        float worst = 0.0f;
        for (const auto& j : joints) {
            const btVector3 a = j->getRigidBodyA().getWorldTransform() * j->getFrameOffsetA().getOrigin();
            const btVector3 b = j->getRigidBodyB().getWorldTransform() * j->getFrameOffsetB().getOrigin();
            worst = std::max(worst, float((a - b).length()));
        }
        return worst;
    }
    int Awake() const {
        int n = 0;
        for (size_t i = std::size(kJar); i < bodies.size(); ++i) n += bodies[i]->isActive();
        return n;
    }
};

}  // namespace jarpile
