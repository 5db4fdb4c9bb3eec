/*
 * Builds the visible side of a doll from simple shapes: one skinned body mesh, plus small
 * decoration objects for face, hair, hat, accessory and level badge. The body is merged from
 * per-bone shapes, while decorations are separate children of the head or torso and so follow that
 * bone without skinning. The skin description's words choose the variants by string comparison.
 * Meshes are cached for the life of the program and shared between dolls, so a returned shape or
 * decoration mesh must not be edited; size and colour are set per object instead.
 */
#include "dolls/internal/DollLooks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>
#include <tuple>

#include "dolls/WorldspaceCanvas.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace dolljar::looks {
namespace {

using glm::vec3;
using glm::vec4;

constexpr int kSegments = 14;  // around each rounded part; ten parts stay cheap to draw
// Height of the head ball's centre above the head object's origin; the ball's lowest point is
// therefore 0.02 units of kUnit above that origin.
const float kHeadCenterY = kHeadRadius + 0.02f * kUnit;
const vec4 kInk{0.12f, 0.1f, 0.12f, 1.0f};
const vec4 kCheek{1.0f, 0.55f, 0.6f, 1.0f};

// The meaning of size depends on the kind: a box uses all three values, a sphere only x, and a
// capsule x and y.
std::shared_ptr<engine::Mesh> BuildShapeMesh(const Shape& s) {
    switch (s.kind) {
        case ShapeKind::Box:
            return engine::Mesh::RoundedBox(s.size, 0.06f * kUnit, kSegments);
        case ShapeKind::Sphere:
            return engine::Mesh::Sphere(s.size.x, kSegments + 4);
        case ShapeKind::CapsuleY:
            return engine::Mesh::Capsule(s.size.x, s.size.y, kSegments);
        case ShapeKind::CapsuleX: {
            auto mesh = engine::Mesh::Capsule(s.size.x, s.size.y, kSegments);
            // Lay the +y capsule along +x: (x, y, z) → (y, −x, z) keeps the winding.
            for (auto& p : mesh->positions) p = {p.y, -p.x, p.z};
            // Normals need the same turn as the positions, or the lighting would still be that of
            // an upright capsule: (0, 1, 0) becomes (1, 0, 0).
            for (auto& n : mesh->normals) n = {n.y, -n.x, n.z};
            mesh->Changed();
            return mesh;
        }
    }
    // Reached only by a kind that has no case above.
    return engine::Mesh::Box(s.size);
}

// Decoration meshes are made once and shared by every doll (one upload each, not one per doll).
template <class Make>
std::shared_ptr<engine::Mesh> Cached(const std::string& key, Make&& make) {
    // Each lambda has its own type, so each call site gets its own map. Within one call site the
    // key alone decides: a second recipe under a known key is never run, and the first mesh is
    // returned.
    static std::map<std::string, std::shared_ptr<engine::Mesh>> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache[key] = make();
}

std::shared_ptr<engine::Mesh> Ball(int segments) {
    // One lambda serves all segment counts, so the key has to carry the number. The radius of 0.5
    // makes the ball one unit across, which lets the scale given to Piece be read as the finished
    // width, height and depth.
    return Cached("ball" + std::to_string(segments), [&] { return engine::Mesh::Sphere(0.5f, segments); });
}

// One decoration: a mesh with its own lit colour at a pose in the parent's space.
engine::SceneObject& Piece(engine::SceneObject& parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                           const vec4& color, const vec3& at, const vec3& scale = vec3(1.0f),
                           const vec3& euler = vec3(0.0f)) {
    engine::SceneObject& o = parent.world().CreateObject(name, &parent.transform());
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalScale(scale);
    if (euler != vec3(0.0f)) o.transform().SetLocalEulerAngles(euler);
    o.AddComponent<engine::MeshRenderer>(std::move(mesh), engine::Material::Lit(color));
    return o;
}

vec4 Opaque(const vec3& c) { return {c, 1.0f}; }

// Points on the front of the head: x across, y up from the head's centre, pushed out to the surface.
vec3 OnFace(float x, float y, float out = 0.0f) {
    // Solves x² + y² + z² = r² for the front side: with a radius of 5, x = 3 and y = 0 give z = 4.
    // A negative `out` sinks the point below the surface and a positive one lifts it off. Points
    // beyond the radius get z = 0 instead of the root of a negative number.
    const float r = kHeadRadius + out;
    const float z = std::sqrt(std::max(0.0f, r * r - x * x - y * y));
    return {x, kHeadCenterY + y, z};
}

}  // namespace

std::shared_ptr<engine::Mesh> ShapeMesh(const Shape& shape) {
    static std::map<std::tuple<int, float, float, float>, std::shared_ptr<engine::Mesh>> cache;
    // The centre is left out of the key on purpose of sharing: shapes that differ only in centre
    // use one mesh, and SkinnedBody applies the centre itself.
    const auto key = std::make_tuple(static_cast<int>(shape.kind), shape.size.x, shape.size.y, shape.size.z);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache[key] = BuildShapeMesh(shape);
}

std::shared_ptr<engine::Mesh> SkinnedBody(const std::vector<Shape>& shapes,
                                          const std::vector<glm::mat4>& boneToRoot) {
    auto body = std::make_shared<engine::Mesh>();
    body->name = "DollBody";
    // A shape's position in the list is its bone index, so both lists must have the same order.
    // Entries beyond the shorter list are ignored.
    for (size_t bone = 0; bone < shapes.size() && bone < boneToRoot.size(); ++bone) {
        const engine::Mesh& part = *ShapeMesh(shapes[bone]);
        // Read from right to left: the shape is first moved to its centre in bone space, then
        // carried into root space.
        const glm::mat4 place = boneToRoot[bone] * glm::translate(glm::mat4(1.0f), shapes[bone].center);
        // Normals take only the upper 3×3 part, so the translation does not touch them.
        // Normalising afterwards removes a uniform scale; a non-uniform one in boneToRoot would
        // tilt them wrongly.
        const glm::mat3 turn(place);
        // Must be taken before this part's vertices are added. If 100 vertices are already there,
        // the part's index 7 becomes 107.
        const auto base = static_cast<uint32_t>(body->positions.size());
        for (size_t i = 0; i < part.positions.size(); ++i) {
            body->positions.push_back(vec3(place * vec4(part.positions[i], 1.0f)));
            body->normals.push_back(glm::normalize(turn * part.normals[i]));
            // Each vertex follows a single bone with full weight, so parts stay rigid and do not
            // blend at the joints.
            body->boneIndices.push_back(glm::uvec4(static_cast<unsigned>(bone), 0, 0, 0));
            body->boneWeights.push_back(vec4(1.0f, 0.0f, 0.0f, 0.0f));
        }
        for (uint32_t index : part.indices) body->indices.push_back(base + index);
    }
    body->Changed();
    return body;
}

void AddFace(engine::SceneObject& head, const DollSkinDescription& skin) {
    const float u = kUnit;
    const auto dot = Ball(10);
    const auto bar = Cached("bar", [] { return engine::Mesh::RoundedBox(vec3(1.0f), 0.2f, 6); });
    const float eyeX = 0.1f * u, eyeY = 0.03f * u;
    const bool bigEyes = skin.face == "surprised";
    const float eye = (bigEyes ? 0.075f : 0.06f) * u;
    auto openEye = [&](float x) {
        Piece(head, "Eye", dot, kInk, OnFace(x, eyeY, -0.01f), vec3(eye, eye * 1.2f, eye * 0.6f));
    };
    auto closedEye = [&](float x) {
        Piece(head, "EyeClosed", bar, kInk, OnFace(x, eyeY, -0.004f), vec3(0.08f * u, 0.016f * u, 0.02f * u));
    };
    const bool leftClosed = skin.face == "sleepy";
    // A wink closes only the eye on the +x side; a sleepy face closes both.
    const bool rightClosed = skin.face == "sleepy" || skin.face == "wink";
    leftClosed ? closedEye(-eyeX) : openEye(-eyeX);
    rightClosed ? closedEye(eyeX) : openEye(eyeX);
    Piece(head, "Cheek", dot, kCheek, OnFace(-0.15f * u, -0.06f * u, -0.012f),
          vec3(0.07f * u, 0.04f * u, 0.03f * u));
    Piece(head, "Cheek", dot, kCheek, OnFace(0.15f * u, -0.06f * u, -0.012f),
          vec3(0.07f * u, 0.04f * u, 0.03f * u));
    // Any face word other than these two, "wink" included, gets the smile.
    if (skin.face == "surprised") {
        Piece(head, "Mouth", dot, kInk, OnFace(0.0f, -0.1f * u, -0.01f),
              vec3(0.06f * u, 0.07f * u, 0.03f * u));
    } else if (skin.face == "sleepy") {
        Piece(head, "Mouth", bar, kInk, OnFace(0.0f, -0.1f * u, -0.004f),
              vec3(0.05f * u, 0.014f * u, 0.02f * u));
    } else {
        // A smile: little dots along a downward arc.
        for (int i = -2; i <= 2; ++i) {
            const float x = 0.025f * u * static_cast<float>(i);
            // The middle dot hangs lowest: i = 0 gives -0.1116 u, i = ±1 gives -0.1008 u and i =
            // ±2 gives -0.09 u, so the corners turn up.
            const float y = -0.09f * u - 0.012f * u * static_cast<float>(2 - std::abs(i)) * 0.9f;
            Piece(head, "Mouth", dot, kInk, OnFace(x, y, -0.008f), vec3(0.024f * u));
        }
    }
}

void AddHair(engine::SceneObject& head, const DollSkinDescription& skin) {
    // Any word but "none" gets the shell and the fringe; the styles below only add to them, so an
    // unknown word still gives plain hair.
    if (skin.hair == "none") return;
    const float u = kUnit, r = kHeadRadius;
    const vec4 color = Opaque(skin.hairColor);
    const auto ball = Ball(16);
    // A shell a little larger than the head, pulled back so the face stays clear.
    Piece(head, "Hair", ball, color, {0, kHeadCenterY + 0.12f * r, -0.3f * r}, vec3(2.0f * r * 1.12f));
    // Half its height is 0.225 r, so the lower edge ends 0.395 r above the head's centre.
    Piece(head, "Fringe", ball, color, {0, kHeadCenterY + 0.62f * r, 0.4f * r},
          vec3(1.5f * r, 0.45f * r, 0.9f * r));
    if (skin.hair == "pigtails") {
        for (float side : {-1.0f, 1.0f})
            Piece(head, "Pigtail", ball, color, {side * 1.12f * r, kHeadCenterY - 0.2f * r, -0.1f * r},
                  vec3(0.55f * r, 0.8f * r, 0.55f * r));
    } else if (skin.hair == "bun") {
        Piece(head, "Bun", ball, color, {0, kHeadCenterY + 1.05f * r, -0.35f * r}, vec3(0.7f * r));
    } else if (skin.hair == "spiky") {
        const auto spike = Cached("spike", [] { return engine::Mesh::Capsule(0.5f, 2.0f, 8); });
        for (int i = -2; i <= 2; ++i) {
            // Angles from straight up: -48, -24, 0, 24 and 48 degrees.
            const float a = 24.0f * static_cast<float>(i);
            // The spikes are centred at 0.9 r, so their roots are hidden inside the head. At 24
            // degrees this gives about x = 0.37 r and y = 0.82 r. Turning by -a about z then
            // points the spike outwards along the same direction.
            const float x = std::sin(glm::radians(a)) * r * 0.9f, y = std::cos(glm::radians(a)) * r * 0.9f;
            Piece(head, "Spike", spike, color, {x, kHeadCenterY + y, -0.05f * u},
                  vec3(0.12f * r, 0.3f * r, 0.12f * r), {0, 0, -a});
        }
    }
}

void AddHat(engine::SceneObject& head, const DollSkinDescription& skin) {
    if (skin.hat == "none") return;
    const float r = kHeadRadius;
    const vec4 color = Opaque(skin.hatColor);
    // Shared anchor for the hats, a little below the top of the head so that they sit around it
    // rather than on its tip. A word that matches no branch adds nothing.
    const vec3 top{0, kHeadCenterY + 0.78f * r, 0};
    if (skin.hat == "cap") {
        // The ball is 1.0 r high and centred at 0.83 r, so the cap covers from 0.33 r to 1.33 r
        // above the head's centre.
        Piece(head, "Cap", Ball(16), color, top + vec3(0, 0.05f * r, 0), vec3(2.1f * r, 1.0f * r, 2.1f * r));
        Piece(head, "Visor", Cached("disc", [] { return engine::Mesh::Cylinder(0.5f, 1.0f, 16); }), color,
              top + vec3(0, -0.05f * r, 0.75f * r), vec3(1.4f * r, 0.06f * r, 1.0f * r));
    } else if (skin.hat == "crown") {
        Piece(head, "Crown",
              Cached("ring20", [] { return engine::Mesh::Cylinder(0.5f, 1.0f, 20, false, false); }), color,
              top + vec3(0, 0.15f * r, 0), vec3(1.3f * r, 0.5f * r, 1.3f * r));
        const auto gem = Ball(8);
        for (int i = 0; i < 5; ++i) {
            // Five points, 72 degrees apart, on a circle of 0.65 r, which is half the ring's width
            // of 1.3 r. The first one faces forward, above the gem, which sits slightly further
            // out at 0.67 r.
            const float a = glm::radians(72.0f * static_cast<float>(i));
            Piece(head, "CrownPoint", gem, color,
                  top + vec3(0.65f * r * std::sin(a), 0.45f * r, 0.65f * r * std::cos(a)), vec3(0.22f * r));
        }
        Piece(head, "Gem", gem, {0.85f, 0.1f, 0.3f, 1.0f}, top + vec3(0, 0.15f * r, 0.67f * r),
              vec3(0.2f * r));
    } else if (skin.hat == "beanie") {
        Piece(head, "Beanie", Ball(16), color, top + vec3(0, -0.12f * r, -0.05f * r),
              vec3(2.2f * r, 1.3f * r, 2.2f * r));
        Piece(head, "Pompom", Ball(10), vec4(1.0f), top + vec3(0, 0.55f * r, -0.05f * r), vec3(0.45f * r));
    } else if (skin.hat == "bow") {
        const auto loop = Ball(10);
        // The bow sits off-centre on the +x side. Its loops are tilted by opposite angles, so both
        // outer ends droop.
        const vec3 at = top + vec3(0.55f * r, 0.0f, 0.1f * r);
        Piece(head, "Bow", loop, color, at + vec3(-0.28f * r, 0, 0), vec3(0.55f * r, 0.35f * r, 0.2f * r),
              {0, 0, 20});
        Piece(head, "Bow", loop, color, at + vec3(0.28f * r, 0, 0), vec3(0.55f * r, 0.35f * r, 0.2f * r),
              {0, 0, -20});
        Piece(head, "BowKnot", loop, color, at, vec3(0.22f * r));
    }
}

// Glasses hang from the head and the other accessories from the torso, so each moves with the
// right bone. The scarf takes the hat colour, even when the skin wears no hat.
void AddAccessory(engine::SceneObject& torso, engine::SceneObject& head, const DollSkinDescription& skin) {
    const float u = kUnit, r = kHeadRadius;
    if (skin.accessory == "scarf") {
        Piece(torso, "Scarf", Cached("band", [] { return engine::Mesh::Cylinder(0.5f, 1.0f, 18); }),
              Opaque(skin.hatColor), {0, 0.43f * u, 0}, vec3(0.44f * u, 0.08f * u, 0.34f * u));
        Piece(torso, "ScarfEnd", Cached("tab", [] { return engine::Mesh::RoundedBox(vec3(1.0f), 0.2f, 4); }),
              Opaque(skin.hatColor), {0.1f * u, 0.3f * u, 0.17f * u}, vec3(0.08f * u, 0.22f * u, 0.03f * u),
              {0, 0, 10});
    } else if (skin.accessory == "necklace") {
        Piece(torso, "Necklace",
              Cached("ring18", [] { return engine::Mesh::Cylinder(0.5f, 1.0f, 18, false, false); }),
              {1.0f, 0.85f, 0.3f, 1.0f}, {0, 0.4f * u, 0.0f}, vec3(0.36f * u, 0.03f * u, 0.33f * u));
        Piece(torso, "Pendant", Ball(10), {0.3f, 0.7f, 1.0f, 1.0f}, {0, 0.33f * u, 0.16f * u},
              vec3(0.06f * u));
    } else if (skin.accessory == "glasses") {
        const auto rim =
            Cached("ring16", [] { return engine::Mesh::Cylinder(0.5f, 1.0f, 16, false, false); });
        // Same x and y as the eyes in AddFace, so a change there has to be repeated here. The
        // ring's axis is +y; the turn of 90 degrees about x makes it face forward.
        for (float side : {-1.0f, 1.0f})
            Piece(head, "Lens", rim, kInk, OnFace(side * 0.1f * u, 0.03f * u, 0.015f),
                  vec3(0.14f * u, 0.03f * u, 0.14f * u), {90, 0, 0});
        Piece(head, "Bridge", Cached("box", [] { return engine::Mesh::Box(vec3(1.0f)); }), kInk,
              OnFace(0.0f, 0.04f * u, 0.012f), vec3(0.06f * u, 0.012f * u, 0.012f * u));
        (void)r;
    } else if (skin.accessory == "backpack") {
        // Negative z is behind the doll, as OnFace puts the face on the positive side.
        Piece(torso, "Backpack",
              Cached("pack", [] { return engine::Mesh::RoundedBox(vec3(1.0f), 0.25f, 6); }),
              {0.55f, 0.35f, 0.2f, 1.0f}, {0, 0.18f * u, -0.2f * u}, vec3(0.36f * u, 0.4f * u, 0.14f * u));
    }
}

// The label is returned without a number, so the caller has to fill in its text. It belongs to the
// label object, and the reference is valid only as long as that object lives.
engine::ui::Text& AddLevelBadge(engine::SceneObject& torso) {
    engine::World& w = torso.world();
    engine::SceneObject& badge = w.CreateObject("LevelBadge", &torso.transform());
    badge.transform().SetLocalPosition({0, 0.16f * kUnit, 0.17f * kUnit});
    auto& canvas = badge.AddComponent<engine::ui::Canvas>();
    canvas.mode = engine::ui::CanvasMode::WorldSpace;
    // At this scale the 100 × 80 canvas measures 0.35 × 0.28 world units before any scaling of the
    // doll.
    canvas.worldUnitsPerCanvasUnit = 0.0035f;
    badge.AddComponent<engine::ui::RectTransform>().sizeDelta = {100.0f, 80.0f};
    // Keeps the number readable while the torso tumbles.
    badge.AddComponent<WorldspaceCanvas>();
    engine::SceneObject& label = w.CreateObject("Number", &badge.transform());
    label.AddComponent<engine::ui::RectTransform>().Stretch();
    auto& text = label.AddComponent<engine::ui::Text>();
    text.fontSize = 72.0f;
    text.color = vec4(1.0f);
    text.outlineWidth = 5.0f;
    return text;
}

}  // namespace dolljar::looks
