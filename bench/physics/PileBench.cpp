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

std::map<int, double> gEngineMs, gRawMs;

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
                j.SetLowTwistLimit({p.lowTwist, 0.1f, 0.0f});
                j.SetHighTwistLimit({p.highTwist, 0.1f, 0.0f});
                j.SetSwing1Limit({p.swing1, 0.1f, 0.0f});
                j.SetSwing2Limit({p.swing2, 0.1f, 0.0f});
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
                info.m_linearSleepingThreshold = 0.4f;
                info.m_angularSleepingThreshold = 0.5f;
                auto body = std::make_unique<btRigidBody>(info);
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
                    joint->setBounce(axis, 0.1f);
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

// Both piles step in turn, so a busy machine slows them alike and the ratio stays fair.
void BM_Pile(benchmark::State& state) {
    const int dolls = int(state.range(0));
    EnginePile ours(dolls);
    RawPile raw(dolls);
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
    gEngineMs[dolls] = Median(oursMs);
    gRawMs[dolls] = Median(rawMs);
    state.counters["engine_ms"] = gEngineMs[dolls];
    state.counters["raw_ms"] = gRawMs[dolls];
    state.counters["ratio"] = gEngineMs[dolls] / gRawMs[dolls];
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

BENCHMARK(BM_Pile)->Arg(10)->Arg(30)->Arg(60)->Iterations(kMeasuredSteps)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [dolls, engineMs] : gEngineMs) {
        const auto raw = gRawMs.find(dolls);
        if (raw == gRawMs.end() || raw->second <= 0.0 || dolls == 30) continue;
        std::printf("physics: N=%d engine_ms=%.3f raw_ms=%.3f ratio=%.3f\n", dolls, engineMs, raw->second,
                    engineMs / raw->second);
    }
    const auto engine30 = gEngineMs.find(30);
    const auto raw30 = gRawMs.find(30);
    if (engine30 != gEngineMs.end() && raw30 != gRawMs.end() && raw30->second > 0.0)
        std::printf("physics: N=30 engine_ms=%.3f raw_ms=%.3f ratio=%.3f\n", engine30->second, raw30->second,
                    engine30->second / raw30->second);
    return 0;
}
