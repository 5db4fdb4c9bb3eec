/*
 * Builds a model's ragdoll offline and renders the outcome as readable text or JSON.
 * BuildRagdollReport runs the real builder for one tick in a temporary world, copies the
 * description out of the control, and collects the logged warnings followed by those
 * RagdollWarnings derives from masses and joint ranges. ReportText and ReportJson then work from
 * that report alone. All of them rely on part 0 being the root and on every later part having a
 * valid parent index, since its joint is described against that parent.
 */
#include "ragdoll/RagdollReport.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Character.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "ragdoll/BoneTable.h"
#include "ragdoll/RagdollBuilder.h"
#include "ragdoll/RagdollControl.h"

namespace dolljar {

namespace {

// A bone number packs layer and index as layer * 10 + index, so 23 is layer 2, index 3. A negative
// number gives an empty name.
std::string HumanBoneOf(int boneNumber) {
    return boneNumber < 0 ? std::string() : std::string(BoneName(boneNumber / 10, boneNumber % 10));
}

double Round(float v) {
    // Rounding in double keeps the JSON short: 0.1f becomes 0.1 rather than its longer float
    // expansion. A value such as -0.00001 rounds to -0.0, which compares equal to 0.0 and is
    // replaced by it.
    const double r = std::round(double(v) * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

nlohmann::ordered_json Vec(const glm::vec3& v) { return {Round(v.x), Round(v.y), Round(v.z)}; }

std::string Fixed(float v, int decimals = 3) {
    std::ostringstream s;
    // Values that would round to zero are printed as plain zero: with 3 decimals the threshold is
    // 0.0005, so -0.0004 gives 0.000 and not -0.000.
    s << std::fixed << std::setprecision(decimals)
      << (std::fabs(v) < 0.5f * std::pow(10.0f, -decimals) ? 0.0f : v);
    return s.str();
}

std::string Triple(const glm::vec3& v) {
    return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")";
}

const char* KindName(engine::RagdollCollider::Kind kind) {
    switch (kind) {
        case engine::RagdollCollider::Kind::Box:
            return "box";
        case engine::RagdollCollider::Kind::Sphere:
            return "sphere";
        case engine::RagdollCollider::Kind::Capsule:
            return "capsule";
    }
    // Reached by a value that none of the cases names.
    return "?";
}

std::string ColliderText(const engine::RagdollCollider& c) {
    std::string s = KindName(c.kind);
    switch (c.kind) {
        case engine::RagdollCollider::Kind::Capsule:
            // The left side is already a std::string, so the letter is appended as a character;
            // direction 1 gives y. The direction must be 0, 1 or 2.
            s += " r " + Fixed(c.radius) + " h " + Fixed(c.height) + " along " + "xyz"[c.direction];
            break;
        case engine::RagdollCollider::Kind::Sphere:
            s += " r " + Fixed(c.radius);
            break;
        case engine::RagdollCollider::Kind::Box:
            s += " size " + Triple(c.boxSize);
            break;
    }
    // The collider's rotation is left out of the text; the JSON carries it.
    return s + " at " + Triple(c.center);
}

}  // namespace

std::vector<std::string> RagdollWarnings(const CharacterRagdoll& ragdoll) {
    std::vector<std::string> warnings;
    const auto& parts = ragdoll.description.parts;
    // Part 0 has no parent, so the joints start at 1.
    for (size_t i = 1; i < parts.size(); ++i) {
        const engine::RagdollPart& child = parts[i];
        const engine::RagdollPart& parent = parts[size_t(child.parent)];
        // Taking the larger quotient catches a heavy child as well as a heavy parent: 2.5 kg under
        // 30 kg, or the reverse, is 12 and warns, while exactly 10 does not.
        const float ratio = std::max(child.mass / parent.mass, parent.mass / child.mass);
        if (ratio > kExtremeMassRatio)
            warnings.push_back("'" + child.name + "' (" + Fixed(child.mass) + " kg) hangs from '" +
                               parent.name + "' (" + Fixed(parent.mass) + " kg): mass ratio " +
                               Fixed(ratio, 1) + " : 1, the joint may stretch or jitter");
        const engine::RagdollJoint& j = child.joint;
        // A width of 0 is a locked axis and passes without a warning.
        auto tiny = [&](const char* what, float width) {
            if (width > 0.0f && width < kTinyRangeDegrees)
                warnings.push_back("'" + child.name + "' " + what + " range is only " + Fixed(width, 2) +
                                   " degrees: lock it (0) or widen it");
        };
        tiny("twist", j.highTwist.limit - j.lowTwist.limit);
        // Swing limits are half-widths, so they are doubled to compare with the full twist width:
        // a limit of 2 is a 4 degree range and warns.
        tiny("first swing", 2.0f * j.swing1.limit);
        tiny("second swing", 2.0f * j.swing2.limit);
    }
    return warnings;
}

RagdollReportResult BuildRagdollReport(const std::string& modelPath) {
    RagdollReportResult result;
    result.report.model = modelPath;
    engine::CharacterLoadResult loaded = engine::LoadCharacter(modelPath);
    // On a failed load the report still carries the model path, but no bodies.
    if (!loaded) {
        result.error = loaded.error;
        return result;
    }
    engine::World world;
    engine::PhysicsWorld::Of(world);
    engine::Animator& animator = engine::InstantiateCharacter(world, *loaded.character, "Character");
    auto& builder = animator.sceneObject().AddComponent<RagdollBuilder>();
    // Both poses are required by the builder, so they must be set before the tick that runs it.
    builder.TPose.asset =
        engine::CharacterTemplate(loaded.character, "Character T pose", engine::CharacterPose::TPose);
    builder.MusclesPose.asset = engine::CharacterTemplate(loaded.character, "Character muscles pose",
                                                          engine::CharacterPose::MusclePose);
    engine::LogCapture log;  // the builder's own warnings go into the report
    // The builder and the RagdollControl it adds must both have had their first run by the end of
    // this one tick, because the description is read straight after it.
    world.Tick(engine::World::kFixedStep);
    for (const auto& line : log.lines())
        if (line.level != engine::LogLevel::Info) result.report.warnings.push_back(line.text);
    // No control means the builder gave up; its first captured warning, if there is one, becomes
    // the reason in the error.
    const RagdollControl* control = animator.sceneObject().GetComponent<RagdollControl>();
    if (!control) {
        result.error =
            modelPath + ": the ragdoll builder made nothing" +
            (result.report.warnings.empty() ? std::string() : ": " + result.report.warnings.front());
        return result;
    }
    // Built returns a reference into this local world, so it is copied. The scene objects behind
    // its bones list end with the world, which is why the functions here read only the description
    // and the bone numbers.
    result.report.ragdoll = control->Built();
    for (std::string& w : RagdollWarnings(result.report.ragdoll))
        result.report.warnings.push_back(std::move(w));
    return result;
}

std::string ReportText(const RagdollReport& report) {
    const auto& parts = report.ragdoll.description.parts;
    float total = 0.0f;
    for (const auto& p : parts) total += p.mass;
    std::ostringstream s;
    // The joint count is one less than the bodies. The empty case is handled apart because size()
    // - 1 is unsigned and would wrap to a huge number.
    s << "Ragdoll of " << report.model << ": " << parts.size() << " bodies, "
      << (parts.empty() ? 0 : parts.size() - 1) << " joints, " << Fixed(total) << " kg\n\nBodies\n";
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& p = parts[i];
        // boneNumbers runs parallel to parts: the same index means the same bone.
        const int number = report.ragdoll.boneNumbers[i];
        // setw lasts for one value but left and right persist, so each row sets the alignment
        // again.
        s << "  " << std::left << std::setw(22) << p.name << " " << std::setw(14) << HumanBoneOf(number)
          << " bone " << std::right << std::setw(2) << number << "  " << std::setw(7) << Fixed(p.mass)
          << " kg";
        if (p.colliders.empty()) s << "  no collider";
        for (const auto& c : p.colliders) s << "  " << ColliderText(c);
        s << "\n";
    }
    s << "\nJoints (child -> parent: twist axis, swing axis, twist low..high, swing 1 and swing 2 +/-)\n";
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto& p = parts[i];
        const auto& j = p.joint;
        s << "  " << p.name << " -> " << parts[size_t(p.parent)].name << ": axis " << Triple(j.axis)
          << " swing " << Triple(j.swingAxis) << " twist " << Fixed(j.lowTwist.limit, 1) << ".."
          << Fixed(j.highTwist.limit, 1) << " swing " << Fixed(j.swing1.limit, 1) << " / "
          << Fixed(j.swing2.limit, 1);
        // Twist and swing springs are merged into the larger of the two here, and left out when
        // both are 0; the JSON keeps them apart.
        if (j.twistSpring.spring > 0.0f || j.swingSpring.spring > 0.0f)
            s << " spring " << Fixed(std::max(j.twistSpring.spring, j.swingSpring.spring), 0) << " damper "
              << Fixed(std::max(j.twistSpring.damper, j.swingSpring.damper), 0);
        s << "\n";
    }
    s << "\nWarnings\n";
    if (report.warnings.empty()) s << "  none\n";
    for (const auto& w : report.warnings) s << "  " << w << "\n";
    return s.str();
}

std::string ReportJson(const RagdollReport& report) {
    // ordered_json keeps keys in insertion order, so the order of the assignments below is the
    // order in the output. Moving one changes every golden file.
    nlohmann::ordered_json bodies = nlohmann::ordered_json::array();
    const auto& parts = report.ragdoll.description.parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& p = parts[i];
        nlohmann::ordered_json body;
        body["name"] = p.name;
        body["humanBone"] = HumanBoneOf(report.ragdoll.boneNumbers[i]);
        body["boneNumber"] = report.ragdoll.boneNumbers[i];
        // The root gets an explicit null parent. Both branches are wrapped so that the conditional
        // has a single type.
        body["parent"] = p.parent < 0 ? nlohmann::ordered_json(nullptr)
                                      : nlohmann::ordered_json(parts[size_t(p.parent)].name);
        body["mass"] = Round(p.mass);
        body["drag"] = Round(p.drag);
        body["angularDrag"] = Round(p.angularDrag);
        nlohmann::ordered_json colliders = nlohmann::ordered_json::array();
        for (const auto& c : p.colliders) {
            nlohmann::ordered_json collider;
            collider["kind"] = KindName(c.kind);
            if (c.kind == engine::RagdollCollider::Kind::Box) collider["size"] = Vec(c.boxSize);
            if (c.kind != engine::RagdollCollider::Kind::Box) collider["radius"] = Round(c.radius);
            if (c.kind == engine::RagdollCollider::Kind::Capsule) {
                collider["height"] = Round(c.height);
                collider["direction"] = c.direction;
            }
            collider["center"] = Vec(c.center);
            // Quaternions are written w first, here and in restRotation.
            collider["rotation"] = {Round(c.rotation.w), Round(c.rotation.x), Round(c.rotation.y),
                                    Round(c.rotation.z)};
            colliders.push_back(collider);
        }
        body["colliders"] = colliders;
        // The root has no joint key at all, so a reader must test for it.
        if (p.parent >= 0) {
            const auto& j = p.joint;
            nlohmann::ordered_json joint;
            joint["axis"] = Vec(j.axis);
            joint["swingAxis"] = Vec(j.swingAxis);
            joint["lowTwist"] = Round(j.lowTwist.limit);
            joint["highTwist"] = Round(j.highTwist.limit);
            joint["swing1"] = Round(j.swing1.limit);
            joint["swing2"] = Round(j.swing2.limit);
            // Bounciness is taken from the low twist limit alone.
            joint["bounciness"] = Round(j.lowTwist.bounciness);
            joint["twistSpring"] = {Round(j.twistSpring.spring), Round(j.twistSpring.damper)};
            joint["swingSpring"] = {Round(j.swingSpring.spring), Round(j.swingSpring.damper)};
            joint["restRotation"] = {Round(p.localRotation.w), Round(p.localRotation.x),
                                     Round(p.localRotation.y), Round(p.localRotation.z)};
            body["joint"] = joint;
        }
        bodies.push_back(body);
    }
    nlohmann::ordered_json out;
    out["model"] = report.model;
    out["bodies"] = bodies;
    out["warnings"] = report.warnings;
    // dump throws if a string, such as a bone name or the model path, is not valid UTF-8.
    return out.dump(2) + "\n";
}

}  // namespace dolljar
