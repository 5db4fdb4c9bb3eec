// The jar pile with each game doll built as one articulated body (Bullet's btMultiBody: the hips as the
// base, every other part a link on a spherical joint with a swing/twist limit), stepped beside the same
// raw-Bullet rigid-body pile as the main pile benchmark, so the ratios compare like with like. Lines:
//   physics: N=30 variant=multibody engine_ms=… raw_ms=… ratio=… gap_m=… asleep_at=…
//   pile=piling|settling|resting
// engine_ms is the articulated pile's step. Beside the main figures: limit_deg, the worst angle a joint
// went past its limit; out, the most parts found outside the jar at once (a part that tunnels through a
// wall or the floor counts while it is out); nan, bodies whose state stopped being finite.
//
// How the doll maps onto the articulated body:
// - Each part keeps its collider (the same shape, margin, mass and friction as the raw side) with its
//   centre of mass at the collider's centre. A link's frame is the joint's frame there: z the twist axis,
//   x the swing axis, y their cross product, so a limit's rows are the joint's axes. A box or capsule is
//   rebuilt along the link's axes, so its inertia stays diagonal. The joint's zero is the rest pose.
// - The limit (SwingTwistLimit below) splits the joint's rotation into a twist about z and a swing, and
//   holds the twist over the raw side's range ([-high, -low], child against parent), the swing about x
//   within ±swing 1 (held at 85° as on the raw side) and about y within ±swing 2. Bullet's own spherical
//   limit only knows ranges centred on the joint's zero, and most of the doll's twist ranges are not.
// - The limit closes the same share of an overshoot per step as the raw side's angular stop ERP (0.6).
// - Drag is the raw side's: a force and a torque against each part's own velocity at the part's
//   drag rate (Bullet's own articulated damping grows with speed squared, which would slow the drop).
// - A doll's parts touch each other except across a joint, as on the raw side.
// - Joint speeds are held under 20 rad/s (kMaxJointSpeed).
// - Sleep: the "multibody" variant is Bullet's own for articulated bodies (the sum of a doll's squared
//   velocities under 0.05 for 2 s); "multibody_rest" lets a doll sleep only after the raw side's rest
//   test has held for Bullet's 2 s.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "JarPile.h"

namespace {

using namespace jarpile;

constexpr btScalar kLimitErp = 0.6f;
// Bullet's articulated step at 50 Hz blows a light limb up after a hard landing (a lone doll, even with
// no limits) unless joint speeds are held well under Bullet's default cap of 100 rad/s.
constexpr btScalar kMaxJointSpeed = 20.0f;

// The joint's axes as columns, in the child part's frame (the raw side's joint frame).
btMatrix3x3 JointBasis(const engine::RagdollJoint& j) {
    const btMatrix3x3 raw = JointFrameInChild(j, engine::RagdollCollider{}).getBasis();
    // Raw columns are (twist, swing, twist × swing); the link frame is (swing, twist × swing, twist).
    const btVector3 twist = raw.getColumn(0), swing = raw.getColumn(1);
    const btVector3 y = twist.cross(swing);
    return btMatrix3x3(swing.x(), y.x(), twist.x(), swing.y(), y.y(), twist.y(), swing.z(), y.z(), twist.z());
}

// The collider as seen from a frame turned by `basis` (whose columns are coordinate axes up to sign):
// the same shape with its extents or its capsule axis permuted.
engine::RagdollCollider TurnedCollider(engine::RagdollCollider c, const btMatrix3x3& basis) {
    if (c.kind == engine::RagdollCollider::Kind::Box) {
        const btVector3 size(c.boxSize.x, c.boxSize.y, c.boxSize.z);
        const btVector3 turned = basis.transpose().absolute() * size;
        c.boxSize = glm::vec3(turned.x(), turned.y(), turned.z());
    } else if (c.kind == engine::RagdollCollider::Kind::Capsule) {
        btVector3 along(0, 0, 0);
        along[c.direction] = 1;
        c.direction = (basis.transpose() * along).absolute().maxAxis();
    }
    c.center = glm::vec3(0.0f);
    return c;
}

// A spherical joint's range: per axis x, y (the swing, seen from the child) and z (the twist about z),
// a middle and a half width, radians.
struct JointRange {
    btVector3 middle, half;

    // How far the joint at rotation `q` (x, y, z, w from its zero) is past the range on each axis,
    // signed, radians; 0 inside. The swing is read as a rotation vector (no gimbal lock short of a half
    // turn) and the twist against the middle of its range, so a joint past one end is never read as
    // past the other.
    btVector3 Past(const btScalar* q) const {
        const btQuaternion rotation(q[0], q[1], q[2], q[3]);
        const btVector3 z(0, 0, 1);
        const btQuaternion cone = shortestArcQuat(z, quatRotate(rotation, z).normalized());
        btQuaternion twist = (cone.inverse() * rotation).normalized();
        btQuaternion swing = (twist.inverse() * rotation).normalized();  // in the child's frame
        if (twist.w() < 0) twist = -twist;
        if (swing.w() < 0) swing = -swing;
        const btVector3 swingAxis(swing.x(), swing.y(), swing.z());
        const btScalar sine = swingAxis.length();
        const btVector3 swingVector =
            sine > SIMD_EPSILON ? swingAxis * (2 * std::atan2(sine, swing.w()) / sine) : btVector3(0, 0, 0);
        const btVector3 angles(swingVector.x(), swingVector.y(), 2 * std::atan2(twist.z(), twist.w()));
        btVector3 past(0, 0, 0);
        for (int axis = 0; axis < 3; ++axis) {
            const btScalar from = btNormalizeAngle(angles[axis] - middle[axis]);
            if (from > half[axis]) past[axis] = from - half[axis];
            if (from < -half[axis]) past[axis] = from + half[axis];
        }
        return past;
    }
};

// Holds a spherical joint within its range: a stop row on each axis that is past it, along the child's
// axis, turning the child back.
class SwingTwistLimit : public btMultiBodyConstraint {
public:
    SwingTwistLimit(btMultiBody* body, int link, const JointRange& range, btScalar stiffness)
        : btMultiBodyConstraint(body, body, link, body->getLink(link).m_parent, 3, true,
                                MULTIBODY_CONSTRAINT_SPHERICAL_LIMIT),
          range(range),
          stiffness(stiffness) {
        m_maxAppliedImpulse = BT_LARGE_FLOAT;
    }
    void finalizeMultiDof() override {
        allocateJacobiansMultiDof();
        m_numDofsFinalized = m_jacSizeBoth;
    }
    int getIslandIdA() const override { return IslandOf(m_linkA); }
    int getIslandIdB() const override { return IslandOf(m_linkB); }
    void createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                              const btContactSolverInfo& info) override {
        if (m_numDofsFinalized != m_jacSizeBoth) finalizeMultiDof();
        const btVector3 past = range.Past(m_bodyA->getJointPosMultiDof(m_linkA));
        const btMatrix3x3 axes = m_bodyA->localFrameToWorld(m_linkA, btMatrix3x3::getIdentity());
        const btVector3 zero(0, 0, 0);
        for (int axis = 0; axis < 3; ++axis) {
            if (past[axis] == 0) continue;
            btMultiBodySolverConstraint& row = rows.expandNonInitializing();
            fillMultiBodyConstraint(row, data, nullptr, nullptr, axes.getColumn(axis), zero, zero, zero,
                                    stiffness * past[axis], info, past[axis] > 0 ? -m_maxAppliedImpulse : 0,
                                    past[axis] > 0 ? 0 : m_maxAppliedImpulse, true, 1, false, 0, 0, 1);
            row.m_orgConstraint = this;
            row.m_orgDofIndex = axis;
        }
    }
    void debugDraw(btIDebugDraw*) override {}

private:
    int IslandOf(int link) const {
        const btMultiBodyLinkCollider* c =
            link < 0 ? m_bodyA->getBaseCollider() : m_bodyA->getLink(link).m_collider;
        return c ? c->getIslandTag() : -1;
    }
    JointRange range;
    btScalar stiffness;
};

struct MultiBodyPile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btMultiBodyConstraintSolver solver;
    btMultiBodyDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> jar;
    std::vector<std::unique_ptr<btMultiBody>> dolls;
    std::vector<std::unique_ptr<btMultiBodyLinkCollider>> colliders;
    std::vector<std::unique_ptr<SwingTwistLimit>> limits;
    std::vector<JointRange> ranges;          // every doll's links in turn
    std::vector<btTransform> poses;          // what a renderer would read after each step
    std::vector<btVector3> omega, velocity;  // scratch for the drag
    // With the raw side's rest test: per doll, each part's smoothed speed² of its fastest surface point
    // (m²/s²) and its reach (m), and whether the doll was asleep before this step.
    struct Rest {
        std::vector<float> motion, reach;
        bool wasAsleep = false;
    };
    std::vector<Rest> rest;
    const bool restTest;

    // Bullet scales an articulated row's overshoot by the world's ERP as well.
    const btScalar limitStiffness = kLimitErp / world.getSolverInfo().m_erp;

    explicit MultiBodyPile(bool restTest) : restTest(restTest) { AddJar(world, shapes, jar); }
    MultiBodyPile(const MultiBodyPile&) = delete;
    MultiBodyPile& operator=(const MultiBodyPile&) = delete;
    ~MultiBodyPile() {
        for (auto& l : limits) world.removeMultiBodyConstraint(l.get());
        for (auto& c : colliders) world.removeCollisionObject(c.get());
        for (auto& d : dolls) world.removeMultiBody(d.get());
        for (auto& b : jar) world.removeRigidBody(b.get());
    }

    void Drop(int d) {
        static const std::vector<glm::mat4> restPose = Doll().RestPose();
        const std::vector<engine::RagdollPart>& parts = Doll().parts;
        const glm::mat4 root = glm::translate(glm::mat4(1.0f), DollStart(d));
        const int links = int(parts.size()) - 1;

        // Every part's link frame in the world, its shape and inertia in that frame.
        std::vector<btTransform> frames;
        std::vector<btCollisionShape*> partShapes;
        std::vector<btVector3> inertia;
        for (size_t i = 0; i < parts.size(); ++i) {
            const engine::RagdollPart& p = parts[i];
            // The jar doll has one collider a part, not turned.
            const engine::RagdollCollider& c = p.colliders.front();
            const btMatrix3x3 basis = p.parent < 0 ? btMatrix3x3::getIdentity() : JointBasis(p.joint);
            frames.push_back(ToBt(root * restPose[i] * glm::translate(glm::mat4(1.0f), c.center)) *
                             btTransform(basis));
            btScalar smallest;
            shapes.push_back(PartShape(TurnedCollider(c, basis), smallest));
            partShapes.push_back(shapes.back().get());
            btVector3 local;
            partShapes.back()->calculateLocalInertia(p.mass, local);
            inertia.push_back(local);
        }

        auto body = std::make_unique<btMultiBody>(links, parts[0].mass, inertia[0], false, true);
        btMultiBody& doll = *body;
        doll.setBaseWorldTransform(frames[0]);
        doll.setLinearDamping(0);  // drag is applied in BeforeStep, as the raw side's
        doll.setAngularDamping(0);
        doll.setHasSelfCollision(true);
        doll.setMaxCoordinateVelocity(kMaxJointSpeed);
        if (restTest) doll.setSleepThreshold(BT_LARGE_FLOAT);  // the rest test decides, see BeforeStep
        for (int link = 0; link < links; ++link) {
            const size_t i = size_t(link) + 1;
            const engine::RagdollPart& p = parts[i];
            const engine::RagdollJoint& j = p.joint;
            const btTransform& parent = frames[size_t(p.parent)];
            const glm::vec4 pivotInWorld = root * restPose[i] * glm::vec4(j.anchor, 1.0f);
            const btVector3 pivot(pivotInWorld.x, pivotInWorld.y, pivotInWorld.z);
            const btQuaternion rest = parent.getRotation().inverse() * frames[i].getRotation();
            doll.setupSpherical(link, p.mass, inertia[i], p.parent - 1, rest.inverse(),
                                parent.inverse() * pivot, -(frames[i].inverse() * pivot), true);
            const btScalar s1 = std::min(j.swing1.limit, 85.0f), s2 = j.swing2.limit;
            const float twistMiddle = -0.5f * (j.lowTwist.limit + j.highTwist.limit);
            const float twistHalf = 0.5f * (j.highTwist.limit - j.lowTwist.limit);
            ranges.push_back(
                {btVector3(0, 0, twistMiddle) * kDegToRad, btVector3(s1, s2, twistHalf) * kDegToRad});
        }
        doll.finalizeMultiDof();
        world.addMultiBody(&doll);

        for (int link = -1; link < links; ++link) {
            auto collider = std::make_unique<btMultiBodyLinkCollider>(&doll, link);
            collider->setCollisionShape(partShapes[size_t(link + 1)]);
            collider->setFriction(0.6f);
            if (link < 0)
                doll.setBaseCollider(collider.get());
            else
                doll.getLink(link).m_collider = collider.get();
            colliders.push_back(std::move(collider));
        }
        btAlignedObjectArray<btQuaternion> worldToLocal;
        btAlignedObjectArray<btVector3> localOrigin;
        doll.updateCollisionObjectWorldTransforms(worldToLocal, localOrigin);
        for (size_t k = colliders.size() - parts.size(); k < colliders.size(); ++k)
            world.addCollisionObject(colliders[k].get(), btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);

        for (int link = 0; link < links; ++link) {
            const size_t k = ranges.size() - size_t(links) + size_t(link);
            auto limit = std::make_unique<SwingTwistLimit>(&doll, link, ranges[k], limitStiffness);
            world.addMultiBodyConstraint(limit.get());
            limits.push_back(std::move(limit));
        }
        Rest& r = rest.emplace_back();
        for (btCollisionShape* shape : partShapes) {
            btVector3 lo, hi;
            shape->getAabb(btTransform::getIdentity(), lo, hi);
            r.motion.push_back(0.16f);
            r.reach.push_back(0.5f * (hi - lo).length());
        }
        dolls.push_back(std::move(body));
        poses.resize(colliders.size());
        omega.resize(parts.size());
        velocity.resize(parts.size());
    }

    static bool Asleep(const btMultiBody& doll) {
        return doll.getBaseCollider()->getActivationState() == ISLAND_SLEEPING;
    }

    // The raw side's drag: each part slowed at its own drag rate, as a force for this step. With the
    // rest test, a doll may fall asleep (after Bullet's 2 s) only while every part is below the raw
    // side's rest speed (0.4 m/s smoothed, 1.2 m/s in one step).
    void BeforeStep() {
        const std::vector<engine::RagdollPart>& parts = Doll().parts;
        for (size_t d = 0; d < dolls.size(); ++d) {
            btMultiBody& doll = *dolls[d];
            Rest& r = rest[d];
            if (Asleep(doll)) {
                std::fill(r.motion.begin(), r.motion.end(), 0.16f);
                r.wasAsleep = true;
                continue;
            }
            doll.compTreeLinkVelocities(omega.data(), velocity.data());  // each in its own frame
            bool resting = !r.wasAsleep;                                 // woken: the 2 s start again
            r.wasAsleep = false;
            for (int link = -1; link < doll.getNumLinks(); ++link) {
                const size_t i = size_t(link + 1);
                const float now = float(velocity[i].length2() + omega[i].length2() * r.reach[i] * r.reach[i]);
                r.motion[i] = 0.9f * r.motion[i] + 0.1f * now;
                resting = resting && r.motion[i] <= 0.16f && now <= 1.44f;
                const btMultiBodyLinkCollider& collider =
                    link < 0 ? *doll.getBaseCollider() : *doll.getLink(link).m_collider;
                const btMatrix3x3& toWorld = collider.getWorldTransform().getBasis();
                const btScalar mass = link < 0 ? doll.getBaseMass() : doll.getLinkMass(link);
                const btVector3& inertia = link < 0 ? doll.getBaseInertia() : doll.getLinkInertia(link);
                const btVector3 force = toWorld * (-parts[i].drag * mass * velocity[i]);
                const btVector3 torque = toWorld * (-parts[i].angularDrag * inertia * omega[i]);
                if (link < 0) {
                    doll.addBaseForce(force);
                    doll.addBaseTorque(torque);
                } else {
                    doll.addLinkForce(link, force);
                    doll.addLinkTorque(link, torque);
                }
            }
            if (restTest) doll.setCanSleep(resting);  // not resting: Bullet's sleep timer starts again
        }
    }

    void Step() {
        BeforeStep();
        world.stepSimulation(kStep, 0, kStep);
        for (size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i]->isActive()) poses[i] = colliders[i]->getWorldTransform();
    }

    // Worst distance between where a joint sits on its parent part and on its child part, metres.
    float Gap() const {
        float worst = 0.0f;
        for (const auto& body : dolls) {
            const btMultiBody& doll = *body;
            for (int link = 0; link < doll.getNumLinks(); ++link) {
                const btMultibodyLink& l = doll.getLink(link);
                const btCollisionObject& parent =
                    l.m_parent < 0 ? *doll.getBaseCollider() : *doll.getLink(l.m_parent).m_collider;
                const btVector3 onParent = parent.getWorldTransform() * l.m_eVector;
                const btVector3 onChild = l.m_collider->getWorldTransform() * -l.m_dVector;
                worst = std::max(worst, float((onParent - onChild).length()));
            }
        }
        return worst;
    }
    // Worst angle past a joint's limit, degrees.
    float LimitExcess() const {
        float worst = 0.0f;
        size_t k = 0;
        for (const auto& body : dolls)
            for (int link = 0; link < body->getNumLinks(); ++link, ++k) {
                const btVector3 past = ranges[k].Past(body->getJointPosMultiDof(link)).absolute();
                worst = std::max(worst, float(past[past.maxAxis()]) / kDegToRad);
            }
        return worst;
    }
    int Awake() const {
        int n = 0;
        for (const auto& c : colliders) n += c->isActive();
        return n;
    }
    // Parts outside the jar's inside (a margin of 0.1 m), and bodies with a state that is not finite.
    int Outside() const {
        int n = 0;
        for (const auto& c : colliders) {
            const btVector3& at = c->getWorldTransform().getOrigin();
            n += std::fabs(at.x()) > kJarHalf + 0.1f || std::fabs(at.z()) > kJarHalf + 0.1f ||
                 at.y() < -0.1f || at.y() > kWallHeight;
        }
        return n;
    }
    int NotFinite() const {
        int n = 0;
        for (const auto& body : dolls) {
            bool finite = std::isfinite(body->getBasePos().length2());
            for (int dof = 0; dof < 6 + body->getNumDofs(); ++dof)
                finite = finite && std::isfinite(body->getVelocityVector()[dof]);
            n += !finite;
        }
        return n;
    }
};

// Worst angle a raw-side joint went past its limit, degrees, by the joint's own angle reading.
float RawLimitExcess(const RawPile& raw) {
    float worst = 0.0f;
    for (const auto& j : raw.joints) {
        j->calculateTransforms();
        btVector3 low, high;
        j->getAngularLowerLimit(low);
        j->getAngularUpperLimit(high);
        for (int axis = 0; axis < 3; ++axis)
            worst = std::max({worst, float(low[axis] - j->getAngle(axis)) / kDegToRad,
                              float(j->getAngle(axis) - high[axis]) / kDegToRad});
    }
    return worst;
}

struct Row {
    double ms = 0, rawMs = 0;
    float gap = 0, rawGap = 0, limit = 0, rawLimit = 0;
    int outside = 0, notFinite = 0;
};

void BM_MultiBodyPile(benchmark::State& state) {
    const int dolls = int(state.range(0));
    const bool restTest = state.range(1) != 0;
    MultiBodyPile ours(restTest);
    RawPile raw;
    Row piling, settling, resting;
    const int lastDrop = LastDropStep(dolls);
    int step = 0, dropped = 0, asleepAt = -1, rawAsleepAt = -1;
    auto note = [&](Row& row) {
        ++step;
        row.gap = std::max(row.gap, ours.Gap());
        row.rawGap = std::max(row.rawGap, raw.Gap());
        row.limit = std::max(row.limit, ours.LimitExcess());
        row.rawLimit = std::max(row.rawLimit, RawLimitExcess(raw));
        row.notFinite = std::max(row.notFinite, ours.NotFinite());
        row.outside = std::max(row.outside, ours.Outside());
        if (step <= lastDrop) return;
        if (asleepAt < 0 && ours.Awake() == 0) asleepAt = step - lastDrop;
        if (rawAsleepAt < 0 && raw.Awake() == 0) rawAsleepAt = step - lastDrop;
    };
    // Both step in turn, timed apart, as in the main pile benchmark.
    std::vector<double> oursMs, rawMs;
    auto timedStep = [&](Row& row) {
        auto start = Clock::now();
        ours.Step();
        const double took = Ms(start);
        oursMs.push_back(took);
        start = Clock::now();
        raw.Step();
        rawMs.push_back(Ms(start));
        note(row);
        return took;
    };
    auto close = [&](Row& row) {
        row.ms = Median(oursMs);
        row.rawMs = Median(rawMs);
        oursMs.clear();
        rawMs.clear();
    };

    for (int i = 0; i < std::max(kPileSteps, lastDrop + 100); ++i) {
        for (; dropped < dolls && dropped / kWave * kWaveSteps == step; ++dropped) {
            ours.Drop(dropped);
            raw.Drop(dropped);
        }
        timedStep(piling);
    }
    close(piling);
    settling = piling;  // its watched figures include the drop, as the main pile benchmark's do
    for (auto _ : state) state.SetIterationTime(timedStep(settling) / 1000.0);
    close(settling);

    while (step < lastDrop + kRestSteps && (ours.Awake() > 0 || raw.Awake() > 0)) {
        if (ours.Awake() > 0) ours.Step();
        if (raw.Awake() > 0) raw.Step();
        note(resting);
    }
    for (int i = 0; i < kMeasuredSteps; ++i) timedStep(resting);
    close(resting);

    const char* variant = restTest ? "multibody_rest" : "multibody";
    const std::pair<const char*, Row*> phases[] = {
        {"piling", &piling}, {"settling", &settling}, {"resting", &resting}};
    for (const auto& [phase, row] : phases) {
        char line[400];
        std::snprintf(
            line, sizeof line,
            "physics: N=%d variant=%s engine_ms=%.3f raw_ms=%.3f ratio=%.3f gap_m=%.6f asleep_at=%d "
            "pile=%s raw_gap_m=%.4f raw_asleep_at=%d limit_deg=%.2f raw_limit_deg=%.2f out=%d nan=%d",
            dolls, variant, row->ms, row->rawMs, row->rawMs > 0 ? row->ms / row->rawMs : 0.0, row->gap,
            asleepAt, phase, row->rawGap, rawAsleepAt, row->limit, row->rawLimit, row->outside,
            row->notFinite);
        MoreLines().push_back(line);
    }
    state.counters["engine_ms"] = settling.ms;
    state.counters["raw_ms"] = settling.rawMs;
    state.counters["ratio"] = settling.rawMs > 0 ? settling.ms / settling.rawMs : 0.0;
    state.counters["rest_engine_ms"] = resting.ms;
    state.counters["rest_raw_ms"] = resting.rawMs;
    state.counters["awake"] = ours.Awake();
    state.counters["raw_awake"] = raw.Awake();
}

BENCHMARK(BM_MultiBodyPile)
    ->ArgNames({"dolls", "rest_test"})
    ->ArgsProduct({{10, 30, 60, 100}, {0, 1}})
    ->Iterations(kMeasuredSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
