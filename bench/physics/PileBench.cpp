// One physics step of a settled pile of ragdolls in a jar, through the engine and written straight
// against Bullet with the same shapes, joints and settings. Prints the comparison for 30 dolls last.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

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
constexpr int kSettleSteps = 500;    // 10 s: dropped from up to ~18 m and left to pile
constexpr int kRestSteps = 3000;     // up to 60 s more for a pile to come to rest and sleep
constexpr int kMeasuredSteps = 300;  // steps timed once piled
constexpr float kDegToRad = 3.14159265f / 180.0f;

// ---- the doll: 10 parts (one box, nine capsules) and 9 character joints ----

struct PartDesc {
    const char* name;
    int parent;          // index of the part it hangs from, -1 for the body
    glm::vec3 position;  // of the part's centre, relative to the doll's origin
    bool box;
    glm::vec3 size;      // box edges
    float radius, height;
    int direction;       // capsule axis
    glm::vec3 anchor;    // joint anchor, in the part's frame
    glm::vec3 axis, swingAxis;
    float lowTwist, highTwist, swing1, swing2;
};

const PartDesc kParts[] = {
    {"body", -1, {0, 0, 0}, true, {0.3f, 0.5f, 0.2f}, 0, 0, 1, {}, {}, {}, 0, 0, 0, 0},
    {"head", 0, {0, 0.4f, 0}, false, {}, 0.1f, 0.3f, 1, {0, -0.15f, 0}, {0, 1, 0}, {1, 0, 0}, -40, 40, 30, 30},
    {"upperArmL", 0, {-0.33f, 0.2f, 0}, false, {}, 0.05f, 0.3f, 0, {0.15f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -30, 30, 70, 40},
    {"forearmL", 2, {-0.63f, 0.2f, 0}, false, {}, 0.045f, 0.3f, 0, {0.15f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -10, 60, 10, 10},
    {"upperArmR", 0, {0.33f, 0.2f, 0}, false, {}, 0.05f, 0.3f, 0, {-0.15f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -30, 30, 70, 40},
    {"forearmR", 4, {0.63f, 0.2f, 0}, false, {}, 0.045f, 0.3f, 0, {-0.15f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -10, 60, 10, 10},
    {"thighL", 0, {-0.1f, -0.45f, 0}, false, {}, 0.07f, 0.4f, 1, {0, 0.2f, 0}, {0, 1, 0}, {1, 0, 0}, -10, 10, 60, 20},
    {"shinL", 6, {-0.1f, -0.85f, 0}, false, {}, 0.06f, 0.4f, 1, {0, 0.2f, 0}, {0, 1, 0}, {1, 0, 0}, -5, 5, 70, 5},
    {"thighR", 0, {0.1f, -0.45f, 0}, false, {}, 0.07f, 0.4f, 1, {0, 0.2f, 0}, {0, 1, 0}, {1, 0, 0}, -10, 10, 60, 20},
    {"shinR", 8, {0.1f, -0.85f, 0}, false, {}, 0.06f, 0.4f, 1, {0, 0.2f, 0}, {0, 1, 0}, {1, 0, 0}, -5, 5, 70, 5},
};
constexpr float kPartMass = 1.0f;

// Jar: 4 m × 4 m inside, walls 24 m high. Dolls start in layers of 2 × 3, 1.8 m apart.
constexpr float kJarHalf = 2.0f;
constexpr float kWallHeight = 24.0f;
glm::vec3 DollStart(int i) {
    const int layer = i / 6, cell = i % 6;
    return glm::vec3(-0.85f + 1.7f * float(cell % 2), 1.3f + 1.8f * float(layer), -1.2f + 1.2f * float(cell / 2));
}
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

// Keyed by (dolls, whether the piles were left to sleep first).
std::map<std::pair<int, bool>, double> gEngineMs, gRawMs;

// ---- through the engine ----

struct EnginePile {
    engine::World world;
    explicit EnginePile(int dolls) {
        for (const WallDesc& w : kJar) {
            engine::SceneObject& o = world.CreateObject("jar");
            o.transform().SetPosition(w.position);
            o.AddComponent<engine::BoxCollider>().SetSize(w.size);
        }
        for (int d = 0; d < dolls; ++d) {
            engine::SceneObject& doll = world.CreateObject("doll");
            doll.transform().SetPosition(DollStart(d));
            std::vector<engine::SceneObject*> parts;
            std::vector<engine::Rigidbody*> bodies;
            for (const PartDesc& p : kParts) {
                // Parts nest like a skeleton: each under the part it hangs from.
                engine::Transform& parent = p.parent < 0 ? doll.transform() : parts[size_t(p.parent)]->transform();
                engine::SceneObject& o = world.CreateObject(p.name, &parent);
                o.SetLayer(6);
                o.transform().SetPosition(DollStart(d) + p.position);
                if (p.box) {
                    o.AddComponent<engine::BoxCollider>().SetSize(p.size);
                } else {
                    auto& c = o.AddComponent<engine::CapsuleCollider>();
                    c.SetRadius(p.radius);
                    c.SetHeight(p.height);
                    c.SetDirection(p.direction);
                }
                auto& rb = o.AddComponent<engine::Rigidbody>();
                rb.SetMass(kPartMass);
                rb.SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
                parts.push_back(&o);
                bodies.push_back(&rb);
                if (p.parent < 0) continue;
                auto& j = o.AddComponent<engine::CharacterJoint>();
                j.SetAnchor(p.anchor);
                j.SetAxis(p.axis);
                j.SetSwingAxis(p.swingAxis);
                j.SetLowTwistLimit({p.lowTwist, 0.0f, 0.0f});
                j.SetHighTwistLimit({p.highTwist, 0.0f, 0.0f});
                j.SetSwing1Limit({p.swing1, 0.0f, 0.0f});
                j.SetSwing2Limit({p.swing2, 0.0f, 0.0f});
                j.SetConnectedBody(bodies[size_t(p.parent)]);
            }
        }
        for (int i = 0; i < kSettleSteps; ++i) world.Tick(kStep);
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

struct RawPile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<btTransform> poses;  // what a renderer would read after each step
    // The engine's rest test, written out: smoothed speed² of the fastest surface point (m²/s²) and the
    // body's reach (m); a body is taken back from sleep while it is above 0.4 m/s or one step is above 1.2.
    struct Rest {
        float motion, reach;
    };
    std::vector<Rest> rest;

    explicit RawPile(int dolls) {
        Build(dolls);
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    void Build(int dolls) {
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
        const btScalar angularDamping = btScalar(1.0 - std::pow(1.0 + 0.05 * kStep, -1.0 / kStep));
        for (int d = 0; d < dolls; ++d) {
            std::vector<btRigidBody*> parts;
            for (const PartDesc& p : kParts) {
                std::unique_ptr<btCollisionShape> shape;
                btScalar smallest;
                if (p.box) {
                    shape = Box(p.size);
                    smallest = std::min({p.size.x, p.size.y, p.size.z});
                } else {
                    const btScalar cylinder = std::max(p.height - 2 * p.radius, 0.0f);
                    if (p.direction == 0)
                        shape = std::make_unique<btCapsuleShapeX>(p.radius, cylinder);
                    else
                        shape = std::make_unique<btCapsuleShape>(p.radius, cylinder);
                    smallest = 2 * p.radius;
                }
                btVector3 inertia;
                shape->calculateLocalInertia(kPartMass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(kPartMass, nullptr, shape.get(), inertia);
                const glm::vec3 at = DollStart(d) + p.position;
                info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
                info.m_friction = 0.6f;
                info.m_angularDamping = angularDamping;
                // Sleep as the engine decides it (see Rest below), not by Bullet's per-step thresholds.
                info.m_linearSleepingThreshold = 1e6f;
                info.m_angularSleepingThreshold = 1e6f;
                auto body = std::make_unique<btRigidBody>(info);
                btVector3 lo, hi;
                shape->getAabb(btTransform::getIdentity(), lo, hi);
                rest.push_back({0.16f, 0.5f * (hi - lo).length()});
                body->setCcdMotionThreshold(smallest * 0.4f);
                body->setCcdSweptSphereRadius(smallest * 0.4f);
                world.addRigidBody(body.get());
                parts.push_back(body.get());
                bodies.push_back(std::move(body));
                shapes.push_back(std::move(shape));
                if (p.parent < 0) continue;
                const glm::vec3 x = glm::normalize(p.axis);
                const glm::vec3 y = glm::normalize(p.swingAxis - x * glm::dot(p.swingAxis, x));
                const glm::vec3 z = glm::cross(x, y);
                const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
                const btTransform inChild(basis, btVector3(p.anchor.x, p.anchor.y, p.anchor.z));
                const PartDesc& parent = kParts[p.parent];
                const glm::vec3 offset = p.position - parent.position;
                const btTransform inParent(basis, btVector3(offset.x, offset.y, offset.z) + inChild.getOrigin());
                auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(*parts[size_t(p.parent)], *parts.back(),
                                                                              inParent, inChild, RO_XYZ);
                joint->setLinearLowerLimit(btVector3(0, 0, 0));
                joint->setLinearUpperLimit(btVector3(0, 0, 0));
                joint->setAngularLowerLimit(btVector3(-p.highTwist, -std::min(p.swing1, 85.0f), -p.swing2) * kDegToRad);
                joint->setAngularUpperLimit(btVector3(-p.lowTwist, std::min(p.swing1, 85.0f), p.swing2) * kDegToRad);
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
};

int AwakeBodies(engine::World& world) {
    int awake = 0;
    std::vector<engine::Rigidbody*> bodies;
    for (const auto& root : world.Roots()) root->GetComponentsInChildren(bodies);
    for (const engine::Rigidbody* b : bodies) awake += !b->IsSleeping();
    return awake;
}

// Both piles step in turn, so a busy machine slows them alike and the ratio stays fair. Measured twice:
// just piled (10 s after the drop, still twitching, awake) and at rest (stepped on until both sleep).
void BM_Pile(benchmark::State& state) {
    const int dolls = int(state.range(0));
    const bool resting = state.range(1) != 0;
    EnginePile ours(dolls);
    RawPile raw(dolls);
    if (resting) {
        auto rawAwake = [&raw] {
            int n = 0;
            for (size_t i = std::size(kJar); i < raw.bodies.size(); ++i) n += raw.bodies[i]->isActive();
            return n;
        };
        for (int i = 0; i < kRestSteps && AwakeBodies(ours.world) > 0; ++i) ours.world.Tick(kStep);
        for (int i = 0; i < kRestSteps && rawAwake() > 0; ++i) raw.Step();
    }
    std::vector<double> oursMs, rawMs;
    oursMs.reserve(kMeasuredSteps);
    rawMs.reserve(kMeasuredSteps);
    using Clock = std::chrono::steady_clock;
    long allocations = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const long before = gAllocations.load(std::memory_order_relaxed);
        ours.world.Tick(kStep);  // exactly one physics step, plus the frame around it
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        oursMs.push_back(took.count() * 1000.0);
        start = Clock::now();
        raw.Step();
        rawMs.push_back(std::chrono::duration<double>(Clock::now() - start).count() * 1000.0);
    }
    const auto key = std::make_pair(dolls, resting);
    gEngineMs[key] = Median(oursMs);
    gRawMs[key] = Median(rawMs);
    state.counters["engine_ms"] = gEngineMs[key];
    state.counters["raw_ms"] = gRawMs[key];
    state.counters["ratio"] = gEngineMs[key] / gRawMs[key];
    state.counters["allocs_per_step"] = double(allocations) / double(kMeasuredSteps);
    state.counters["pairs"] = double(engine::PhysicsWorld::Of(ours.world).ContactPairCount());
    int rawPairs = 0, rawAwake = 0;
    for (int i = 0; i < raw.dispatcher.getNumManifolds(); ++i)
        rawPairs += raw.dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    for (size_t i = std::size(kJar); i < raw.bodies.size(); ++i)
        rawAwake += raw.bodies[i]->getActivationState() != ISLAND_SLEEPING;
    state.counters["raw_pairs"] = rawPairs;
    state.counters["awake"] = AwakeBodies(ours.world);
    state.counters["raw_awake"] = rawAwake;
}

BENCHMARK(BM_Pile)
    ->ArgNames({"dolls", "resting"})
    ->ArgsProduct({{10, 30, 60}, {0, 1}})
    ->Iterations(kMeasuredSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pile at rest with 30 dolls is printed last: the figure the goals are about.
    auto print = [](const std::pair<int, bool>& key) {
        const auto engine = gEngineMs.find(key);
        const auto raw = gRawMs.find(key);
        if (engine == gEngineMs.end() || raw == gRawMs.end() || raw->second <= 0.0) return;
        std::printf("physics%s: N=%d engine_ms=%.3f raw_ms=%.3f ratio=%.3f\n", key.second ? "" : " (just piled)",
                    key.first, engine->second, raw->second, engine->second / raw->second);
    };
    for (const auto& entry : gEngineMs)
        if (entry.first != std::make_pair(30, true)) print(entry.first);
    print(std::make_pair(30, true));
    return 0;
}
