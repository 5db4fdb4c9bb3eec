/*
 * Checks a ragdoll held as data and turns it into scene objects with bodies, colliders and joints.
 * Validation comes before any building, and a bad description is logged and yields an empty
 * result. Everything relies on parents being listed before their children: one forward pass can
 * then compute poses, nest objects and connect joints, because whatever a part refers to by index
 * has already been made. The result lists run in step with the parts, so one index reaches a
 * part's object, body, joint and colliders.
 */
#include "engine/physics/RagdollDescription.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

// Returns the first problem found, or an empty string when the collider can be built. Only the
// sizes its kind uses are checked, so a sphere may carry a meaningless height.
std::string ColliderProblem(const RagdollCollider& c) {
    if (!Finite(c.center)) return "center is not a finite point";
    // Written as a negated "less than" so that a NaN length fails too. A length of 1.0005 passes
    // and 1.01 does not.
    if (!(std::abs(glm::length(c.rotation) - 1.0f) < 1e-3f)) return "rotation is not a unit quaternion";
    switch (c.kind) {
        case RagdollCollider::Kind::Box:
            if (!Positive(c.boxSize.x) || !Positive(c.boxSize.y) || !Positive(c.boxSize.z))
                return "box size must be above 0 on every axis";
            break;
        case RagdollCollider::Kind::Sphere:
            if (!Positive(c.radius)) return "radius must be above 0";
            break;
        case RagdollCollider::Kind::Capsule:
            if (!Positive(c.radius)) return "radius must be above 0";
            if (!Positive(c.height)) return "height must be above 0";
            if (c.direction < 0 || c.direction > 2) return "direction must be 0 (x), 1 (y) or 2 (z)";
            break;
    }
    return {};
}

std::string JointProblem(const RagdollJoint& j) {
    if (!Finite(j.anchor)) return "anchor is not a finite point";
    if (!Finite(j.axis) || glm::length(j.axis) < 1e-6f) return "axis must be a direction";
    if (!Finite(j.swingAxis) || glm::length(j.swingAxis) < 1e-6f) return "swing axis must be a direction";
    // The cross product of two unit vectors has the sine of the angle between them as its length,
    // so this rejects axes within about 0.06 degrees of parallel, pointing the same way or
    // opposite ways. The zero-length checks above must come first, since normalizing a zero vector
    // gives no direction.
    if (glm::length(glm::cross(glm::normalize(j.axis), glm::normalize(j.swingAxis))) < 1e-3f)
        return "swing axis is parallel to the axis";
    // The range is stated as what must hold and then negated, so NaN limits are refused. The
    // defaults, -20 and 70, pass; 30 and 10 fail because low exceeds high.
    const float lo = j.lowTwist.limit, hi = j.highTwist.limit;
    if (!(lo >= -180.0f && hi <= 180.0f && lo <= hi))
        return "twist limits must satisfy -180 <= low <= high <= 180";
    for (const JointLimit* s : {&j.swing1, &j.swing2})
        if (!(s->limit >= 0.0f && s->limit <= 177.0f)) return "swing limits must lie in 0-177";
    for (const JointLimit* l : {&j.lowTwist, &j.highTwist, &j.swing1, &j.swing2})
        if (!(l->bounciness >= 0.0f && l->bounciness <= 1.0f)) return "limit bounciness must lie in 0-1";
    for (const JointLimitSpring* s : {&j.twistSpring, &j.swingSpring})
        if (!(s->spring >= 0.0f && s->damper >= 0.0f && std::isfinite(s->spring) && std::isfinite(s->damper)))
            return "limit springs must be 0 or above";
    return {};
}

// Rotation applies first and translation second, so localPosition is measured along the parent's
// axes and is not turned by the part's own rotation.
glm::mat4 LocalMatrix(const RagdollPart& part) {
    return glm::translate(glm::mat4(1.0f), part.localPosition) * glm::mat4_cast(part.localRotation);
}

// Adds one collider and returns it, on the part itself or on a child made for it. A unit
// quaternion with w near 1 or near -1 means no turn, since q and -q are the same rotation, so both
// signs stay on the part.
Collider& AddCollider(SceneObject& part, const RagdollCollider& c, int layer) {
    // A turned collider needs a frame of its own: colliders only offset within their object.
    const bool turned = std::abs(std::abs(c.rotation.w) - 1.0f) > 1e-6f;
    SceneObject* holder = &part;
    if (turned) {
        holder = &part.world().CreateObject(part.Name() + "Collider", &part.transform());
        // The child is an object of its own, so it has to be given the part's layer explicitly.
        holder->SetLayer(layer);
        holder->transform().SetLocalPositionAndRotation(c.center, c.rotation);
    }
    // A child holder already stands at the collider's center, so adding the offset again would
    // move it twice. With a center of (0, 0.1, 0), a turned collider gets that as its holder's
    // position and zero as its own center.
    const glm::vec3 center = turned ? glm::vec3(0.0f) : c.center;
    switch (c.kind) {
        case RagdollCollider::Kind::Box: {
            auto& box = holder->AddComponent<BoxCollider>();
            box.SetSize(c.boxSize);
            box.SetCenter(center);
            return box;
        }
        case RagdollCollider::Kind::Sphere: {
            auto& sphere = holder->AddComponent<SphereCollider>();
            sphere.SetRadius(c.radius);
            sphere.SetCenter(center);
            return sphere;
        }
        // Leaves the switch so that the capsule is built below as the fall-through result, which
        // gives every path a return value.
        case RagdollCollider::Kind::Capsule:
            break;
    }
    auto& capsule = holder->AddComponent<CapsuleCollider>();
    capsule.SetRadius(c.radius);
    capsule.SetHeight(c.height);
    capsule.SetDirection(c.direction);
    capsule.SetCenter(center);
    return capsule;
}

// Shared gate of the building functions: it logs the reason itself, so callers just return
// something empty.
bool Usable(const RagdollDescription& ragdoll) {
    const std::string problem = ragdoll.Validate();
    if (problem.empty()) return true;
    LogError() << "ragdoll not built: " << problem;
    return false;
}

}  // namespace

// Walks the parts in order and stops at the first problem. Checks on a part may rely on those
// before it having passed.
std::string RagdollDescription::Validate() const {
    if (parts.empty()) return "a ragdoll needs at least one part";
    for (size_t i = 0; i < parts.size(); ++i) {
        const RagdollPart& p = parts[i];
        std::ostringstream where;
        where << "part " << i << " '" << p.name << "': ";
        auto fail = [&where](const std::string& what) { return where.str() + what; };
        if (p.name.empty()) return fail("name is empty");
        // Compares against earlier parts only, which still finds every duplicate pair, reported at
        // its later member.
        for (size_t k = 0; k < i; ++k)
            if (parts[k].name == p.name) return fail("name is used by part " + std::to_string(k) + " too");
        if (i == 0 && p.parent != -1) return fail("the first part is the root and has no parent");
        // Part 3 may hang from part 0, 1 or 2, but not from itself or part 4. This rules out
        // cycles and makes the parent lookups in the building functions valid. The sign is tested
        // before the cast, which would turn -1 into a huge index.
        if (i > 0 && (p.parent < 0 || size_t(p.parent) >= i)) return fail("parent must be an earlier part");
        if (!Finite(p.localPosition)) return fail("local position is not a finite point");
        if (!(std::abs(glm::length(p.localRotation) - 1.0f) < 1e-3f))
            return fail("local rotation is not a unit quaternion");
        if (!Positive(p.mass)) return fail("mass must be above 0");
        if (!(p.drag >= 0.0f) || !(p.angularDrag >= 0.0f)) return fail("drag must be 0 or above");
        for (size_t c = 0; c < p.colliders.size(); ++c)
            if (std::string problem = ColliderProblem(p.colliders[c]); !problem.empty())
                return fail("collider " + std::to_string(c) + ": " + problem);
        // The first part has no parent to be tied to, so its joint values are ignored here as they
        // are when building.
        if (i > 0)
            if (std::string problem = JointProblem(p.joint); !problem.empty())
                return fail("joint: " + problem);
    }
    return {};
}

std::vector<glm::mat4> RagdollDescription::RestPose() const {
    std::vector<glm::mat4> out;
    out.reserve(parts.size());
    for (const RagdollPart& p : parts) {
        // This method does not validate, so a parent index that is negative or not yet computed
        // makes the part count as a root instead of reading outside the list.
        const bool nested = p.parent >= 0 && size_t(p.parent) < out.size();
        // The parent's matrix goes on the left to carry the local pose into root space. Without
        // rotations, a parent at (0, 1, 0) and a child offset of (0, 0.5, 0) give (0, 1.5, 0).
        out.push_back(nested ? out[size_t(p.parent)] * LocalMatrix(p) : LocalMatrix(p));
    }
    return out;
}

std::vector<SceneObject*> CreateRagdollObjects(const RagdollDescription& ragdoll, SceneObject& root) {
    std::vector<SceneObject*> objects;
    if (!Usable(ragdoll)) return objects;
    for (const RagdollPart& p : ragdoll.parts) {
        // Validation has ensured that a parent comes earlier, so its object is already in the
        // list.
        Transform& parent = p.parent < 0 ? root.transform() : objects[size_t(p.parent)]->transform();
        SceneObject& o = root.world().CreateObject(p.name, &parent);
        o.transform().SetLocalPositionAndRotation(p.localPosition, p.localRotation);
        objects.push_back(&o);
    }
    return objects;
}

RagdollParts InstantiateRagdoll(const RagdollDescription& ragdoll, SceneObject& root,
                                const RagdollBodySettings& settings) {
    const std::vector<SceneObject*> objects = CreateRagdollObjects(ragdoll, root);
    // A valid description has at least one part, so an empty list can only mean it was refused,
    // and the reason has been logged.
    if (objects.empty()) return {};
    return InstantiateRagdoll(ragdoll, objects, settings);
}

RagdollParts InstantiateRagdoll(const RagdollDescription& ragdoll, const std::vector<SceneObject*>& objects,
                                const RagdollBodySettings& settings) {
    RagdollParts out;
    // Checked here as well because callers can enter with their own objects. This and the count
    // check run before the first component is added, so a refusal leaves those objects unchanged.
    if (!Usable(ragdoll)) return out;
    if (objects.size() != ragdoll.parts.size()) {
        LogError() << "ragdoll not built: " << ragdoll.parts.size() << " parts but " << objects.size()
                   << " objects to put them on";
        return out;
    }
    for (size_t i = 0; i < ragdoll.parts.size(); ++i) {
        const RagdollPart& p = ragdoll.parts[i];
        SceneObject& o = *objects[i];
        o.SetLayer(settings.layer);
        auto& body = o.AddComponent<Rigidbody>();
        body.SetMass(p.mass);
        body.SetDrag(p.drag);
        body.SetAngularDrag(p.angularDrag);
        body.SetInterpolation(settings.interpolation);
        body.SetCollisionDetectionMode(settings.collisionDetection);
        std::vector<Collider*> colliders;
        for (const RagdollCollider& c : p.colliders) {
            Collider& collider = AddCollider(o, c, settings.layer);
            if (settings.material) collider.SetMaterial(settings.material);
            colliders.push_back(&collider);
        }
        CharacterJoint* joint = nullptr;
        // The root part keeps a null joint, which is still pushed below so that the joint list
        // stays aligned with the others.
        if (p.parent >= 0) {
            joint = &o.AddComponent<CharacterJoint>();
            const RagdollJoint& j = p.joint;
            joint->SetAnchor(j.anchor);
            joint->SetAxis(j.axis);
            joint->SetSwingAxis(j.swingAxis);
            joint->SetLowTwistLimit(j.lowTwist);
            joint->SetHighTwistLimit(j.highTwist);
            joint->SetSwing1Limit(j.swing1);
            joint->SetSwing2Limit(j.swing2);
            joint->SetTwistLimitSpring(j.twistSpring);
            joint->SetSwingLimitSpring(j.swingSpring);
            // The parent's body was stored on an earlier pass, since its index is below i.
            joint->SetConnectedBody(out.bodies[size_t(p.parent)]);  // last: takes the pose now as rest
        }
        out.objects.push_back(&o);
        out.bodies.push_back(&body);
        out.joints.push_back(joint);
        out.colliders.push_back(std::move(colliders));
    }
    return out;
}

}  // namespace engine
