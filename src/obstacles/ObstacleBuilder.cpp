/*
 * Turns level descriptions into scene objects made of colliders, behaviour components and simple
 * meshes. BuildObstacle creates a root and hands it to the builder for its kind, which fills in
 * the root and its children; the reward flag and layer come last because the layer pass walks the
 * finished tree. The builders share small helpers for children, looks, slabs and kinematic bodies,
 * and take the jar's depth from JarDepth. GrenadeTemplate and the ExplosionTemplate inside it
 * instead return recipes that assemble their objects when cloned.
 */
#include "obstacles/ObstacleBuilder.h"

#include <cmath>
#include <memory>

#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "obstacles/Fan.h"
#include "obstacles/Grenade.h"
#include "obstacles/Mill.h"
#include "obstacles/Pikes.h"
#include "obstacles/PinballPetal.h"
#include "obstacles/Platform.h"
#include "obstacles/Saw.h"
#include "obstacles/Spring.h"
#include "obstacles/SpringCollider.h"
#include "obstacles/WindStreaks.h"
#include "obstacles/WindZone.h"
#include "throwing/Colba.h"
#include "throwing/JarBuilder.h"

namespace dolljar {
namespace {

using engine::SceneObject;
using Kind = ObstacleDescription::Kind;

// Replaces the usual colour of the main part on a paying bumper, mill, platform, petal, fan or
// spring. Saws and pikes keep their own colours and show only the white mark.
const glm::vec4 kRewardGold{1.0f, 0.78f, 0.25f, 1.0f};  // these pay
const glm::vec4 kPlain{0.55f, 0.6f, 0.78f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kSteel{0.62f, 0.66f, 0.74f, 1.0f};
const glm::vec4 kDarkSteel{0.24f, 0.26f, 0.32f, 1.0f};
const glm::vec4 kDanger{0.9f, 0.22f, 0.25f, 1.0f};
const glm::vec4 kMillWood{0.8f, 0.45f, 0.2f, 1.0f};
const glm::vec4 kPetalPink{0.98f, 0.45f, 0.7f, 1.0f};
const glm::vec4 kFanBlue{0.18f, 0.5f, 0.92f, 1.0f};
const glm::vec4 kSpringRed{0.95f, 0.32f, 0.3f, 1.0f};

// A little bounce makes a hit read as a hit.
std::shared_ptr<engine::PhysicsMaterial> BumperMaterial() {
    // One material is shared by the slabs, pegs and posts, so changing it through one of them
    // would change them all.
    static auto material = std::make_shared<engine::PhysicsMaterial>(engine::PhysicsMaterial{0.4f, 0.45f});
    return material;
}

// Reads a default-built JarLayout, so a depth set on some other layout object is not seen here.
float JarDepth() { return JarLayout{}.depth; }

// Position and angle are relative to the parent, and the angle is in degrees. The world creates
// the object, so callers hold a reference and do not own it.
SceneObject& Child(SceneObject& parent, const std::string& name, const glm::vec3& at = glm::vec3(0.0f),
                   float angleZ = 0.0f) {
    SceneObject& object = parent.world().CreateObject(name, &parent.transform());
    object.transform().SetLocalPosition(at);
    if (angleZ != 0.0f) object.transform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, angleZ));
    return object;
}

// Adds a renderer and no collider: a part that gets only a look does not touch the dolls.
void Look(SceneObject& object, std::shared_ptr<engine::Mesh> mesh, const glm::vec4& color) {
    object.AddComponent<engine::MeshRenderer>(std::move(mesh), engine::Material::Lit(color));
}

// A cylinder look lying along z (the engine's cylinders stand along y).
SceneObject& Disc(SceneObject& parent, const std::string& name, float radius, float thickness, float z,
                  const glm::vec4& color) {
    SceneObject& disc = Child(parent, name, glm::vec3(0.0f, 0.0f, z));
    disc.transform().SetLocalEulerAngles(glm::vec3(90.0f, 0.0f, 0.0f));
    Look(disc, engine::Mesh::Cylinder(radius, thickness), color);
    return disc;
}

// Obstacles span the jar's depth, so a doll cannot slip past in front or behind.
engine::BoxCollider& Slab(SceneObject& object, glm::vec2 size) {
    // The depth of the box is fixed to the jar's, so callers give only width and height. The
    // matching looks are a little shallower, 0.85 to 0.9 of the depth.
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.SetSize(glm::vec3(size.x, size.y, JarDepth()));
    box.SetMaterial(BumperMaterial());
    return box;
}

// For parts that are moved by code: such a body pushes dolls, but neither contacts nor gravity
// move it.
void Kinematic(SceneObject& object) {
    auto& body = object.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
}

// A white plus on the front face says "hit me and score", without words and without colour alone.
void RewardMark(SceneObject& object, float size) {
    // The front is towards negative z. Half the depth reaches the face of a full-depth collider,
    // and 0.02 more keeps the plus clear of it.
    const float z = -JarDepth() * 0.5f - 0.02f;
    SceneObject& mark = Child(object, "RewardMark", glm::vec3(0.0f, 0.0f, z));
    // Capped so that a big obstacle does not get a huge plus: a size of 1.6 gives arms 0.6 long
    // and 0.168 thick.
    const float arm = std::min(size, 0.6f);
    Look(Child(mark, "Across"), engine::Mesh::Box(glm::vec3(arm, arm * 0.28f, 0.04f)), kWhite);
    Look(Child(mark, "Up"), engine::Mesh::Box(glm::vec3(arm * 0.28f, arm, 0.04f)), kWhite);
}

// Reward obstacles are on the reward layer: every object of theirs with a solid collider (a fan's wind
// is not something a doll hits).
void SetRewardLayer(SceneObject& object) {
    // The layer is set object by object, because solid colliders often sit on children, such as a
    // mill's arms or a platform's posts. Objects with only a look keep their layer.
    auto* collider = object.GetComponent<engine::Collider>();
    if (collider && !collider->IsTrigger()) object.SetLayer(Obstacle::kRewardLayer);
    for (const auto& child : object.Children()) SetRewardLayer(*child);
}

void BuildBumper(SceneObject& object, const ObstacleDescription& o) {
    object.AddComponent<Wall>();
    const glm::vec4 color = o.reward ? kRewardGold : kPlain;
    const float depth = JarDepth();
    // A round bumper takes size.x as its diameter; size.y then matters only for the size of the
    // reward mark.
    if (o.shape == ObstacleDescription::Shape::Round) {
        auto& peg = object.AddComponent<engine::CapsuleCollider>();
        // Direction 2 lays the capsule along z, so the player sees its round section.
        peg.SetDirection(2);
        peg.SetRadius(o.size.x * 0.5f);
        peg.SetHeight(depth);
        peg.SetMaterial(BumperMaterial());
        Disc(object, "Look", o.size.x * 0.5f, depth * 0.9f, 0.0f, color);
    } else {
        Slab(object, o.size);
        // A corner radius of 0.45 of the height is just under half, which gives nearly round ends
        // without the corners meeting.
        Look(object, engine::Mesh::RoundedBox(glm::vec3(o.size.x, o.size.y, depth * 0.9f), o.size.y * 0.45f),
             color);
    }
    if (o.reward) RewardMark(object, std::min(o.size.x, o.size.y) * 0.8f);
}

// The root carries the component and the single kinematic body, and the arms are child slabs.
// Turning the root therefore carries the colliders and looks round together.
void BuildMill(SceneObject& object, const ObstacleDescription& o) {
    auto& mill = object.AddComponent<Mill>();
    mill._rotationSpeed = o.speed;
    Kinematic(object);
    const float depth = JarDepth();
    const glm::vec4 color = o.reward ? kRewardGold : kMillWood;
    for (int i = 0; i < o.arms; ++i) {
        // Each arm is a whole bar through the centre, so half a turn is shared out: 2 arms stand
        // at 0 and 90 degrees and form a cross, 3 stand at 0, 60 and 120. With no arms the loop
        // does not run, so nothing is divided by zero.
        const float angle = 180.0f * static_cast<float>(i) / static_cast<float>(o.arms);
        SceneObject& arm = Child(object, "Arm" + std::to_string(i), glm::vec3(0.0f), angle);
        Slab(arm, o.size);
        Look(arm, engine::Mesh::RoundedBox(glm::vec3(o.size.x, o.size.y, depth * 0.85f), o.size.y * 0.45f),
             color);
        // A darker tip at each end shows the turn even on a round hub.
        for (float side : {-1.0f, 1.0f}) {
            // The tip is centred half an arm height in from the end: for an arm of 3 by 0.4 that
            // is 1.5 - 0.2 = 1.3 from the middle. At 0.43 of the depth it shows just in front of
            // the arm's look, which ends at 0.425.
            SceneObject& tip = Child(
                arm, "Tip", glm::vec3(side * (o.size.x * 0.5f - o.size.y * 0.5f), 0.0f, -depth * 0.43f));
            Look(tip, engine::Mesh::Box(glm::vec3(o.size.y * 0.9f, o.size.y * 1.02f, 0.04f)), kDarkSteel);
        }
    }
    Disc(object, "Hub", o.size.y * 0.9f, depth * 0.95f, 0.0f, kDarkSteel);
    if (o.reward) RewardMark(object, o.size.y * 1.2f);
}

// The one capsule on the root does all the touching; blades, teeth, slots and hub are looks that
// turn with it.
void BuildSaw(SceneObject& object, const ObstacleDescription& o) {
    auto& saw = object.AddComponent<Saw>();
    saw._rotationSpeed = o.speed;
    Kinematic(object);
    const float radius = o.size.x * 0.5f;
    const float depth = JarDepth();
    auto& blade = object.AddComponent<engine::CapsuleCollider>();
    blade.SetDirection(2);
    blade.SetRadius(radius);
    // Adding a radius at each end keeps the caps outside the jar's depth, so a doll meets the full
    // radius wherever it lies between front and back.
    blade.SetHeight(depth + 2.0f * radius);  // the rounded ends stick out past the glass
    // A blade on each face of the jar's slab and a hub between them; teeth stick out of each rim.
    const int teeth = std::max(8, static_cast<int>(std::round(radius * 16.0f)));
    const float tooth = std::max(0.16f, radius * 0.34f);
    for (float face : {-1.0f, 1.0f}) {
        const float z = face * depth * 0.38f;
        Disc(object, face < 0 ? "FrontBlade" : "BackBlade", radius * 0.92f, 0.1f, z, kSteel);
        for (int i = 0; i < teeth; ++i) {
            const float a = 360.0f * static_cast<float>(i) / static_cast<float>(teeth);
            // Both units are needed: cos and sin take radians, while Child takes degrees.
            const float rad = glm::radians(a);
            const glm::vec3 at(std::cos(rad) * radius * 0.9f, std::sin(rad) * radius * 0.9f, z);
            // A square turned 45° and half sunk in the rim shows as a triangle; leaning forward like teeth
            // do.
            SceneObject& t = Child(object, "Tooth", at, a + 45.0f + 15.0f);
            Look(t, engine::Mesh::Box(glm::vec3(tooth, tooth, 0.1f)), kDarkSteel);
        }
    }
    // Slots on the front blade make its spin easy to see.
    for (int i = 0; i < 3; ++i) {
        // The slot is a turned pivot at the centre and the bar is offset along its x, so the
        // rotation also places the bar. The 0.06 is half the blade's thickness of 0.1 plus half
        // the bar's 0.02, which rests the bar on the blade's face.
        SceneObject& slot = Child(object, "Slot", glm::vec3(0.0f, 0.0f, -depth * 0.38f - 0.06f), 120.0f * i);
        SceneObject& bar = Child(slot, "Bar", glm::vec3(radius * 0.5f, 0.0f, 0.0f));
        Look(bar, engine::Mesh::Box(glm::vec3(radius * 0.45f, radius * 0.12f, 0.02f)), kDarkSteel);
    }
    Disc(object, "Hub", radius * 0.22f, depth * 0.9f, 0.0f, kDanger);
    if (o.reward) RewardMark(object, radius * 0.5f);
}

void BuildPlatform(SceneObject& object, const ObstacleDescription& o) {
    auto& platform = object.AddComponent<Platform>();
    // The full size goes to the component before SetCylinder is called on it below; the bar itself
    // is only half as tall.
    platform._width = o.size.x;
    platform._height = o.size.y;
    const float depth = JarDepth();
    const glm::vec4 color = o.reward ? kRewardGold : kPlain;
    SceneObject& bar = Child(object, "Platform");
    const glm::vec2 barSize(o.size.x, o.size.y * 0.5f);
    Slab(bar, barSize);
    Look(bar, engine::Mesh::RoundedBox(glm::vec3(barSize.x, barSize.y, depth * 0.85f), barSize.y * 0.45f),
         color);
    platform._platform = &bar;
    // Posts: unit cylinders along y, scaled across by SetCylinder; they stand through the bar's ends.
    const float postLength = std::max(o.size.y * 2.2f, 0.8f);
    for (bool isLeft : {true, false}) {
        SceneObject& post = Child(object, isLeft ? "LeftCylinder" : "RightCylinder");
        post.transform().SetLocalScale(glm::vec3(1.0f, postLength, 1.0f));
        auto& collider = post.AddComponent<engine::CapsuleCollider>();
        collider.SetRadius(0.5f);
        collider.SetHeight(1.0f);
        collider.SetMaterial(BumperMaterial());
        Look(post, engine::Mesh::Cylinder(0.5f, 1.0f), kDarkSteel);
        post.SetActive(false);  // switched on where SetCylinder puts it
        (isLeft ? platform._leftCylinder : platform._rightCylinder) = &post;
        // Called after the post is complete and its handle stored, so SetCylinder finds the
        // platform fully filled in for this side.
        platform.SetCylinder(post, isLeft);
    }
    // The mark hangs on the bar, not on the root, so it goes wherever the bar goes.
    if (o.reward) RewardMark(bar, barSize.y * 1.6f);
}

void BuildPetal(SceneObject& object, const ObstacleDescription& o) {
    auto& petal = object.AddComponent<PinballPetal>();
    petal._hitAngle = o.hitAngle;
    petal._hitSpeed = o.hitSpeed;
    petal._hitCooldown = o.hitCooldown;
    Kinematic(object);
    const float depth = JarDepth();
    const glm::vec4 color = o.reward ? kRewardGold : kPetalPink;
    // The pivot is the object's origin; the petal reaches out along its +x.
    SceneObject& leaf = Child(object, "Leaf", glm::vec3(o.size.x * 0.5f, 0.0f, 0.0f));
    Slab(leaf, o.size);
    Look(leaf, engine::Mesh::RoundedBox(glm::vec3(o.size.x, o.size.y, depth * 0.85f), o.size.y * 0.48f),
         color);
    // A stripe along the leaf: the swing reads as a turn, not a wobble.
    SceneObject& stripe = Child(leaf, "Stripe", glm::vec3(0.0f, 0.0f, -depth * 0.43f));
    Look(stripe, engine::Mesh::Box(glm::vec3(o.size.x * 0.7f, o.size.y * 0.25f, 0.03f)), kWhite);
    Disc(object, "Pivot", o.size.y * 0.75f, depth * 0.95f, 0.0f, kDarkSteel);
    if (o.reward) RewardMark(leaf, o.size.y * 1.3f);
}

void BuildPikes(SceneObject& object, const ObstacleDescription& o) {
    object.AddComponent<Pikes>();
    const float depth = JarDepth();
    // The base lies at the bottom, the spikes point up along the object's +y.
    const float baseHeight = o.size.y * 0.3f;
    // This box over the full size is the only collider; base, spikes and warning line are looks.
    Slab(object, o.size);
    SceneObject& base = Child(object, "Base", glm::vec3(0.0f, -o.size.y * 0.5f + baseHeight * 0.5f, 0.0f));
    Look(base, engine::Mesh::Box(glm::vec3(o.size.x, baseHeight, depth * 0.9f)), kDarkSteel);
    const float spikeHeight = o.size.y - baseHeight;
    // For a size of 3 by 1 the base is 0.3 and the spikes have 0.7 left, so 3 / 0.63 = 4.76 is cut
    // to 4 spikes with a pitch of 0.75. Narrow pikes still get 2.
    const int spikes = std::max(2, static_cast<int>(o.size.x / (spikeHeight * 0.9f)));
    const float pitch = o.size.x / static_cast<float>(spikes);
    const float side = pitch / std::sqrt(2.0f);  // a square turned 45° is `pitch` wide
    // Three rows fill the depth. Only the front one has a negative z, so it alone gets the
    // brighter steel and stands out from the rows behind.
    for (float z : {-depth * 0.3f, depth * 0.05f, depth * 0.35f}) {
        for (int i = 0; i < spikes; ++i) {
            const float x = -o.size.x * 0.5f + pitch * (static_cast<float>(i) + 0.5f);
            // Each square is centred on the top of the base, so its lower half is sunk and the
            // upper half shows as a triangle. With a pitch of 0.75 the tip stands 0.375 above the
            // base.
            SceneObject& spike =
                Child(object, "Spike", glm::vec3(x, -o.size.y * 0.5f + baseHeight, z), 45.0f);
            Look(spike, engine::Mesh::Box(glm::vec3(side, side, 0.12f)), z < 0.0f ? kSteel : kDarkSteel);
        }
    }
    // A red tip line says "danger" from afar.
    SceneObject& warn =
        Child(object, "Warning", glm::vec3(0.0f, -o.size.y * 0.5f + baseHeight * 0.5f, -depth * 0.46f));
    Look(warn, engine::Mesh::Box(glm::vec3(o.size.x, baseHeight * 0.35f, 0.02f)), kDanger);
    if (o.reward) RewardMark(base, baseHeight);
}

void BuildFan(SceneObject& object, const ObstacleDescription& o) {
    auto& fan = object.AddComponent<Fan>();
    fan._rotationSpeed = o.speed;
    const float depth = JarDepth();
    const float span = o.size.x;
    const float housing = 0.45f;
    // The housing dolls can land on, then the blades above it, then the wind.
    SceneObject& base = Child(object, "Housing");
    // The only solid collider of the fan; the blades have none, so they cannot strike a doll.
    Slab(base, glm::vec2(span, housing));
    Look(base, engine::Mesh::RoundedBox(glm::vec3(span, housing, depth * 0.9f), housing * 0.45f),
         o.reward ? kRewardGold : kFanBlue);
    SceneObject& blades = Child(object, "Blades", glm::vec3(0.0f, housing * 0.5f + 0.12f, 0.0f));
    fan._activePart = &blades;
    Look(Child(blades, "Hub"), engine::Mesh::Cylinder(0.14f, 0.2f), kDarkSteel);
    for (int i = 0; i < 4; ++i) {
        SceneObject& arm = Child(blades, "Blade" + std::to_string(i));
        // The arm holds the turn about y and the vane below it holds the offset and the pitch, so
        // each vane tilts about its own length. A vane reaches from 0.05 to 0.47 of the span,
        // inside the housing's half width.
        arm.transform().SetLocalEulerAngles(glm::vec3(0.0f, 90.0f * i, 0.0f));
        SceneObject& blade = Child(arm, "Vane", glm::vec3(span * 0.26f, 0.0f, 0.0f));
        blade.transform().SetLocalEulerAngles(glm::vec3(28.0f, 0.0f, 0.0f));  // pitched, so it catches light
        Look(blade, engine::Mesh::RoundedBox(glm::vec3(span * 0.42f, 0.05f, 0.32f), 0.02f), kWhite);
    }
    // Raised by half its reach so that it starts on top of the housing: with a reach of 4 the
    // centre is at 2.225 and the zone covers 0.225 to 4.225.
    SceneObject& zone = Child(object, "WindZone", glm::vec3(0.0f, housing * 0.5f + o.reach * 0.5f, 0.0f));
    auto& trigger = zone.AddComponent<engine::BoxCollider>();
    trigger.SetSize(glm::vec3(span, o.reach, JarDepth()));
    // As a trigger it lets dolls pass through, and SetRewardLayer leaves it off the reward layer.
    trigger.SetIsTrigger(true);
    zone.AddComponent<WindZone>()._windForce = o.windForce;
    auto& streaks = zone.AddComponent<WindStreaks>();
    // The streaks get the same width and reach as the trigger, so the visible wind matches the
    // area that pushes.
    streaks.size = glm::vec2(span, o.reach);
    streaks.zFront = -depth * 0.45f;
    if (o.reward) RewardMark(base, housing);
}

void BuildSpring(SceneObject& object, const ObstacleDescription& o) {
    // Both branches give references, so `spring` is the component on the object in either case and
    // the settings below reach it.
    Spring& spring = o.constant ? object.AddComponent<SpringConstant>() : object.AddComponent<Spring>();
    spring._fireStrenght = o.fireStrenght;
    spring._fireTime = o.fireTime;
    spring._cooldownTime = o.cooldownTime;
    spring._fireDelay = o.fireDelay;
    const float depth = JarDepth();
    const float width = o.size.x;
    const float coil = o.size.y;  // rest height of the coil at y scale 1
    const float baseHeight = 0.18f;
    SceneObject& base = Child(object, "Base");
    Slab(base, glm::vec2(width, baseHeight));
    Look(base, engine::Mesh::Box(glm::vec3(width, baseHeight, depth * 0.9f)), kDarkSteel);
    // The coil: a zig-zag of bars in a unit-tall frame whose y scale the shot tweens.
    SceneObject& active = Child(object, "ActiveSpring", glm::vec3(0.0f, baseHeight * 0.5f, 0.0f));
    active.transform().SetLocalScale(glm::vec3(1.0f));
    spring._activeSpring = &active;
    constexpr int kTurns = 5;
    const float rise = coil / kTurns;
    // For a coil 1 high and 1 wide each bar rises 0.2 over 0.6, a lean of about 18.4 degrees.
    // Alternating the sign makes the zig-zag.
    const float lean = glm::degrees(std::atan2(rise, width * 0.6f));
    for (int i = 0; i < kTurns; ++i) {
        SceneObject& bar =
            Child(active, "Coil" + std::to_string(i), glm::vec3(0.0f, rise * (i + 0.5f), -depth * 0.2f),
                  (i % 2 == 0) ? lean : -lean);
        Look(bar, engine::Mesh::Box(glm::vec3(width * 0.66f, 0.07f, 0.12f)), kSteel);
        SceneObject& back =
            Child(active, "CoilBack" + std::to_string(i), glm::vec3(0.0f, rise * (i + 0.5f), depth * 0.2f),
                  (i % 2 == 0) ? lean : -lean);
        Look(back, engine::Mesh::Box(glm::vec3(width * 0.66f, 0.07f, 0.12f)), kDarkSteel);
    }
    // The plate on top, which rides on the coil's top (moved, not scaled, so it throws).
    const float plate = 0.2f;
    // A sibling of the coil, since a child would be squashed by its scale. With a coil of 1 the
    // plate's centre rests at 0.09 + 1 + 0.1 = 1.19.
    SceneObject& top = Child(object, "Top", glm::vec3(0.0f, baseHeight * 0.5f + coil + plate * 0.5f, 0.0f));
    Kinematic(top);
    Slab(top, glm::vec2(width, plate));
    Look(top, engine::Mesh::RoundedBox(glm::vec3(width, plate, depth * 0.9f), plate * 0.45f),
         o.reward ? kRewardGold : kSpringRed);
    auto& surface = top.AddComponent<SpringCollider>();
    // The same height measured from the coil's foot, hence without half the base: 1.1 there is
    // 1.19 from the root.
    surface.SetTopPoint(glm::vec3(0.0f, coil + plate * 0.5f, 0.0f));
    spring._springCollider = &surface;
    // Chevrons on the plate point the way it throws.
    SceneObject& arrow = Child(top, "Arrow", glm::vec3(0.0f, 0.0f, -depth * 0.46f), 45.0f);
    Look(arrow, engine::Mesh::Box(glm::vec3(plate * 0.6f, plate * 0.6f, 0.02f)), kWhite);
    if (o.reward) RewardMark(base, baseHeight);
}

engine::Template ExplosionTemplate() {
    return engine::Template("GrenadeExplosion", [](SceneObject& root) {
        // Fire, then smoke, then a quick flash ball that swells and fades.
        struct BurstLook {
            glm::vec4 color;
            int count;
            float speed, lifetime, size, gravity;
        };
        // The rows are filled by position, so their order must follow the fields: colour, count,
        // speed, lifetime, size, gravity.
        const BurstLook bursts[] = {
            {{1.0f, 0.72f, 0.2f, 1.0f}, 60, 9.0f, 0.55f, 0.38f, 1.0f},
            {{1.0f, 0.35f, 0.12f, 1.0f}, 40, 5.5f, 0.7f, 0.5f, 0.5f},
            {{0.35f, 0.33f, 0.32f, 0.85f}, 30, 2.5f, 1.1f, 0.7f, -1.5f},
        };
        int i = 0;
        for (const BurstLook& b : bursts) {
            SceneObject& object = Child(root, "Burst" + std::to_string(i++));
            auto& burst = object.AddComponent<engine::ParticleBurst>();
            burst.startColor = b.color;
            burst.count = b.count;
            burst.speed = b.speed;
            burst.lifetime = b.lifetime;
            burst.startSize = b.size;
            burst.gravity = b.gravity;
            burst.spread = 180.0f;
            // Nothing here calls Play, so the bursts have to start by themselves.
            burst.playOnEnable = true;
        }
        SceneObject& flash = Child(root, "Flash");
        flash.AddComponent<engine::MeshRenderer>(engine::Mesh::Sphere(0.5f, 20),
                                                 engine::Material::Unlit(glm::vec4(1.0f, 0.95f, 0.7f, 1.0f)));
        flash.transform().SetLocalScale(glm::vec3(0.6f));
        engine::Tween::Scale(flash.transform(), glm::vec3(3.2f), 0.18f).SetEase(engine::Ease::OutQuad);
        // Both tweens drive the same scale, so the shrink waits exactly as long as the growth
        // lasts. The flash is gone after 0.3 seconds; change the two 0.18 values together.
        engine::Tween::Scale(flash.transform(), glm::vec3(0.0f), 0.12f).SetDelay(0.18f);
        // Everything has played out by then.
        engine::World* world = &root.world();
        // The burst may be destroyed early, for example with its parent, so the callback checks a
        // handle and does not keep a reference to the root.
        engine::Handle<SceneObject> self(&root);
        // A tween that changes nothing serves as a timer. Its 1.4 seconds must stay above the
        // longest particle lifetime, 1.1 for the smoke, or the burst would be cut off.
        engine::Tween::Float(
            root, [] { return 0.0f; }, [](float) {}, 1.0f, 1.4f)
            .OnComplete([world, self] {
                if (self) world->Destroy(*self);
            });
    });
}

}  // namespace

SceneObject& BuildObstacle(SceneObject& levelRoot, const ObstacleDescription& o, const std::string& name) {
    SceneObject& object = Child(levelRoot, name, glm::vec3(o.position.x, o.position.y, 0.0f), o.angle);
    // A new kind needs a case here; without one the result is a named but empty object.
    switch (o.kind) {
        case Kind::Bumper:
            BuildBumper(object, o);
            break;
        case Kind::Mill:
            BuildMill(object, o);
            break;
        case Kind::Saw:
            BuildSaw(object, o);
            break;
        case Kind::Platform:
            BuildPlatform(object, o);
            break;
        case Kind::Petal:
            BuildPetal(object, o);
            break;
        case Kind::Pikes:
            BuildPikes(object, o);
            break;
        case Kind::Fan:
            BuildFan(object, o);
            break;
        case Kind::Spring:
            BuildSpring(object, o);
            break;
    }
    // Fan is not derived from Obstacle, so it has no such flag and the lookup can come back empty.
    // The layer below is set either way.
    if (auto* obstacle = object.GetComponent<Obstacle>()) obstacle->SetRewardOnHit(o.reward);
    if (o.reward) SetRewardLayer(object);
    return object;
}

// Objects are named by their place in the list, from Obstacle0 on, so reordering the level data
// renames them. An empty list builds nothing.
void BuildObstacles(SceneObject& levelRoot, const std::vector<ObstacleDescription>& obstacles) {
    for (size_t i = 0; i < obstacles.size(); ++i)
        BuildObstacle(levelRoot, obstacles[i], "Obstacle" + std::to_string(i));
}

engine::Template GrenadeTemplate(Colba* jar, engine::Transform* effectsParent) {
    // The recipe runs later, whenever a grenade is cloned, so it captures handles in place of raw
    // pointers that could dangle by then.
    engine::Handle<Colba> jarHandle(jar);
    engine::Handle<SceneObject> parent(effectsParent ? &effectsParent->sceneObject() : nullptr);
    return engine::Template("Grenade", [jarHandle, parent](SceneObject& root) {
        auto& grenade = root.AddComponent<Grenade>();
        grenade.SetJar(jarHandle.Get());
        grenade.SetEffectsParent(parent ? &parent->transform() : nullptr);
        grenade._explosion = ExplosionTemplate();
        auto& body = root.AddComponent<engine::Rigidbody>();
        body.SetMass(1.5f);
        // A small body thrown fast could pass through a thin collider between two steps;
        // continuous detection sweeps its path.
        body.SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
        constexpr float kRadius = 0.42f;
        // The collider stays a sphere of 0.42, while the shell's look is stretched to about 0.47
        // up and down.
        root.AddComponent<engine::SphereCollider>().SetRadius(kRadius);
        // Olive shell with ribs, a grey cap and lever, a ring pin and a red fuse light.
        const glm::vec4 olive{0.33f, 0.45f, 0.22f, 1.0f};
        SceneObject& shell = Child(root, "Shell");
        shell.transform().SetLocalScale(glm::vec3(1.0f, 1.12f, 1.0f));
        Look(shell, engine::Mesh::Sphere(kRadius, 24), olive);
        for (float y : {-0.16f, 0.0f, 0.16f}) {
            SceneObject& rib = Child(root, "Rib", glm::vec3(0.0f, y, 0.0f));
            // The sphere's radius at height y, plus 3 percent so the rib shows outside the shell:
            // 0.16 up gives about 0.388, then 0.4. The floor of 0.01 keeps the root's argument
            // positive if the radius is made smaller than a rib's height.
            const float r = std::sqrt(std::max(kRadius * kRadius - y * y, 0.01f)) * 1.03f;
            Look(rib, engine::Mesh::Cylinder(r, 0.05f), glm::vec4(0.24f, 0.33f, 0.16f, 1.0f));
        }
        SceneObject& cap = Child(root, "Cap", glm::vec3(0.0f, kRadius * 1.05f, 0.0f));
        Look(cap, engine::Mesh::Cylinder(0.14f, 0.16f), kDarkSteel);
        SceneObject& lever = Child(root, "Lever", glm::vec3(0.14f, kRadius * 0.7f, -0.05f), -25.0f);
        Look(lever, engine::Mesh::Box(glm::vec3(0.08f, 0.42f, 0.1f)), kSteel);
        SceneObject& ring = Child(root, "PinRing", glm::vec3(-0.2f, kRadius * 1.12f, 0.0f));
        ring.transform().SetLocalEulerAngles(glm::vec3(90.0f, 0.0f, 0.0f));
        Look(ring, engine::Mesh::Cylinder(0.11f, 0.03f, 20, false, false),
             glm::vec4(0.95f, 0.8f, 0.3f, 1.0f));
        SceneObject& light = Child(root, "Fuse", glm::vec3(0.0f, kRadius * 1.15f, -0.1f));
        Look(light, engine::Mesh::Sphere(0.06f, 10), kDanger);
    });
}

}  // namespace dolljar
