// The jar pile: N game dolls dropped into a jar at 50 Hz, stepped through the engine and, beside it in
// the same run, written straight against Bullet with its defaults (10 solver iterations) from the same
// doll description. Both are timed while the pile settles (after 400 steps) and once it is at rest, and
// the worst joint separation is watched throughout. One line per N and phase:
//   physics: N=30 engine_ms=… raw_ms=… ratio=… gap_m=… asleep_at=… pile=settling|resting
// asleep_at counts the steps from the last drop until every engine body slept (-1: not within 30 s).
#include <benchmark/benchmark.h>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "dolls/DollBody.h"
#include "dolls/DollPart.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RagdollDescription.h"

// Counts heap allocations made through operator new, to show the steady-state step makes none.
std::atomic<long> gAllocations{0};
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // these replace the pair, malloc underneath both
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr float kStep = engine::World::kFixedStep;
constexpr int kPileSteps = 400;      // 8 s from the first drop (2 s at least after the last) to pile
constexpr int kMeasuredSteps = 300;  // steps timed in each phase
constexpr int kRestSteps = 1500;     // 30 s after the last drop for the pile to come to rest and sleep
constexpr float kDegToRad = 3.14159265f / 180.0f;

const engine::RagdollDescription& Doll() { return dolljar::DollBody::Get().ragdoll; }

// Jar: 4 m × 4 m inside, walls 16 m high. Dolls are dropped in waves of 2 × 3 from 12 m, about the
// game's spawn height, a wave every 0.76 s so that each falls clear of the one before.
constexpr float kJarHalf = 2.0f;
constexpr float kWallHeight = 16.0f;
constexpr int kWave = 6;
constexpr int kWaveSteps = 38;
glm::vec3 DollStart(int i) {
    const int cell = i % kWave;
    return glm::vec3(-0.95f + 1.9f * float(cell % 2), 12.0f, -1.2f + 1.2f * float(cell / 2));
}
int LastDropStep(int dolls) { return (dolls - 1) / kWave * kWaveSteps; }
struct WallDesc {
    glm::vec3 position, size;
};
const WallDesc kJar[] = {
    {{0, -0.5f, 0}, {2 * kJarHalf + 1, 1, 2 * kJarHalf + 1}},
    {{-kJarHalf - 0.25f, kWallHeight / 2, 0}, {0.5f, kWallHeight, 2 * kJarHalf}},
    {{kJarHalf + 0.25f, kWallHeight / 2, 0}, {0.5f, kWallHeight, 2 * kJarHalf}},
    {{0, kWallHeight / 2, -kJarHalf - 0.25f}, {2 * kJarHalf, kWallHeight, 0.5f}},
    {{0, kWallHeight / 2, kJarHalf + 0.25f}, {2 * kJarHalf, kWallHeight, 0.5f}},
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// ---- through the engine ----

struct EnginePile {
    engine::World world;
    std::vector<engine::RagdollParts> dolls;

    EnginePile() {
        for (const WallDesc& w : kJar) {
            engine::SceneObject& o = world.CreateObject("jar");
            o.transform().SetPosition(w.position);
            o.AddComponent<engine::BoxCollider>().SetSize(w.size);
        }
    }
    void Drop(int d) {
        engine::RagdollBodySettings settings;  // as the game's dolls
        settings.layer = dolljar::DollPart::kDollLayer;
        settings.interpolation = engine::RigidbodyInterpolation::Interpolate;
        settings.collisionDetection = engine::CollisionDetectionMode::ContinuousDynamic;
        engine::SceneObject& root = world.CreateObject("doll");
        root.transform().SetPosition(DollStart(d));
        dolls.push_back(engine::InstantiateRagdoll(Doll(), root, settings));
    }
    void Step() { world.Tick(kStep); }  // exactly one physics step, plus the frame around it

    // Worst distance between the two sides of any joint, metres, as the simulation holds the bodies.
    float Gap() const {
        float worst = 0.0f;
        for (const engine::RagdollParts& doll : dolls)
            for (size_t i = 0; i < doll.joints.size(); ++i) {
                const engine::CharacterJoint* j = doll.joints[i];
                if (!j || !j->ConnectedBody()) continue;
                const engine::Rigidbody& own = *doll.bodies[i];
                const engine::Rigidbody& other = *j->ConnectedBody();
                const glm::vec3 a = own.Position() + own.Rotation() * j->Anchor();
                const glm::vec3 b = other.Position() + other.Rotation() * j->ConnectedAnchor();
                worst = std::max(worst, glm::length(a - b));
            }
        return worst;
    }
    int Awake() const {
        int awake = 0;
        for (const engine::RagdollParts& doll : dolls)
            for (const engine::Rigidbody* b : doll.bodies) awake += !b->IsSleeping();
        return awake;
    }
};

// ---- straight on Bullet ----

btScalar LargerRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

// A box with the margin the engine gives it (the same shapes on both sides).
std::unique_ptr<btBoxShape> Box(const glm::vec3& size) {
    auto box = std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f);
    box->setMargin(std::min(btScalar(0.04), btScalar(std::min({size.x, size.y, size.z}) * 0.25f)));
    return box;
}

// Drag as the engine turns it into Bullet's per-second damping.
btScalar Damping(float drag) {
    return drag <= 0.0f ? 0 : btScalar(1.0 - std::pow(1.0 + double(drag) * kStep, -1.0 / kStep));
}

btTransform ToBt(const glm::mat4& m) {
    const glm::quat q = glm::quat_cast(glm::mat3(m));
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(m[3][0], m[3][1], m[3][2]));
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

    RawPile() {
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
    void Drop(int d) {
        static const std::vector<glm::mat4> restPose = Doll().RestPose();
        {
            const glm::mat4 root = glm::translate(glm::mat4(1.0f), DollStart(d));
            std::vector<btRigidBody*> parts;
            std::vector<btTransform> centres;  // each part's centre of mass frame
            for (size_t i = 0; i < Doll().parts.size(); ++i) {
                const engine::RagdollPart& p = Doll().parts[i];
                const engine::RagdollCollider& c = p.colliders.front();  // the jar doll has one a part
                std::unique_ptr<btCollisionShape> shape;
                btScalar smallest;
                if (c.kind == engine::RagdollCollider::Kind::Box) {
                    shape = Box(c.boxSize);
                    smallest = std::min({c.boxSize.x, c.boxSize.y, c.boxSize.z});
                } else if (c.kind == engine::RagdollCollider::Kind::Sphere) {
                    shape = std::make_unique<btSphereShape>(c.radius);
                    smallest = 2 * c.radius;
                } else {
                    const btScalar cylinder = std::max(c.height - 2 * c.radius, 0.0f);
                    if (c.direction == 0)
                        shape = std::make_unique<btCapsuleShapeX>(c.radius, cylinder);
                    else if (c.direction == 2)
                        shape = std::make_unique<btCapsuleShapeZ>(c.radius, cylinder);
                    else
                        shape = std::make_unique<btCapsuleShape>(c.radius, cylinder);
                    smallest = 2 * c.radius;
                }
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
                const glm::vec3 x = glm::normalize(j.axis);
                const glm::vec3 y = glm::normalize(j.swingAxis - x * glm::dot(j.swingAxis, x));
                const glm::vec3 z = glm::cross(x, y);
                const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
                const btTransform inChild(basis, btVector3(j.anchor.x - c.center.x, j.anchor.y - c.center.y,
                                                           j.anchor.z - c.center.z));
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

struct Row {
    double engineMs = 0, rawMs = 0;
    float gap = 0, rawGap = 0;
    int asleepAt = -1, rawAsleepAt = -1;
    double allocationsPerStep = 0;
};
std::map<std::pair<int, int>, Row> gRows;  // by N, then 0 settling / 1 resting

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() * 1000.0;
}

// Both piles step in turn, so a busy machine slows them alike and the ratio stays fair. The settling
// pile is timed by the benchmark loop; the pile is then stepped on until both sides sleep (or the rest
// time runs out) and timed again at rest.
void BM_Pile(benchmark::State& state) {
    const int dolls = int(state.range(0));
    EnginePile ours;
    RawPile raw;
    Row settling, resting;
    const int lastDrop = LastDropStep(dolls);
    int step = 0, dropped = 0;
    auto note = [&](Row& row) {
        ++step;
        row.gap = std::max(row.gap, ours.Gap());
        row.rawGap = std::max(row.rawGap, raw.Gap());
        if (step <= lastDrop) return;
        if (settling.asleepAt < 0 && ours.Awake() == 0) settling.asleepAt = step - lastDrop;
        if (settling.rawAsleepAt < 0 && raw.Awake() == 0) settling.rawAsleepAt = step - lastDrop;
    };
    for (int i = 0; i < std::max(kPileSteps, lastDrop + 100); ++i) {
        for (; dropped < dolls && dropped / kWave * kWaveSteps == step; ++dropped) {
            ours.Drop(dropped);
            raw.Drop(dropped);
        }
        ours.Step();
        raw.Step();
        note(settling);
    }
    std::vector<double> oursMs, rawMs;
    long allocations = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const long before = gAllocations.load(std::memory_order_relaxed);
        ours.Step();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        const double took = Ms(start);
        state.SetIterationTime(took / 1000.0);
        oursMs.push_back(took);
        start = Clock::now();
        raw.Step();
        rawMs.push_back(Ms(start));
        note(settling);
    }
    settling.engineMs = Median(oursMs);
    settling.rawMs = Median(rawMs);
    settling.allocationsPerStep = double(allocations) / double(oursMs.size());

    while (step < lastDrop + kRestSteps && (ours.Awake() > 0 || raw.Awake() > 0)) {
        if (ours.Awake() > 0) ours.Step();
        if (raw.Awake() > 0) raw.Step();
        note(resting);
    }
    oursMs.clear();
    rawMs.clear();
    allocations = 0;
    for (int i = 0; i < kMeasuredSteps; ++i) {
        auto start = Clock::now();
        const long before = gAllocations.load(std::memory_order_relaxed);
        ours.Step();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        oursMs.push_back(Ms(start));
        start = Clock::now();
        raw.Step();
        rawMs.push_back(Ms(start));
        note(resting);
    }
    resting.engineMs = Median(oursMs);
    resting.rawMs = Median(rawMs);
    resting.allocationsPerStep = double(allocations) / double(oursMs.size());
    resting.asleepAt = settling.asleepAt;
    resting.rawAsleepAt = settling.rawAsleepAt;
    gRows[{dolls, 0}] = settling;
    gRows[{dolls, 1}] = resting;

    state.counters["engine_ms"] = settling.engineMs;
    state.counters["raw_ms"] = settling.rawMs;
    state.counters["ratio"] = settling.engineMs / settling.rawMs;
    state.counters["rest_engine_ms"] = resting.engineMs;
    state.counters["rest_raw_ms"] = resting.rawMs;
    state.counters["allocs_per_step"] = settling.allocationsPerStep;
    state.counters["rest_allocs_per_step"] = resting.allocationsPerStep;
    state.counters["pairs"] = double(engine::PhysicsWorld::Of(ours.world).ContactPairCount());
    state.counters["awake"] = ours.Awake();
    state.counters["raw_awake"] = raw.Awake();
}

BENCHMARK(BM_Pile)
    ->ArgNames({"dolls"})
    ->ArgsProduct({{10, 30, 60, 100}})
    ->Iterations(kMeasuredSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [key, row] : gRows)
        std::printf(
            "physics: N=%d engine_ms=%.3f raw_ms=%.3f ratio=%.3f gap_m=%.4f asleep_at=%d pile=%s "
            "raw_gap_m=%.4f "
            "raw_asleep_at=%d\n",
            key.first, row.engineMs, row.rawMs, row.rawMs > 0 ? row.engineMs / row.rawMs : 0.0, row.gap,
            row.asleepAt, key.second ? "resting" : "settling", row.rawGap, row.rawAsleepAt);
    return 0;
}
