/*
 * Turns the joint records and collider holders under a character into one ragdoll description. It
 * first finds the body the trunk hangs from, then adds records outward from it, so a part's parent
 * index always points to an earlier part. A second pass fills in each part's pose, colliders and
 * joint and measures its volume; masses come last because sharing them needs every volume. The
 * description's parts, the bones and the bone numbers share one index throughout.
 */
#include "ragdoll/CharacterRagdoll.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/geometric.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "ragdoll/ColliderSizing.h"
#include "ragdoll/RagdollBoneColliders.h"
#include "ragdoll/RagdollBoneControl.h"

namespace dolljar {

namespace {

constexpr float kMinimumMass = 1e-4f;  // the engine's floor for a body's mass
constexpr float kLimitBounciness = 0.1f;

// Both rotations are in world space; the result is what the frame's child would hold as its local
// rotation.
glm::quat LocalRotationIn(const engine::Transform& frame, const glm::quat& world) {
    return glm::normalize(glm::inverse(frame.Rotation()) * world);
}

// The holder's colliders in the bone's frame.
void AddColliders(const RagdollBoneColliders& holder, std::vector<engine::RagdollCollider>& out) {
    const engine::Transform& h = holder.transform();
    for (const auto& handle : holder.colliders) {
        const engine::Collider* collider = handle.Get();
        if (!collider) continue;
        engine::RagdollCollider c;
        c.rotation = glm::normalize(h.LocalRotation());
        // The collider's centre is given in the holder's space, so it is scaled, turned and
        // shifted by the holder's local transform to land in the bone's frame.
        c.center = h.LocalPosition() + h.LocalRotation() * (h.LocalScale() * collider->Center());
        if (auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(collider)) {
            c.kind = engine::RagdollCollider::Kind::Capsule;
            c.radius = std::fabs(capsule->Radius());
            c.height = std::fabs(capsule->Height());
            c.direction = capsule->Direction();
        } else if (auto* sphere = dynamic_cast<const engine::SphereCollider*>(collider)) {
            c.kind = engine::RagdollCollider::Kind::Sphere;
            c.radius = std::fabs(sphere->Radius());
        } else if (auto* box = dynamic_cast<const engine::BoxCollider*>(collider)) {
            c.kind = engine::RagdollCollider::Kind::Box;
            c.boxSize = glm::abs(box->Size());
        } else {
            // Other collider kinds have no counterpart here and are left out of the description.
            continue;
        }
        out.push_back(c);
    }
}

// Volume of every collider on the part's object and below it, stopping at other parts; each collider
// counts once.
float PartVolume(const engine::SceneObject& object, const std::map<const engine::SceneObject*, size_t>& parts,
                 bool top = true) {
    // A child that is a part itself counts its own volume, so the walk ends there. The starting
    // object is in the map too, which is why `top` lets it through.
    if (!top && parts.count(&object)) return 0.0f;
    float volume = 0.0f;
    std::vector<engine::Collider*> colliders;
    object.GetComponents(colliders);
    // The x scale stands for all three axes, so volumes are exact only under uniform scale.
    const float s = object.transform().LossyScale().x;
    for (const engine::Collider* c : colliders) {
        if (auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(c))
            volume += CapsuleVolume(capsule->Radius(), capsule->Height(), s);
        else if (auto* sphere = dynamic_cast<const engine::SphereCollider*>(c))
            volume += SphereVolume(sphere->Radius(), s);
        else if (auto* box = dynamic_cast<const engine::BoxCollider*>(c))
            volume += BoxVolume(box->Size(), s);
    }
    // Inactive children are skipped together with everything below them.
    for (const auto& child : object.Children())
        if (child->ActiveInHierarchy()) volume += PartVolume(*child, parts, false);
    return volume;
}

}  // namespace

// Reads only the record's axes, limits and spring values, so it can be called for a single record
// without describing the whole character.
engine::RagdollJoint JointOf(const RagdollBoneControl& record) {
    engine::RagdollJoint j;
    j.axis = glm::length(record.axis) > 1e-6f ? record.axis : glm::vec3(1, 0, 0);
    glm::vec3 swing = -record.swingAxis;
    // The length test must come first: normalising a zero vector for the cross product would give
    // NaN. The cross product then catches a swing axis parallel to the twist axis, which would
    // define no second direction.
    if (glm::length(swing) < 1e-6f ||
        glm::length(glm::cross(glm::normalize(j.axis), glm::normalize(swing))) < 1e-3f) {
        const glm::vec3 x = glm::normalize(j.axis);
        // Takes world up, or right when the axis is nearly vertical, and removes the part along
        // the axis, leaving a perpendicular that is never close to zero. An axis of (1, 0, 0)
        // gives (0, 1, 0).
        swing = std::fabs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(1, 0, 0) - x * x.x;
    }
    j.swingAxis = swing;
    // Sorting the two ends keeps low at or below high even when the record holds them swapped.
    const float low = std::clamp(std::min(record.LimitMin.x, record.LimitMax.x), -180.0f, 180.0f);
    const float high = std::clamp(std::max(record.LimitMin.x, record.LimitMax.x), -180.0f, 180.0f);
    j.lowTwist = {low, kLimitBounciness, 0.0f};
    j.highTwist = {high, kLimitBounciness, 0.0f};
    // A swing limit is symmetric, so only half the range's width is kept: -20 to 60 degrees
    // becomes 40 either way. The lost middle has to be in the rest rotation, as JointRestRotation
    // puts it. A range with max below min is clamped to 0, which locks it.
    j.swing1 = {std::clamp((record.LimitMax.y - record.LimitMin.y) * 0.5f, 0.0f, 177.0f), kLimitBounciness,
                0.0f};
    j.swing2 = {std::clamp((record.LimitMax.z - record.LimitMin.z) * 0.5f, 0.0f, 177.0f), kLimitBounciness,
                0.0f};
    // A locked range needs no spring to soften it.
    const engine::JointLimitSpring spring{std::max(0.0f, record.ChJSpring), std::max(0.0f, record.ChJDamper)};
    if (j.lowTwist.limit != 0.0f) j.twistSpring = spring;
    if (j.swing1.limit != 0.0f || j.swing2.limit != 0.0f) j.swingSpring = spring;
    return j;
}

CharacterRagdoll DescribeCharacterRagdoll(engine::SceneObject& root, float totalMass, float drag,
                                          float angularDrag) {
    CharacterRagdoll out;
    std::vector<RagdollBoneControl*> records;
    root.GetComponentsInChildren(records);

    // The trunk's root bones: bodies records hang from that are no records themselves.
    std::map<const engine::SceneObject*, size_t> partOf;
    // Records the index before pushing, so partOf, bones and parts stay in step; later steps find
    // a parent by that index.
    auto addPart = [&](engine::SceneObject& bone, int parent) {
        partOf[&bone] = out.bones.size();
        out.bones.push_back(&bone);
        engine::RagdollPart part;
        part.name = bone.Name();
        part.parent = parent;
        out.description.parts.push_back(part);
    };
    for (RagdollBoneControl* r : records) {
        engine::SceneObject* to = r->ChJbodyToConnect.Get();
        // The check for an empty list lets in one root only; other bodies without a record are not
        // added.
        if (to && !to->GetComponent<RagdollBoneControl>() && !partOf.count(to) && out.bones.empty())
            addPart(*to, -1);
    }
    // Without a root no record can be attached, so the caller gets an empty description.
    if (out.bones.empty()) return out;
    // Then every record after the part it hangs from.
    std::vector<const RagdollBoneControl*> partRecords(1, nullptr);
    // Records may come in any order, so passes repeat until one adds nothing. If Head is listed
    // before the Neck it hangs from, the first pass adds Neck and the second Head. A record whose
    // chain never reaches the root is left out. Entry 0 of partRecords stays null for the root,
    // which has no record.
    for (bool added = true; added;) {
        added = false;
        for (RagdollBoneControl* r : records) {
            engine::SceneObject* to = r->ChJbodyToConnect.Get();
            if (partOf.count(&r->sceneObject()) || !to || !partOf.count(to)) continue;
            addPart(r->sceneObject(), static_cast<int>(partOf[to]));
            partRecords.push_back(r);
            added = true;
        }
    }

    std::vector<float> volumes;
    for (size_t i = 0; i < out.bones.size(); ++i) {
        engine::SceneObject& bone = *out.bones[i];
        engine::RagdollPart& part = out.description.parts[i];
        const RagdollBoneControl* record = partRecords[i];
        const engine::Transform& parentFrame =
            part.parent < 0 ? root.transform() : out.bones[size_t(part.parent)]->transform();
        // The recorded pose is usable only if it was taken relative to the same parent; otherwise
        // the bone's present world pose is converted into the parent's frame. The root part always
        // takes that second way, with the character's root as its frame.
        if (record && record->Parent.Get() == &parentFrame.sceneObject()) {
            part.localPosition = record->LocalPosition;
            part.localRotation = engine::Transform::EulerToQuat(record->ChJLocalRotation);
        } else {
            part.localPosition = parentFrame.InverseTransformPoint(bone.transform().Position());
            part.localRotation = LocalRotationIn(parentFrame, bone.transform().Rotation());
        }
        // Only direct children are looked at for holders. All their colliders are gathered, while
        // the first non-negative ID settles the bone number.
        int number = -1;
        for (const auto& child : bone.Children())
            if (auto* holder = child->GetComponent<RagdollBoneColliders>()) {
                AddColliders(*holder, part.colliders);
                if (number < 0) number = holder->ID;
            }
        out.boneNumbers.push_back(number);
        // Needs the finished partOf map: a part missing from it would have its volume added to its
        // parent's.
        volumes.push_back(PartVolume(bone, partOf));
        part.drag = std::max(0.0f, drag);
        part.angularDrag = std::max(0.0f, angularDrag);
        if (record) part.joint = JointOf(*record);
    }
    // The floor is applied after sharing, so parts without colliders still get a valid mass and
    // the sum can end slightly above totalMass.
    const std::vector<float> masses = ShareMass(totalMass, volumes);
    for (size_t i = 0; i < masses.size(); ++i)
        out.description.parts[i].mass = std::max(masses[i], kMinimumMass);
    return out;
}

}  // namespace dolljar
