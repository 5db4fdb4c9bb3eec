/*
 * Redraws a character's ragdoll as line strips after each frame. OnAfterFrame gathers the capsules
 * and joints under its object, turns each into a list of world points with the helpers here, and
 * hands the list to a pooled line. Line makes the pool on demand and grows it, so a line belongs
 * to no particular bone: what it shows depends on the order of drawing in that frame. Lines left
 * over from a fuller frame are emptied at the end.
 */
#include "ragdoll/RagdollDebugView.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "ragdoll/RagdollBoneColliders.h"
#include "ragdoll/RagdollBoneControl.h"

namespace dolljar {

namespace {

constexpr glm::vec4 kTwistAxis{0.95f, 0.2f, 0.2f, 1.0f};
constexpr glm::vec4 kSwingAxis{0.2f, 0.9f, 0.3f, 1.0f};
constexpr glm::vec4 kTwistArc{1.0f, 0.85f, 0.1f, 1.0f};
constexpr glm::vec4 kSwing1Arc{0.2f, 0.85f, 0.95f, 1.0f};
constexpr glm::vec4 kSwing2Arc{0.9f, 0.3f, 0.9f, 1.0f};
constexpr glm::vec4 kBody{1.0f, 1.0f, 1.0f, 0.8f};
// Shared by arcs and capsule caps; a 180 degree cap advances 15 degrees a step.
constexpr int kArcSegments = 12;

// Points of `start` turned about `axis` from `fromDegrees` to `toDegrees`, at `pivot`.
std::vector<glm::vec3> Arc(const glm::vec3& pivot, const glm::vec3& axis, const glm::vec3& start,
                           float fromDegrees, float toDegrees) {
    std::vector<glm::vec3> points;
    // Starting and ending at the pivot closes the arc into a fan. The loop includes both ends:
    // from -20 to 70 degrees the step is 7.5, with i = 0 at -20 and i = 12 at 70.
    points.push_back(pivot);
    for (int i = 0; i <= kArcSegments; ++i) {
        const float degrees = fromDegrees + (toDegrees - fromDegrees) * float(i) / kArcSegments;
        points.push_back(pivot + glm::angleAxis(glm::radians(degrees), axis) * start);
    }
    points.push_back(pivot);
    return points;
}

// A capsule's outline in the plane of its length and the holder's next axis: two sides and two caps.
std::vector<glm::vec3> CapsuleOutline(const engine::CapsuleCollider& capsule) {
    const engine::Transform& t = capsule.transform();
    // The x scale stands for all axes, so the outline assumes a uniformly scaled holder.
    const float scale = t.LossyScale().x;
    const int d = capsule.Direction();
    const glm::vec3 along = d == 0 ? glm::vec3(1, 0, 0) : d == 1 ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    const glm::vec3 across = d == 1 ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float r = capsule.Radius() * scale;
    // Height includes both caps, so this is the distance from the centre to a cap's centre: height
    // 0.4 and radius 0.1 at scale 1 give 0.1. A height below the diameter clamps to 0 and the
    // outline becomes a circle.
    const float half = std::max(0.0f, capsule.Height() * 0.5f * scale - r);
    const glm::vec3 center = t.TransformPoint(capsule.Center());
    const glm::vec3 a = t.TransformDirection(along), c = t.TransformDirection(across);
    const glm::vec3 n = glm::normalize(glm::cross(a, c));
    std::vector<glm::vec3> points;
    // Both caps sweep the same way round n. The first ends 90 degrees past a, and the second
    // starts 90 degrees before -a, on the same side, so joining the points in order draws the long
    // sides too.
    for (int end = 0; end < 2; ++end) {
        const float sign = end == 0 ? 1.0f : -1.0f;
        const glm::vec3 cap = center + a * (half * sign);
        for (int i = 0; i <= kArcSegments; ++i) {
            const float degrees = -90.0f + 180.0f * float(i) / kArcSegments;
            points.push_back(cap + glm::angleAxis(glm::radians(degrees), n) * (a * (r * sign)));
        }
    }
    points.push_back(points.front());
    return points;
}

}  // namespace

engine::LineRenderer& RagdollDebugView::Line(size_t index) {
    if (!_holder) {
        _holder = &world().CreateObject(sceneObject().Name() + " ragdoll view");
        // Handles from an earlier holder are dropped, so the pool refills on the new one.
        _lines.clear();
    }
    while (_lines.size() <= index) {
        auto& line = _holder->AddComponent<engine::LineRenderer>();
        line.width = 0.012f;
        _lines.emplace_back(&line);
    }
    return *_lines[index];
}

void RagdollDebugView::OnAfterFrame(const engine::FrameTime&) {
    size_t used = 0;
    auto draw = [&](std::vector<glm::vec3> points, const glm::vec4& color) {
        engine::LineRenderer& line = Line(used++);
        line.color = color;
        line.SetPositions(std::move(points));
    };
    if (visible) {
        std::vector<engine::CapsuleCollider*> capsules;
        sceneObject().GetComponentsInChildren(capsules);
        for (engine::CapsuleCollider* capsule : capsules)
            if (capsule->GetComponent<RagdollBoneColliders>() && capsule->Enabled())
                draw(CapsuleOutline(*capsule), kBody);

        std::vector<RagdollBoneControl*> bones;
        sceneObject().GetComponentsInChildren(bones);
        for (RagdollBoneControl* bone : bones) {
            // A bone without a joint, or whose joint is connected to no body, has no parent frame
            // to lay arcs in.
            const engine::CharacterJoint* joint = bone->Joint();
            const engine::Rigidbody* parent = joint ? joint->ConnectedBody() : nullptr;
            if (!parent) continue;
            // The rest frame: the bone at its joint-making rotation under the body it hangs from.
            const glm::quat frame =
                &parent->sceneObject() == bone->Parent.Get()
                    ? parent->transform().Rotation() * engine::Transform::EulerToQuat(bone->ChJLocalRotation)
                    : bone->transform().Rotation();
            // The pivot follows the live bone, while the frame above normally turns with the
            // parent, so the bone visibly moves within its arcs. If the connected body is not on
            // Parent, the frame is the bone's own rotation.
            const glm::vec3 pivot = bone->transform().Position();
            glm::vec3 x = frame * joint->Axis();
            glm::vec3 y = frame * joint->SwingAxis();
            if (glm::length(x) < 1e-6f || glm::length(y) < 1e-6f) continue;
            x = glm::normalize(x);
            // Takes out the part of y along x so the axes are square: x (1, 0, 0) with y (0.6,
            // 0.8, 0) gives (0, 1, 0). z is then unit length without normalizing.
            y = glm::normalize(y - x * glm::dot(x, y));
            const glm::vec3 z = glm::cross(x, y);
            const float r = arcRadius;
            draw({pivot, pivot + x * r * 1.5f}, kTwistAxis);
            draw({pivot, pivot + y * r * 1.5f}, kSwingAxis);
            draw(Arc(pivot, x, y * r, joint->LowTwistLimit().limit, joint->HighTwistLimit().limit),
                 kTwistArc);
            // A swing limit is a half-width, mirrored about rest: 30 draws from -30 to 30. Twist
            // has separate low and high ends.
            draw(Arc(pivot, y, x * r, -joint->Swing1Limit().limit, joint->Swing1Limit().limit), kSwing1Arc);
            draw(Arc(pivot, z, x * r, -joint->Swing2Limit().limit, joint->Swing2Limit().limit), kSwing2Arc);
        }
    }
    // When visible is false nothing was used, so this blanks the whole pool while keeping it for
    // later.
    for (size_t i = used; i < _lines.size(); ++i)
        if (_lines[i]) _lines[i]->SetPositions({});
}

void RagdollDebugView::OnDestroyed() {
    // The holder is not a child of this object, so it has to be destroyed explicitly.
    if (_holder) world().Destroy(*_holder);
}

}  // namespace dolljar
