#include "dolls/DollBody.h"

#include "dolls/internal/DollLooks.h"
#include "engine/core/Transform.h"

namespace dolljar {
namespace {

using engine::JointLimit;
using engine::RagdollCollider;
using engine::RagdollJoint;
using engine::RagdollPart;
using glm::vec3;

// Parts are light and damped, so a pile settles instead of jittering and a held doll swings softly.
constexpr float kPartDrag = 0.2f;
constexpr float kPartAngularDrag = 1.2f;

// Limits in degrees: elbows and knees bend one way, hips and shoulders swing wide, the neck nods.
RagdollJoint Limits(vec3 axis, vec3 swingAxis, float lowTwist, float highTwist, float swing1, float swing2) {
    RagdollJoint j;
    j.axis = axis;
    j.swingAxis = swingAxis;
    j.lowTwist = JointLimit{lowTwist, 0.0f, 0.0f};
    j.highTwist = JointLimit{highTwist, 0.0f, 0.0f};
    j.swing1 = JointLimit{swing1, 0.0f, 0.0f};
    j.swing2 = JointLimit{swing2, 0.0f, 0.0f};
    return j;
}
const RagdollJoint kNeck = Limits({0, 1, 0}, {1, 0, 0}, -35, 35, 35, 25);
const RagdollJoint kShoulder = Limits({1, 0, 0}, {0, 0, 1}, -40, 40, 70, 60);
const RagdollJoint kElbowL = Limits({0, 1, 0}, {0, 0, 1}, 0, 120, 10, 10);
const RagdollJoint kElbowR = Limits({0, 1, 0}, {0, 0, 1}, -120, 0, 10, 10);
const RagdollJoint kHip = Limits({1, 0, 0}, {0, 0, 1}, -95, 30, 35, 20);
const RagdollJoint kKnee = Limits({1, 0, 0}, {0, 0, 1}, 0, 115, 8, 8);

RagdollCollider Box(vec3 size, vec3 center) {
    RagdollCollider c;
    c.kind = RagdollCollider::Kind::Box;
    c.boxSize = size;
    c.center = center;
    return c;
}
RagdollCollider Capsule(int direction, float radius, float height, vec3 center) {
    RagdollCollider c;
    c.kind = RagdollCollider::Kind::Capsule;
    c.direction = direction;
    c.radius = radius;
    c.height = height;
    c.center = center;
    return c;
}

// `at` is the joint position in the parent bone's space in doll units; `tiltZ` turns the bone about z
// (the arms hang in an A pose).
RagdollPart Part(const char* name, int parent, vec3 at, float tiltZ, RagdollCollider shape, float mass,
                 const RagdollJoint& joint) {
    RagdollPart p;
    p.name = name;
    p.parent = parent;
    p.localPosition = at * looks::kUnit;
    p.localRotation = engine::Transform::EulerToQuat({0.0f, 0.0f, tiltZ});
    p.colliders = {shape};
    p.mass = mass;
    p.drag = kPartDrag;
    p.angularDrag = kPartAngularDrag;
    p.joint = joint;
    return p;
}

DollBody Build() {
    const float u = looks::kUnit;
    const float arm = looks::kArmRadius, leg = looks::kLegRadius, head = looks::kHeadRadius;
    DollBody out;
    // The doll faces +z in its template (the catalogue turns it half a turn to face the camera).
    out.ragdoll.parts = {
        Part("Hips", -1, {0, 0, 0}, 0, Box({0.46f * u, 0.6f * u, 0.3f * u}, {0, 0.15f * u, 0}), 2.0f, {}),
        // A capsule no longer than its width is a ball that the loose head piece can copy.
        Part("Head", 0, {0, 0.47f, 0}, 0, Capsule(1, head, 2.0f * head, {0, head + 0.02f * u, 0}), 0.8f,
             kNeck),
        Part("UpperArm.L", 0, {-0.27f, 0.36f, 0}, looks::kArmTilt,
             Capsule(0, arm, 0.3f * u, {-0.17f * u, 0, 0}), 0.3f, kShoulder),
        Part("LowerArm.L", 2, {-0.35f, 0, 0}, 0, Capsule(0, arm, 0.3f * u, {-0.17f * u, 0, 0}), 0.25f,
             kElbowL),
        Part("UpperArm.R", 0, {0.27f, 0.36f, 0}, -looks::kArmTilt,
             Capsule(0, arm, 0.3f * u, {0.17f * u, 0, 0}), 0.3f, kShoulder),
        Part("LowerArm.R", 4, {0.35f, 0, 0}, 0, Capsule(0, arm, 0.3f * u, {0.17f * u, 0, 0}), 0.25f, kElbowR),
        Part("UpperLeg.L", 0, {-0.12f, -0.18f, 0}, 0, Capsule(1, leg, 0.36f * u, {0, -0.2f * u, 0}), 0.45f,
             kHip),
        Part("LowerLeg.L", 6, {0, -0.41f, 0}, 0, Capsule(1, leg, 0.36f * u, {0, -0.2f * u, 0}), 0.35f, kKnee),
        Part("UpperLeg.R", 0, {0.12f, -0.18f, 0}, 0, Capsule(1, leg, 0.36f * u, {0, -0.2f * u, 0}), 0.45f,
             kHip),
        Part("LowerLeg.R", 8, {0, -0.41f, 0}, 0, Capsule(1, leg, 0.36f * u, {0, -0.2f * u, 0}), 0.35f, kKnee),
    };
    out.types = {PartType::Body, PartType::Head, PartType::Arm, PartType::Arm, PartType::Arm,
                 PartType::Arm,  PartType::Leg,  PartType::Leg, PartType::Leg, PartType::Leg};
    return out;
}

}  // namespace

const DollBody& DollBody::Get() {
    static const DollBody body = Build();
    return body;
}

}  // namespace dolljar
