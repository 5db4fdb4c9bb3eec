// Writes the game's own humanoid character and its test variants as .glb files:
//   make_humanoid <output folder>
// A low-poly figure in T pose (1.78 units tall, facing +z, its left side toward -x) skinned to the 22
// humanoid bones, with the clips "Idle", "Walk" and "MusclePose" (every bone at the middle of its
// default muscle ranges). Every variant comes from the same body with a few bones removed, renamed or
// the whole figure scaled, so tests can check what a rig with or without them does.
#include <tiny_gltf.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Character.h"
#include "engine/anim/HumanBone.h"
#include "engine/anim/MuscleRanges.h"

namespace {

using engine::HumanBone;
using B = HumanBone;
constexpr float kPi = 3.14159265f;

// Joint positions of the T pose, in metres.
glm::vec3 JointPosition(HumanBone bone) {
    switch (bone) {
        case B::Hips:
            return {0.0f, 0.95f, 0.0f};
        case B::Spine:
            return {0.0f, 1.04f, 0.0f};
        case B::Chest:
            return {0.0f, 1.17f, 0.0f};
        case B::UpperChest:
            return {0.0f, 1.30f, 0.0f};
        case B::Neck:
            return {0.0f, 1.45f, 0.0f};
        case B::Head:
            return {0.0f, 1.55f, 0.0f};
        case B::LeftShoulder:
            return {-0.04f, 1.41f, 0.0f};
        case B::LeftUpperArm:
            return {-0.18f, 1.41f, 0.0f};
        case B::LeftLowerArm:
            return {-0.45f, 1.41f, 0.0f};
        case B::LeftHand:
            return {-0.70f, 1.41f, 0.0f};
        case B::LeftUpperLeg:
            return {-0.10f, 0.91f, 0.0f};
        case B::LeftLowerLeg:
            return {-0.10f, 0.50f, 0.0f};
        case B::LeftFoot:
            return {-0.10f, 0.09f, 0.0f};
        case B::LeftToes:
            return {-0.10f, 0.03f, 0.13f};
        // Bones of the right side fall through to the mirror table below.
        default:
            break;
    }
    // The right side mirrors the left.
    static const std::map<B, B> kMirror = {
        {B::RightShoulder, B::LeftShoulder}, {B::RightUpperArm, B::LeftUpperArm},
        {B::RightLowerArm, B::LeftLowerArm}, {B::RightHand, B::LeftHand},
        {B::RightUpperLeg, B::LeftUpperLeg}, {B::RightLowerLeg, B::LeftLowerLeg},
        {B::RightFoot, B::LeftFoot},         {B::RightToes, B::LeftToes}};
    // The recursion goes one level deep, because each bone the table maps to has its own case
    // above. RightHand looks up LeftHand at (-0.70, 1.41, 0) and returns (0.70, 1.41, 0). A bone
    // found in neither place makes at() throw.
    glm::vec3 p = JointPosition(kMirror.at(bone));
    return {-p.x, p.y, p.z};
}

// One output file. main fills these fields by position, so their order matters. Hips must not be
// listed in `without`: the skin names it as its root, and the search for a nearest present
// ancestor has nowhere to go above it.
struct Variant {
    std::string file;
    std::vector<HumanBone> without;              // bones left out (their flesh goes to the parent)
    // A name function whose LeftUpperArm differs from PlainName's also switches on the twist
    // helpers in WriteVariant, which expect the upper arm names to end in a two-character side
    // suffix.
    std::function<std::string(HumanBone)> name;  // skeleton bone names
    float scale = 1.0f;                          // of the whole figure
    bool limits = false;                         // writes per-bone limits in the humanoid extension
};

// Besides naming the bones, this is the reference WriteVariant compares with to tell a renamed rig
// from a plain one.
std::string PlainName(HumanBone bone) { return std::string(engine::HumanBoneName(bone)); }

// Another common convention: lower-case words, ".L"/".R" side suffixes, a deform prefix, a pelvis,
// numbered spine segments, and a twist helper under each upper arm.
std::string SeparatedName(HumanBone bone) {
    // The cases cover the 22 body bones. The twist helpers get their names in WriteVariant, which
    // splits off the last two characters, so keep ".L" and ".R" at the end of the upper arm names.
    switch (bone) {
        case B::Hips:
            return "DEF-pelvis";
        case B::Spine:
            return "DEF-spine";
        case B::Chest:
            return "DEF-spine.001";
        case B::UpperChest:
            return "DEF-spine.002";
        case B::Neck:
            return "DEF-neck";
        case B::Head:
            return "DEF-head";
        case B::LeftShoulder:
            return "DEF-shoulder.L";
        case B::LeftUpperArm:
            return "DEF-upper_arm.L";
        case B::LeftLowerArm:
            return "DEF-forearm.L";
        case B::LeftHand:
            return "DEF-hand.L";
        case B::RightShoulder:
            return "DEF-shoulder.R";
        case B::RightUpperArm:
            return "DEF-upper_arm.R";
        case B::RightLowerArm:
            return "DEF-forearm.R";
        case B::RightHand:
            return "DEF-hand.R";
        case B::LeftUpperLeg:
            return "DEF-thigh.L";
        case B::LeftLowerLeg:
            return "DEF-shin.L";
        case B::LeftFoot:
            return "DEF-foot.L";
        case B::LeftToes:
            return "DEF-toe.L";
        case B::RightUpperLeg:
            return "DEF-thigh.R";
        case B::RightLowerLeg:
            return "DEF-shin.R";
        case B::RightFoot:
            return "DEF-foot.R";
        case B::RightToes:
            return "DEF-toe.R";
        default:
            return PlainName(bone);
    }
}

// ---- Mesh building --------------------------------------------------------------------------------

struct Part {
    // Positions and normals grow together, one entry each per vertex. Several shapes are appended
    // to the same part, and the 16-bit indices limit a part to 65536 vertices.
    std::vector<glm::vec3> positions, normals;
    std::vector<uint16_t> indices;
};

// Weights of a vertex: up to two bones (by humanoid id), resolved to joints when written.
struct Influence {
    // A vertex that follows a single bone names it twice with wb at 0, so b always holds a usable
    // bone and the writer needs no special case.
    HumanBone a;
    HumanBone b;
    float wb = 0.0f;  // weight of b; a gets the rest
};

// A closed lathe shape around the segment from `from` to `to`: elliptical rings (radii across the
// segment, `wide` along `across`) following `profile` (t along the segment, radius scale), capped.
void Lathe(Part& part, glm::vec3 from, glm::vec3 to, glm::vec3 across, glm::vec2 radii,
           const std::vector<glm::vec2>& profile, const std::function<Influence(float t)>& influence,
           std::vector<Influence>& influences, int segments = 10) {
    // Only the share of `across` at right angles to the axis is kept, so it may be given roughly
    // but must not be parallel to the segment, which would leave a zero vector to normalise. Axis,
    // u and v form a right-handed set, and the winding of the faces below depends on that.
    const glm::vec3 axis = glm::normalize(to - from);
    const glm::vec3 u = glm::normalize(across - axis * glm::dot(across, axis));
    const glm::vec3 v = glm::cross(axis, u);
    const float length = glm::length(to - from);
    // The part may already hold other shapes, so the indices of this one start after the vertices
    // present now.
    const uint16_t base = static_cast<uint16_t>(part.positions.size());
    for (const glm::vec2& ring : profile) {
        // With the default 10 segments and the 9 rings that Rounded gives by default, a shape
        // takes 90 ring vertices and 2 cap centres, and 160 side triangles and 20 cap triangles.
        for (int s = 0; s < segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 offset =
                u * (std::cos(a) * radii.x * ring.y) + v * (std::sin(a) * radii.y * ring.y);
            part.positions.push_back(from + axis * (ring.x * length) + offset);
            // The normal of an ellipse is not the direction from its centre: dividing by the radii
            // where the offset multiplies by them tilts it toward the flatter side. With equal
            // radii the two agree.
            glm::vec3 n = u * (std::cos(a) / radii.x) + v * (std::sin(a) / radii.y);
            part.normals.push_back(glm::normalize(n));  // refined below from the faces
            influences.push_back(influence(ring.x));
        }
    }
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint16_t i0 = static_cast<uint16_t>(base + r * segments + s);
            // The modulo closes the ring: after vertex 9 of 10 comes vertex 0 again, without a
            // doubled seam vertex.
            const uint16_t i1 = static_cast<uint16_t>(base + r * segments + (s + 1) % segments);
            const uint16_t i2 = static_cast<uint16_t>(i0 + segments);
            const uint16_t i3 = static_cast<uint16_t>(i1 + segments);
            part.indices.insert(part.indices.end(),
                                {i0, i1, i2, i1, i3, i2});  // outward faces counter-clockwise
        }
    // Caps: a fan at each end ring.
    auto cap = [&](int ring, float t, bool flip) {
        // The centre is a vertex of its own with its normal along the axis, while the rim is
        // shared with the side faces. The first cap looks back along the axis, so `flip` turns
        // both its normal and its winding.
        const uint16_t centre = static_cast<uint16_t>(part.positions.size());
        part.positions.push_back(from + axis * (t * length));
        part.normals.push_back(flip ? -axis : axis);
        influences.push_back(influence(t));
        for (int s = 0; s < segments; ++s) {
            const uint16_t i0 = static_cast<uint16_t>(base + ring * segments + s);
            const uint16_t i1 = static_cast<uint16_t>(base + ring * segments + (s + 1) % segments);
            if (flip)
                part.indices.insert(part.indices.end(), {centre, i1, i0});
            else
                part.indices.insert(part.indices.end(), {centre, i0, i1});
        }
    };
    // The caps sit at the profile's own first and last t, which may lie outside 0 to 1, so they
    // close the shape where its rings really end.
    cap(0, profile.front().x, true);
    cap(rings - 1, profile.back().x, false);
}

// Smooth ends: radius follows a quarter circle over the first and last `round` of the length.
std::vector<glm::vec2> Rounded(float start, float end, float round, float taper = 1.0f, int steps = 3) {
    // The rounded ends reach past `start` and `end` by `round`. With 0, 1 and 0.12 the first ring
    // is at t = -0.12 with a radius scale of 0.25, and the fourth at t = 0 with scale 1.
    // Neighbouring limbs therefore overlap at a joint and leave no gap when it bends.
    std::vector<glm::vec2> p;
    for (int i = 0; i <= steps; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(steps);
        p.push_back({start + round * (1.0f - std::cos(a)) - round, 0.25f + 0.75f * std::sin(a)});
    }
    // The middle ring has the mean of both end scales: a taper of 0.75 gives 0.875 here and 0.75
    // at the far end.
    p.push_back({0.5f * (start + end), 0.5f * (1.0f + taper)});
    for (int i = steps; i >= 0; --i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(steps);
        p.push_back({end - round * (1.0f - std::cos(a)) + round, taper * (0.25f + 0.75f * std::sin(a))});
    }
    return p;
}

// An ellipsoid as a lathe along y.
void Ellipsoid(Part& part, glm::vec3 centre, glm::vec3 radii, glm::vec3 up, glm::vec3 across,
               Influence influence, std::vector<Influence>& influences, float fromT = -1.0f) {
    std::vector<glm::vec2> profile;
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        // Here t is the height on a unit sphere, from -1 at the bottom to 1 at the top, and the
        // profile maps it to 0 to 1 along the segment. A larger fromT drops the lower part: -0.1
        // starts at 0.45 of the length, just below the widest ring.
        const float t = fromT + (1.0f - fromT) * static_cast<float>(i) / static_cast<float>(steps);
        const float r = std::sqrt(std::max(0.0f, 1.0f - t * t));
        // The floor of 0.05 keeps a small ring at the poles. A radius of zero would put the whole
        // ring on one point and make triangles without area.
        profile.push_back({0.5f * (t + 1.0f), std::max(r, 0.05f)});
    }
    const glm::vec3 axis = glm::normalize(up);
    // For an `up` along a coordinate axis this picks the matching component of the radii. The head
    // has `up` along y, so it reaches 0.125 above and below its centre.
    const float along = glm::dot(glm::abs(axis), radii);
    Lathe(
        part, centre - axis * along, centre + axis * along, across, {radii.x, radii.z}, profile,
        [influence](float) { return influence; }, influences, 12);
}

// Both maps are keyed by material, and entry i of an influence list belongs to vertex i of the
// part with the same key. Anything that adds vertices must add as many influences, because
// WriteVariant reads them side by side.
struct Body {
    std::map<std::string, Part> parts;  // by material
    std::map<std::string, std::vector<Influence>> influences;
};

// Blends the start of a bone's flesh with its parent's and the end with its child's, for soft joints.
std::function<Influence(float)> Blend(HumanBone bone, std::optional<HumanBone> parent,
                                      std::optional<HumanBone> child) {
    // At a joint both neighbours weigh one half, so the overlapping ends of two limbs move alike.
    // The parent's share falls from 0.5 at t = 0 to 0 at 0.25, for example 0.25 at 0.125, and the
    // child's rises likewise from 0.75 to 1. The clamps are needed since the rounded ends run
    // below 0 and above 1. The bones are captured by value, as the function outlives this call.
    return [=](float t) {
        if (parent && t < 0.25f) return Influence{bone, *parent, 0.5f * (1.0f - std::max(t, 0.0f) / 0.25f)};
        if (child && t > 0.75f) return Influence{bone, *child, 0.5f * (std::min(t, 1.0f) - 0.75f) / 0.25f};
        return Influence{bone, bone, 0.0f};
    };
}

Body MakeBody() {
    Body body;
    auto limb = [&](const char* material, HumanBone bone, HumanBone end, glm::vec2 radii, float taper,
                    std::optional<HumanBone> parent, std::optional<HumanBone> child, glm::vec3 across) {
        // Indexing the maps creates a material's entry on first use, and passing the part and the
        // influences under the same key keeps the two in step.
        Lathe(body.parts[material], JointPosition(bone), JointPosition(end), across, radii,
              Rounded(0.0f, 1.0f, 0.12f, taper), Blend(bone, parent, child), body.influences[material]);
    };
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Trunk: pelvis, belly, chest, upper chest.
    Lathe(
        body.parts["Pants"], {0, 0.84f, 0}, JointPosition(B::Spine), X, {0.16f, 0.11f},
        Rounded(0.0f, 1.0f, 0.2f, 1.0f),
        [](float t) {
            // This share is not clamped: the profile ends at t = 1.2, where Spine gets 0.5 * 0.5 /
            // 0.3, about 0.83. At t = 1.3 it would reach 1, and anything above that would not fit
            // the byte it is stored in, so keep the rounding at 0.3 or less.
            return t > 0.7f ? Influence{B::Hips, B::Spine, 0.5f * (t - 0.7f) / 0.3f}
                            : Influence{B::Hips, B::Hips};
        },
        body.influences["Pants"]);
    limb("Shirt", B::Spine, B::Chest, {0.145f, 0.10f}, 1.05f, B::Hips, B::Chest, X);
    limb("Shirt", B::Chest, B::UpperChest, {0.16f, 0.11f}, 1.05f, B::Spine, B::UpperChest, X);
    Lathe(body.parts["Shirt"], JointPosition(B::UpperChest), {0, 1.45f, 0}, X, {0.17f, 0.11f},
          Rounded(0.0f, 1.0f, 0.3f, 0.7f), Blend(B::UpperChest, B::Chest, std::nullopt),
          body.influences["Shirt"]);
    // Shoulders and arms; the sleeves end at the elbows.
    for (bool left : {true, false}) {
        const B shoulder = left ? B::LeftShoulder : B::RightShoulder;
        const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
        const B lower = left ? B::LeftLowerArm : B::RightLowerArm;
        const B hand = left ? B::LeftHand : B::RightHand;
        const float side = left ? -1.0f : 1.0f;
        // The shoulder runs 0.04 past the upper arm's joint, outward on either side, so it
        // overlaps the top of the sleeve.
        Lathe(body.parts["Shirt"], JointPosition(shoulder),
              JointPosition(upper) + glm::vec3(side * 0.04f, 0, 0), Y, {0.065f, 0.07f},
              Rounded(0.0f, 1.0f, 0.3f, 1.0f), Blend(shoulder, B::UpperChest, upper),
              body.influences["Shirt"]);
        // The sleeve narrows to 0.058 * 0.85, about 0.049, at the elbow. That is still wider than
        // the forearm's 0.045, so the skin comes out from inside the cloth.
        limb("Shirt", upper, lower, {0.058f, 0.058f}, 0.85f, shoulder, lower, Y);
        limb("Skin", lower, hand, {0.045f, 0.045f}, 0.8f, upper, hand, Y);
        Ellipsoid(body.parts["Skin"], JointPosition(hand) + glm::vec3(side * 0.075f, 0, 0.005f),
                  {0.045f, 0.028f, 0.08f}, X, Z, Influence{hand, hand}, body.influences["Skin"]);
    }
    // Legs and shoes.
    for (bool left : {true, false}) {
        const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
        const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
        const B foot = left ? B::LeftFoot : B::RightFoot;
        const B toes = left ? B::LeftToes : B::RightToes;
        // The same fit holds at the knee: the thigh ends at 0.085 * 0.75, about 0.064, around a
        // shin that starts at 0.062.
        limb("Pants", upper, lower, {0.085f, 0.085f}, 0.75f, B::Hips, lower, Z);
        limb("Pants", lower, foot, {0.062f, 0.062f}, 0.75f, upper, foot, Z);
        const glm::vec3 ankle = JointPosition(foot);
        Lathe(
            body.parts["Shoes"], ankle + glm::vec3(0, -0.04f, -0.05f),
            JointPosition(toes) + glm::vec3(0, 0, 0.01f), Y, {0.05f, 0.045f},
            Rounded(0.0f, 1.0f, 0.25f, 0.95f),
            [foot, toes](float t) {
                // The front of the shoe follows foot and toes in equal parts, which bridges the
                // sole, moved by the foot alone, and the tip below, moved by the toes alone.
                return t > 0.8f ? Influence{foot, toes, 0.5f} : Influence{foot, foot};
            },
            body.influences["Shoes"]);
        Ellipsoid(body.parts["Shoes"], JointPosition(toes) + glm::vec3(0, 0.005f, 0.045f),
                  {0.047f, 0.03f, 0.055f}, Z, X, Influence{toes, toes}, body.influences["Shoes"]);
    }
    // Neck, head, hair and eyes.
    limb("Skin", B::Neck, B::Head, {0.045f, 0.045f}, 1.0f, B::UpperChest, B::Head, X);
    Ellipsoid(body.parts["Skin"], {0, 1.67f, 0.01f}, {0.105f, 0.125f, 0.115f}, Y, X,
              Influence{B::Head, B::Head}, body.influences["Skin"]);
    // The hair is a little larger than the head in each radius, so it lies outside the skin, and
    // the start at -0.1 leaves out the lower half and with it most of the face.
    Ellipsoid(body.parts["Hair"], {0, 1.69f, -0.005f}, {0.112f, 0.118f, 0.122f}, Y, X,
              Influence{B::Head, B::Head}, body.influences["Hair"], -0.1f);
    // The eyes are centred just inside the head's surface and reach forward to z = 0.122, a few
    // thousandths beyond the skin at that spot, so they show as shallow bumps.
    for (float side : {-1.0f, 1.0f})
        Ellipsoid(body.parts["Eyes"], {side * 0.04f, 1.68f, 0.112f}, {0.016f, 0.022f, 0.01f}, Y, X,
                  Influence{B::Head, B::Head}, body.influences["Eyes"]);
    return body;
}

// Each material name used in MakeBody needs an entry here, since WriteVariant looks the colour up
// with at(), which throws on an unknown name.
const std::map<std::string, glm::vec4> kColors = {
    {"Skin", {0.96f, 0.76f, 0.62f, 1.0f}},  {"Shirt", {0.22f, 0.62f, 0.72f, 1.0f}},
    {"Pants", {0.22f, 0.26f, 0.46f, 1.0f}}, {"Shoes", {0.28f, 0.2f, 0.18f, 1.0f}},
    {"Hair", {0.36f, 0.22f, 0.14f, 1.0f}},  {"Eyes", {0.08f, 0.08f, 0.1f, 1.0f}},
};

// ---- Poses and clips ------------------------------------------------------------------------------

glm::quat AxisAngle(glm::vec3 axis, float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

// The bone's twist axis and swing axis in its T-pose frame (every bone frame is the world frame here),
// as the ragdoll derives them: the twist along the bone toward its child, the swings across it.
void MuscleAxes(HumanBone bone, glm::vec3& twist, glm::vec3& swing) {
    const glm::vec3 right(1, 0, 0), up(0, 1, 0), down(0, -1, 0), forward(0, 0, 1);
    switch (bone) {
        case B::Spine:
        case B::Chest:
        case B::UpperChest:
        case B::Neck:
        case B::Head:
            // The cross product gives forward, so the first swing of the spine, neck and head
            // tilts them sideways and the remaining axis, found in MusclePoseRotation, bends them
            // forward or back.
            twist = up, swing = glm::cross(right, up);
            return;
        case B::LeftShoulder:
        case B::LeftUpperArm:
        case B::LeftHand:
            twist = -right, swing = glm::cross(-right, forward);
            return;
        case B::RightShoulder:
        case B::RightUpperArm:
        case B::RightHand:
            twist = right, swing = glm::cross(right, forward);
            return;
        case B::LeftLowerArm:
        case B::RightLowerArm: {
            // On both sides the swing comes out as forward, which leaves the vertical for the
            // third axis. That is the axis the elbow bends about, and ArmPose turns the forearm
            // about the vertical too.
            twist = bone == B::LeftLowerArm ? -right : right;
            const glm::vec3 n = glm::normalize(glm::cross(forward, twist));
            swing = glm::cross(twist, n);
            return;
        }
        case B::LeftUpperLeg:
        case B::RightUpperLeg:
            twist = down, swing = glm::cross(down, right);
            return;
        case B::LeftLowerLeg:
        case B::RightLowerLeg:
            // The factors are swapped compared with the upper leg, so the swing points back and
            // the third axis becomes +x instead of -x. A positive third angle then moves the thigh
            // forward but the shin backward, as a knee bends.
            twist = down, swing = glm::cross(right, down);
            return;
        case B::LeftFoot:
        case B::RightFoot:
            twist = down, swing = forward;
            return;
        case B::LeftToes:
        case B::RightToes:
            twist = forward, swing = up;
            return;
        default:
            twist = up, swing = forward;
            return;
    }
}

// Each bone at the middle of its default ranges. The left arm's twist and swings other than the
// forearm's, the left leg's twist and the right leg's first swing are mirrored, as the ragdoll's side
// rules read them, so both sides bend the same way.
glm::quat MusclePoseRotation(HumanBone bone) {
    glm::vec3 lo = engine::DefaultLimitMin(bone), hi = engine::DefaultLimitMax(bone);
    // Mirrors one range about zero: -60 to 100 becomes -100 to 60, and its middle goes from 20 to
    // -20. Swapping the ends as well as the signs keeps the lower limit below the upper one.
    auto mirror = [&](int c) {
        const float a = lo[c];
        lo[c] = -hi[c];
        hi[c] = -a;
    };
    const bool leftArm =
        bone == B::LeftShoulder || bone == B::LeftUpperArm || bone == B::LeftLowerArm || bone == B::LeftHand;
    const bool leftLeg =
        bone == B::LeftUpperLeg || bone == B::LeftLowerLeg || bone == B::LeftFoot || bone == B::LeftToes;
    const bool rightLeg =
        bone == B::RightUpperLeg || bone == B::RightLowerLeg || bone == B::RightFoot || bone == B::RightToes;
    const bool spine =
        bone == B::Spine || bone == B::Chest || bone == B::UpperChest || bone == B::Neck || bone == B::Head;
    // Component 0 is the twist, 1 the first swing and 2 the second. The spine, neck and head have
    // their twist mirrored here along with the left limbs. These choices have to follow the
    // ragdoll's reading of the limits, or the clip no longer shows the middle of the ranges.
    if (spine || leftLeg || leftArm) mirror(0);
    if (rightLeg) mirror(1);
    if (leftArm && bone != B::LeftLowerArm) mirror(2);
    const glm::vec3 mid = 0.5f * (lo + hi);
    glm::vec3 twist, swing;
    MuscleAxes(bone, twist, swing);
    const glm::vec3 second = glm::normalize(glm::cross(twist, swing));
    // The rightmost factor acts first: twist, then the first swing, then the second. Quaternion
    // products do not commute, so another order gives another pose.
    return AxisAngle(second, mid.z) * AxisAngle(swing, mid.y) * AxisAngle(twist, mid.x);
}

struct Key {
    float time;
    glm::quat rotation;
};
// The rotation of one bone over time, relative to its parent. The translation stays empty except
// on the hips, and an empty list makes WriteVariant write no translation channel.
struct Track {
    HumanBone bone;
    std::vector<Key> keys;
    std::vector<std::pair<float, glm::vec3>> translation;  // hips only
};
struct Clip {
    std::string name;
    std::vector<Track> tracks;
};

// Samples `pose(bone, phase)` at `keys` + 1 evenly spaced times over one loop of `seconds`.
Clip Loop(const std::string& name, float seconds, int keys, const std::vector<HumanBone>& bones,
          const std::function<glm::quat(HumanBone, float)>& pose,
          const std::function<glm::vec3(float)>& hips = nullptr) {
    Clip clip{name, {}};
    for (HumanBone bone : bones) {
        Track track{bone, {}, {}};
        // The `<=` adds a closing key whose angle is a full turn, so a pose built from sines ends
        // where it began and the loop has no jump. Idle asks for 16 keys over 3.2 seconds and gets
        // 17, one each 0.2 seconds.
        for (int k = 0; k <= keys; ++k) {
            const float phase = static_cast<float>(k) / static_cast<float>(keys);
            // The pose receives its phase as an angle from 0 to 2 pi, while the key's time runs in
            // seconds.
            track.keys.push_back({phase * seconds, pose(bone, phase * 2.0f * kPi)});
            if (bone == B::Hips && hips)
                track.translation.push_back({phase * seconds, hips(phase * 2.0f * kPi)});
        }
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}

// The body bones hold the first ids, so counting up lists them. WriteVariant relies on a parent
// coming before its children in this order, because it looks up the parent's node while it adds
// the child.
std::vector<HumanBone> BodyBones() {
    std::vector<HumanBone> out;
    for (int b = 0; b < engine::kBodyBoneCount; ++b) out.push_back(static_cast<HumanBone>(b));
    return out;
}

// Arms hanging relaxed from the T pose: down by `down` degrees, elbows bent by `elbow`, swung forward.
glm::quat ArmPose(HumanBone bone, float down, float elbow, float swingForward) {
    // In the T pose the arms point opposite ways, so the same movement needs opposite signs: a
    // positive turn about z lowers the left arm and raises the right. An upper arm ignores `elbow`
    // and a forearm uses nothing else, so callers pass 0 for the rest.
    const bool left = bone == B::LeftUpperArm || bone == B::LeftLowerArm;
    const float s = left ? 1.0f : -1.0f;
    if (bone == B::LeftUpperArm || bone == B::RightUpperArm)
        return AxisAngle({1, 0, 0}, -swingForward) * AxisAngle({0, 0, 1}, s * down);
    return AxisAngle({0, 1, 0}, s * elbow);
}

Clip Idle() {
    return Loop(
        "Idle", 3.2f, 16, BodyBones(),
        [](HumanBone bone, float a) {
            const float breathe = std::sin(a);
            switch (bone) {
                case B::Spine:
                    // The chest turns back by what the spine leans, so the breath moves the trunk
                    // while the shoulders and head stay level.
                    return AxisAngle({1, 0, 0}, 1.5f * breathe);
                case B::Chest:
                    return AxisAngle({1, 0, 0}, -1.5f * breathe);
                case B::Neck:
                    // Neck and head run one radian ahead of the breath, so they do not turn in
                    // step with it. The loop still closes, as a shift leaves the sine's period
                    // unchanged.
                    return AxisAngle({0, 1, 0}, 3.0f * std::sin(a + 1.0f));
                case B::Head:
                    return AxisAngle({0, 1, 0}, 5.0f * std::sin(a + 1.0f)) * AxisAngle({1, 0, 0}, 4.0f);
                case B::LeftShoulder:
                case B::RightShoulder:
                    return AxisAngle({0, 0, bone == B::LeftShoulder ? 1.0f : -1.0f}, 4.0f + 1.5f * breathe);
                case B::LeftUpperArm:
                case B::RightUpperArm:
                    return ArmPose(bone, 70.0f + 2.0f * breathe, 0, 4.0f);
                case B::LeftLowerArm:
                case B::RightLowerArm:
                    return ArmPose(bone, 0, 18.0f + 3.0f * breathe, 0);
                case B::LeftUpperLeg:
                    // The thighs spread 3 degrees outward, and the feet turn back by the same
                    // amount, and by the knee's 3 degrees as well, so the soles stay nearly flat
                    // on the ground.
                    return AxisAngle({0, 0, 1}, -3.0f);
                case B::RightUpperLeg:
                    return AxisAngle({0, 0, 1}, 3.0f);
                case B::LeftLowerLeg:
                case B::RightLowerLeg:
                    return AxisAngle({1, 0, 0}, 3.0f);
                case B::LeftFoot:
                    return AxisAngle({0, 0, 1}, 3.0f) * AxisAngle({1, 0, 0}, -3.0f);
                case B::RightFoot:
                    return AxisAngle({0, 0, 1}, -3.0f) * AxisAngle({1, 0, 0}, -3.0f);
                default:
                    return glm::quat(1, 0, 0, 0);
            }
        },
        [](float a) {
            return glm::vec3(0.0f, JointPosition(B::Hips).y - 0.01f + 0.003f * std::sin(a), 0.0f);
        });
}

// One stride of a walk in place (the character root moves it along): the legs swing 22 degrees each
// way, the knee bends most in mid-swing, the arms swing against the legs, the hips bob twice a loop.
constexpr float kWalkSeconds = 1.1f;
constexpr float kStrideDegrees = 22.0f;

Clip Walk() {
    return Loop(
        "Walk", kWalkSeconds, 24, BodyBones(),
        [](HumanBone bone, float a) {
            // The left leg is furthest forward at a quarter of the loop and the right at three
            // quarters. A negative turn about x moves a hanging leg forward, hence the minus signs
            // at the thighs below.
            const float fl = kStrideDegrees * std::sin(a);  // left leg forward angle
            const float fr = -fl;
            // The cosine is positive while the left leg travels forward. At a = 0 the leg passes
            // under the body and the knee is at 6 + 50 = 56 degrees. While the leg travels back it
            // stays at 6, and the right knee does the same half a loop later.
            const float kneeL = 6.0f + 50.0f * std::max(0.0f, std::cos(a));
            const float kneeR = 6.0f + 50.0f * std::max(0.0f, -std::cos(a));
            switch (bone) {
                case B::Hips:
                    // The turns about y cancel along the trunk: 5 at the hips, -3 at the spine, -3
                    // at the chest and 1 at the head add up to 0. The shoulders counter the hips
                    // and the face keeps looking ahead, so change these four together.
                    return AxisAngle({0, 1, 0}, 5.0f * std::sin(a));
                case B::Spine:
                    return AxisAngle({0, 1, 0}, -3.0f * std::sin(a)) * AxisAngle({1, 0, 0}, 3.0f);
                case B::Chest:
                    return AxisAngle({0, 1, 0}, -3.0f * std::sin(a));
                case B::Head:
                    return AxisAngle({0, 1, 0}, 1.0f * std::sin(a)) * AxisAngle({1, 0, 0}, -2.0f);
                case B::LeftUpperLeg:
                    return AxisAngle({1, 0, 0}, -fl);
                case B::RightUpperLeg:
                    return AxisAngle({1, 0, 0}, -fr);
                case B::LeftLowerLeg:
                    return AxisAngle({1, 0, 0}, kneeL);
                case B::RightLowerLeg:
                    return AxisAngle({1, 0, 0}, kneeR);
                case B::LeftFoot:
                    // Thigh and shin together pitch the foot by -fl + kneeL, and the ankle takes
                    // back 60 percent of it. In mid-swing that is -0.6 * 56 + 4 = -29.6 degrees,
                    // which leaves the toes pointing partly down.
                    return AxisAngle({1, 0, 0}, -0.6f * (-fl + kneeL) + 4.0f);
                case B::RightFoot:
                    return AxisAngle({1, 0, 0}, -0.6f * (-fr + kneeR) + 4.0f);
                case B::LeftToes:
                    // The toes bend up while their leg is behind the body, as at push-off, and are
                    // straight for the other half of the loop.
                    return AxisAngle({1, 0, 0}, -8.0f * std::max(0.0f, -std::sin(a)));
                case B::RightToes:
                    return AxisAngle({1, 0, 0}, -8.0f * std::max(0.0f, std::sin(a)));
                case B::LeftUpperArm:
                    // With the left leg 22 degrees forward, the left arm gets -19.8 degrees and
                    // swings back. The elbows below bend further, up to 32 degrees, while their
                    // own arm is in front.
                    return ArmPose(bone, 72.0f, 0, -0.9f * fl);
                case B::RightUpperArm:
                    return ArmPose(bone, 72.0f, 0, -0.9f * fr);
                case B::LeftLowerArm:
                    return ArmPose(bone, 0, 20.0f + 12.0f * std::max(0.0f, -std::sin(a)), 0);
                case B::RightLowerArm:
                    return ArmPose(bone, 0, 20.0f + 12.0f * std::max(0.0f, std::sin(a)), 0);
                default:
                    return glm::quat(1, 0, 0, 0);
            }
        },
        [](float a) {
            // The hips drop as the legs spread: the legs are about 0.82 long from hip to ankle.
            const float spread = std::abs(std::sin(a));
            // Squaring the sine gives two equal dips per loop, one for each spread of the legs,
            // without a sharp corner between them. The hips move between 0.94 and 0.895.
            return glm::vec3(0.0f, JointPosition(B::Hips).y - 0.045f * spread * spread - 0.01f, 0.0f);
        });
}

// A still pose: one key at time 0 for each bone but the hips, which have no entry and so keep
// their rest transform. The name comes from the engine's constant, so the file and its reader
// cannot drift apart.
Clip MusclePose() {
    Clip clip{engine::kMusclePoseClip, {}};
    for (HumanBone bone : BodyBones())
        if (bone != B::Hips) clip.tracks.push_back({bone, {{0.0f, MusclePoseRotation(bone)}}, {}});
    return clip;
}

// ---- Writing --------------------------------------------------------------------------------------

class Writer {
public:
    tinygltf::Model model;

    int Data(const void* data, size_t bytes, int target = 0) {
        // The buffer must exist before the first call, and WriteVariant creates it. Padding goes
        // in before the view starts, so a buffer of 10 bytes grows to 12 and the new offset is a
        // multiple of 4, as glTF needs for float data. The view's length still counts just the
        // caller's bytes.
        auto& buffer = model.buffers[0].data;
        while (buffer.size() % 4) buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        // A target of 0 leaves the field unset, which suits data that is neither vertices nor
        // indices, such as keys and bind matrices.
        if (target) view.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), p, p + bytes);
        model.bufferViews.push_back(view);
        return static_cast<int>(model.bufferViews.size() - 1);
    }
    template <class T>
    int Accessor(const std::vector<T>& values, int componentType, int type, int target = 0,
                 std::vector<double> min = {}, std::vector<double> max = {}) {
        tinygltf::Accessor a;
        a.bufferView = Data(values.data(), values.size() * sizeof(T), target);
        a.componentType = componentType;
        a.type = type;
        // The values come as a flat list, so the element count is the bytes divided by the size of
        // one element: 9 floats read as VEC3 are 36 / (4 * 3) = 3.
        a.count =
            values.size() * sizeof(T) /
            (static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(componentType))) *
             static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type))));
        // glTF demands bounds for positions and for key times, so those callers pass them and the
        // others leave them empty.
        a.minValues = min;
        a.maxValues = max;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }
};

tinygltf::Value Vec3Value(glm::vec3 v) {
    return tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(static_cast<double>(v.x)),
                                                  tinygltf::Value(static_cast<double>(v.y)),
                                                  tinygltf::Value(static_cast<double>(v.z))});
}

// Builds the whole model in memory and then saves it. The order matters: the nodes come first
// because skin, meshes and clips refer to them by index, and the skin comes before the meshes
// because vertices name joints by their place in it. Returns false when the file cannot be
// written.
bool WriteVariant(const Variant& variant, const std::string& folder) {
    Writer w;
    w.model.asset.version = "2.0";
    w.model.asset.generator = "dolljar make_humanoid";
    w.model.buffers.resize(1);
    auto present = [&](HumanBone b) {
        return std::find(variant.without.begin(), variant.without.end(), b) == variant.without.end();
    };
    // The bone that carries what a missing bone would: its nearest present ancestor.
    auto carrier = [&](HumanBone b) {
        while (!present(b)) b = *engine::HumanParent(b);
        return b;
    };

    // Nodes: 0 the armature (the variant's scale), then the bones, then twist helpers, then meshes.
    tinygltf::Node armature;
    armature.name = "Armature";
    if (variant.scale != 1.0f) armature.scale = {variant.scale, variant.scale, variant.scale};
    w.model.nodes.push_back(armature);
    std::map<HumanBone, int> nodeOf;
    for (HumanBone bone : BodyBones()) {
        if (!present(bone)) continue;
        tinygltf::Node node;
        node.name = variant.name(bone);
        std::optional<HumanBone> parent = engine::HumanParent(bone);
        while (parent && !present(*parent)) parent = engine::HumanParent(*parent);
        // The offset is measured from the nearest ancestor that is present, so removing a bone
        // does not move the ones below it. A Head attached to UpperChest gets 1.55 - 1.30 = 0.25
        // where it would have had 0.10 from the Neck.
        const glm::vec3 local = JointPosition(bone) - (parent ? JointPosition(*parent) : glm::vec3(0.0f));
        node.translation = {local.x, local.y, local.z};
        nodeOf[bone] = static_cast<int>(w.model.nodes.size());
        w.model.nodes.push_back(node);
        // The hips have no parent bone and hang from the armature, node 0. Nodes are linked by
        // index, since adding to the vector may move its elements.
        const int parentNode = parent ? nodeOf.at(*parent) : 0;
        w.model.nodes[static_cast<size_t>(parentNode)].children.push_back(nodeOf[bone]);
    }
    if (variant.name(B::LeftUpperArm) != PlainName(B::LeftUpperArm)) {
        // Twist helpers halfway down the upper arms, as such rigs have them; they carry no flesh.
        for (HumanBone bone : {B::LeftUpperArm, B::RightUpperArm}) {
            tinygltf::Node node;
            std::string name = variant.name(bone);
            // The name is cut before its side suffix: "DEF-upper_arm.L" becomes
            // "DEF-upper_arm_twist.L".
            node.name = name.substr(0, name.size() - 2) + "_twist" + name.substr(name.size() - 2);
            const glm::vec3 half =
                0.5f * (JointPosition(bone == B::LeftUpperArm ? B::LeftLowerArm : B::RightLowerArm) -
                        JointPosition(bone));
            node.translation = {half.x, half.y, half.z};
            w.model.nodes[static_cast<size_t>(nodeOf.at(bone))].children.push_back(
                static_cast<int>(w.model.nodes.size()));
            w.model.nodes.push_back(node);
        }
    }
    // The skin: joints in node order, inverse bind matrices of the T pose.
    tinygltf::Skin skin;
    skin.name = "Body";
    std::vector<float> inverseBinds;
    std::map<HumanBone, uint16_t> jointOf;
    // The map runs in order of bone id, so joint numbers follow the nodes. The twist helpers are
    // not in it and therefore never become joints.
    for (const auto& [bone, node] : nodeOf) {
        jointOf[bone] = static_cast<uint16_t>(skin.joints.size());
        skin.joints.push_back(node);
        // The scale stands outermost, as it does on the armature node: at scale 2 the hips bind at
        // height 1.9. A mismatch between the two would distort the figure even at rest.
        const glm::mat4 bind = glm::scale(glm::mat4(1.0f), glm::vec3(variant.scale)) *
                               glm::translate(glm::mat4(1.0f), JointPosition(bone));
        const glm::mat4 inverse = glm::inverse(bind);
        // A glm matrix stores its 16 floats column by column without gaps, which is the layout
        // glTF expects, so it is copied as it is.
        inverseBinds.insert(inverseBinds.end(), &inverse[0][0], &inverse[0][0] + 16);
    }
    skin.skeleton = nodeOf.at(B::Hips);
    skin.inverseBindMatrices = w.Accessor(inverseBinds, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4);
    w.model.skins.push_back(skin);

    // One mesh per material, each on its own node, all skinned to the one skin. Vertices are in the
    // armature's unscaled space, so the bind matrices carry the variant's scale.
    Body body = MakeBody();
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    for (const auto& [material, part] : body.parts) {
        const auto& influences = body.influences.at(material);
        std::vector<float> positions, normals;
        std::vector<uint8_t> joints, weights;  // weights as bytes over 255: a quarter of the floats' size
        // The bounds start inside out, so the first vertex replaces both.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (size_t i = 0; i < part.positions.size(); ++i) {
            // The positions written here carry the scale, and the inverse bind matrices take it
            // out again: at scale 2 a point at height 1.9 becomes 1.9 / 2 - 0.95 = 0 relative to
            // the hips. The normals need no change under an even scale.
            const glm::vec3 p = part.positions[i] * variant.scale;
            lo = glm::min(lo, p), hi = glm::max(hi, p);
            positions.insert(positions.end(), {p.x, p.y, p.z});
            normals.insert(normals.end(), {part.normals[i].x, part.normals[i].y, part.normals[i].z});
            const Influence& inf = influences[i];
            const uint8_t ja = static_cast<uint8_t>(jointOf.at(carrier(inf.a)));
            const uint8_t jb = static_cast<uint8_t>(jointOf.at(carrier(inf.b)));
            // Both influences can end on one joint when a bone is left out, and the vertex then
            // gives that joint the full 255. Otherwise a share of 0.5 rounds to 128 and the first
            // bone gets 127. Taking the rest for the first bone keeps the sum at exactly 255.
            const uint8_t wb = ja == jb ? 0 : static_cast<uint8_t>(std::lround(inf.wb * 255.0f));
            joints.insert(joints.end(), {ja, jb, 0, 0});
            weights.insert(weights.end(), {static_cast<uint8_t>(255 - wb), wb, 0, 0});
        }
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.attributes["POSITION"] =
            w.Accessor(positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                       TINYGLTF_TARGET_ARRAY_BUFFER, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
        prim.attributes["NORMAL"] = w.Accessor(normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                               TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["JOINTS_0"] = w.Accessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                 TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["WEIGHTS_0"] = w.Accessor(weights, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                  TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
        // Without this flag a reader would take the weights as whole numbers from 0 to 255 instead
        // of fractions. The joint numbers must stay whole, so their accessor is left alone.
        w.model.accessors[static_cast<size_t>(prim.attributes["WEIGHTS_0"])].normalized = true;
        prim.indices = w.Accessor(part.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                  TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        tinygltf::Material mat;
        mat.name = material;
        const glm::vec4 c = kColors.at(material);
        mat.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
        mat.pbrMetallicRoughness.metallicFactor = 0.0;
        mat.pbrMetallicRoughness.roughnessFactor = 0.8;
        w.model.materials.push_back(mat);
        prim.material = static_cast<int>(w.model.materials.size() - 1);
        tinygltf::Mesh mesh;
        mesh.name = material;
        mesh.primitives.push_back(prim);
        w.model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.name = material;
        node.mesh = static_cast<int>(w.model.meshes.size() - 1);
        node.skin = 0;
        // The mesh nodes are roots of the scene beside the armature, not children of it; the
        // joints place their vertices. The index is taken before the node is added, when the
        // vector's size equals the node's future place.
        scene.nodes.push_back(static_cast<int>(w.model.nodes.size()));
        w.model.nodes.push_back(node);
    }
    w.model.scenes.push_back(scene);
    w.model.defaultScene = 0;

    // Clips: rotations of the bones present (a missing bone's turn is dropped), the hips' height.
    for (const Clip& clip : {Idle(), Walk(), MusclePose()}) {
        tinygltf::Animation animation;
        animation.name = clip.name;
        // Adds one animated property of one node: a sampler with its own times and values, and the
        // channel that points to it. The list of times must not be empty, because its first and
        // last entries become the bounds.
        auto channel = [&](int node, const char* path, const std::vector<float>& times,
                           const std::vector<float>& values, int type) {
            tinygltf::AnimationSampler sampler;
            sampler.input = w.Accessor(times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0,
                                       {times.front()}, {times.back()});
            sampler.output = w.Accessor(values, TINYGLTF_COMPONENT_TYPE_FLOAT, type);
            sampler.interpolation = "LINEAR";
            animation.samplers.push_back(sampler);
            tinygltf::AnimationChannel c;
            c.sampler = static_cast<int>(animation.samplers.size() - 1);
            c.target_node = node;
            c.target_path = path;
            animation.channels.push_back(c);
        };
        for (const Track& track : clip.tracks) {
            if (!present(track.bone)) continue;
            std::vector<float> times, values;
            for (const Key& k : track.keys) {
                times.push_back(k.time);
                // glTF stores quaternions as x, y, z, w, while glm's constructor takes w first, so
                // the components are written by name.
                values.insert(values.end(), {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w});
            }
            channel(nodeOf.at(track.bone), "rotation", times, values, TINYGLTF_TYPE_VEC4);
            if (track.translation.empty()) continue;
            times.clear(), values.clear();
            for (const auto& [t, p] : track.translation) {
                times.push_back(t);
                values.insert(values.end(), {p.x, p.y, p.z});
            }
            channel(nodeOf.at(track.bone), "translation", times, values, TINYGLTF_TYPE_VEC3);
        }
        w.model.animations.push_back(animation);
    }

    // The humanoid extension: the mapping for the renamed rig, and explicit limits where asked.
    if (variant.limits) {
        tinygltf::Value::Object bones;
        for (HumanBone bone : {B::LeftUpperArm, B::RightUpperLeg}) {
            tinygltf::Value::Object entry;
            entry["bone"] = tinygltf::Value(variant.name(bone));
            entry["min"] =
                Vec3Value(bone == B::LeftUpperArm ? glm::vec3(-60, -30, -80) : glm::vec3(-30, -40, -20));
            entry["max"] =
                Vec3Value(bone == B::LeftUpperArm ? glm::vec3(60, 100, 80) : glm::vec3(30, 20, 110));
            entry["useDefaultValues"] = tinygltf::Value(false);
            // The entry is keyed by the engine's name for the bone and holds the rig's own name
            // inside, so a reader can match the two without guessing from names.
            bones[std::string(engine::HumanBoneName(bone))] = tinygltf::Value(entry);
        }
        tinygltf::Value::Object humanoid;
        humanoid["bones"] = tinygltf::Value(bones);
        w.model.extensions["DOLLJAR_humanoid"] = tinygltf::Value(humanoid);
        // glTF requires each extension in use to be listed here. It is not marked as required, so
        // other programs can still load the file and pass over it.
        w.model.extensionsUsed.push_back("DOLLJAR_humanoid");
    }

    tinygltf::TinyGLTF gltf;
    const std::string path = folder + "/" + variant.file;
    // The flags, in order, embed images, embed buffers, turn off pretty printing and choose the
    // binary form. The last one must agree with the .glb file names.
    if (!gltf.WriteGltfSceneToFile(&w.model, path, true, true, false, true)) {
        std::fprintf(stderr, "make_humanoid: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

}  // namespace

// Exits with 2 on wrong usage and 1 when a file cannot be written. It stops at the first failure,
// and files written before that stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_humanoid <output folder>\n");
        return 2;
    }
    // The fields are given by position, so the separated-names rig has to spell out its scale of 1
    // to reach the limits flag after it.
    const std::vector<Variant> variants = {
        {"humanoid.glb", {}, PlainName},
        {"humanoid_no_upperchest.glb", {B::UpperChest}, PlainName},
        {"humanoid_no_neck.glb", {B::Neck}, PlainName},
        {"humanoid_no_shoulders.glb", {B::LeftShoulder, B::RightShoulder}, PlainName},
        {"humanoid_no_toes.glb", {B::LeftToes, B::RightToes}, PlainName},
        {"humanoid_separated_names.glb", {}, SeparatedName, 1.0f, true},
        {"humanoid_scale2.glb", {}, PlainName, 2.0f},
    };
    for (const Variant& v : variants)
        if (!WriteVariant(v, argv[1])) return 1;
    return 0;
}
