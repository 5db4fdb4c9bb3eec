/*
 * Builds a scene for looking over loaded humanoid characters: rigs with other bone names, absent
 * bones or another scale, playing the same clips. Each file is loaded once and placed as one or
 * more animated rigs; two get a WalkInCircle that moves them, and one has its body hidden while a
 * BoneGizmo draws its skeleton. Place and Walker pass a null through, so a character that did not
 * load is left out and the rest of the scene still stands.
 */
#include "tools/CharactersScene.h"

#include <cmath>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/anim/Character.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tools/DeveloperTools.h"

namespace dolljar {

namespace {

using engine::Animator;
using engine::HumanBone;
using engine::SceneObject;

// Walks its object around a circle at the pace of the walk clip, facing the way it goes.
class WalkInCircle : public engine::Component {
public:
    glm::vec3 centre{0.0f};
    // Must not be 0: it divides the speed.
    float radius = 1.5f;  // metres
    float speed = 1.0f;   // metres per second along the circle; negative walks clockwise
    float angle = 0.0f;   // radians, where on the circle it starts

protected:
    void OnFrame(const engine::FrameTime& time) override {  // frame clock, scaled
        // Arc length over radius gives the turn: 1.05 m/s at 1.8 m is 0.58 rad/s, a round in about
        // 10.8 s. A larger radius keeps the walking pace and lengthens the round.
        angle += time.delta * speed / radius;
        const glm::vec3 at = centre + radius * glm::vec3(std::cos(angle), 0.0f, std::sin(angle));
        // The tangent of the circle, that is the derivative of the position by the angle, negated
        // for a negative speed. At angle 0 with a positive speed the walker stands on +x and heads
        // to +z, so its yaw is 0.
        const glm::vec3 heading = speed >= 0.0f ? glm::vec3(-std::sin(angle), 0.0f, std::cos(angle))
                                                : glm::vec3(std::sin(angle), 0.0f, -std::cos(angle));
        // Characters face +z in their own frame.
        const float yaw = std::atan2(heading.x, heading.z);
        // Position and rotation are set outright, so wherever the object was placed is overwritten
        // from the first frame on.
        transform().SetPositionAndRotation(at, glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
    }
};

// Draws a rig's bones (a white line from each mapped bone to its mapped parent) and each bone's axes
// (red x, green y, blue z), updated after the clip has posed the bones.
class BoneGizmo : public engine::Component {
public:
    engine::Handle<Animator> rig;
    float axisLength = 0.07f;  // metres

protected:
    // Run on the first OnAfterFrame with a rig and not at creation, because rig is assigned after
    // AddComponent has returned. Bones unmapped at that moment get no lines.
    void Build() {
        _built = true;
        for (int b = 0; b < engine::kHumanBoneCount; ++b) {
            const HumanBone bone = static_cast<HumanBone>(b);
            if (!rig || !rig->GetBoneTransform(bone)) continue;
            Gizmo g{bone, {}};
            g.lines[0] = Line("bone", {1.0f, 1.0f, 1.0f, 1.0f}, 0.018f);
            g.lines[1] = Line("x", {1.0f, 0.25f, 0.25f, 1.0f}, 0.012f);
            g.lines[2] = Line("y", {0.3f, 1.0f, 0.35f, 1.0f}, 0.012f);
            g.lines[3] = Line("z", {0.3f, 0.55f, 1.0f, 1.0f}, 0.012f);
            _gizmos.push_back(g);
        }
    }
    void OnAfterFrame(const engine::FrameTime&) override {
        if (!rig) return;
        if (!_built) Build();
        for (Gizmo& g : _gizmos) {
            engine::Transform* bone = rig->GetBoneTransform(g.bone);
            if (!bone) continue;
            const glm::vec3 at = bone->Position();
            // Climbs past parents the rig does not map, so the line still joins two real bones: if
            // the neck is unmapped, its child is joined to the neck's nearest mapped ancestor.
            std::optional<HumanBone> parent = engine::HumanParent(g.bone);
            while (parent && !rig->GetBoneTransform(*parent)) parent = engine::HumanParent(*parent);
            // With no mapped ancestor, as at the root, both ends coincide and the line has no
            // length.
            const glm::vec3 from = parent ? rig->GetBoneTransform(*parent)->Position() : at;
            Set(g.lines[0], {from, at});
            Set(g.lines[1], {at, at + bone->Right() * axisLength});
            Set(g.lines[2], {at, at + bone->Up() * axisLength});
            Set(g.lines[3], {at, at + bone->Forward() * axisLength});
        }
    }

private:
    struct Gizmo {
        HumanBone bone;
        // Index 0 is the line to the parent, 1 to 3 the x, y and z axes; Build and OnAfterFrame
        // both rely on this order.
        std::array<engine::Handle<engine::LineRenderer>, 4> lines;
    };
    engine::Handle<engine::LineRenderer> Line(const char* name, glm::vec4 color, float width) {
        SceneObject& o = world().CreateObject(name, &transform());
        auto& line = o.AddComponent<engine::LineRenderer>();
        line.color = color;
        line.width = width;
        return &line;
    }
    static void Set(const engine::Handle<engine::LineRenderer>& line, std::vector<glm::vec3> points) {
        if (line) line->SetPositions(std::move(points));
    }
    std::vector<Gizmo> _gizmos;
    bool _built = false;
};

std::shared_ptr<const engine::Character> Load(const std::string& path) {
    engine::CharacterLoadResult loaded = engine::LoadCharacter(path);
    // A failure is logged and not fatal; callers test the pointer they get.
    if (!loaded) engine::LogError() << "characters scene: " << loaded.error;
    return loaded.character;
}

Animator* Place(engine::World& world, const std::shared_ptr<const engine::Character>& character,
                const std::string& name, glm::vec3 position, float yawDegrees, const char* clip,
                float clipTime) {
    // A null character yields a null rig, which Walker accepts, so the calls can be nested without
    // checks.
    if (!character) return nullptr;
    Animator& rig = engine::InstantiateCharacter(world, *character, name);
    rig.transform().SetPositionAndRotation(position,
                                           glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    // Different clip times keep rigs on the same clip from moving in step.
    rig.Play(clip, true, clipTime);
    return &rig;
}

void Walker(Animator* rig, glm::vec3 centre, float radius, float speed, float angle) {
    if (!rig) return;
    auto& walk = rig->sceneObject().AddComponent<WalkInCircle>();
    walk.centre = centre, walk.radius = radius, walk.speed = speed, walk.angle = angle;
}

// The mapping report of a rig, shortened to what fits a phone screen.
std::string ReportText(const engine::Character& character) {
    std::ostringstream out;
    out << character.path << "\n";
    for (const auto& m : character.report.mapped)
        out << engine::HumanBoneName(m.bone) << " = " << m.boneName << "\n";
    for (const auto& u : character.report.unmapped)
        out << engine::HumanBoneName(u.bone) << ": " << u.why << "\n";
    for (const std::string& s : character.report.skipped) out << "skipped " << s << "\n";
    return out.str();
}

void Label(SceneObject& canvas, const std::string& text, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
           float fontSize, engine::ui::HorizontalAlignment align, engine::ui::VerticalAlignment valign) {
    SceneObject& o = canvas.world().CreateObject("Label", &canvas.transform());
    // The anchor is a fraction of the parent, the position an offset from it: {0.5, 1} with {0,
    // -90} puts the title 90 units below the middle of the top edge.
    o.AddComponent<engine::ui::RectTransform>().Place(anchor, position, size);
    auto& label = o.AddComponent<engine::ui::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.horizontalAlignment = align;
    label.verticalAlignment = valign;
    label.color = {1.0f, 1.0f, 1.0f, 1.0f};
    label.outlineWidth = 2.0f;
    label.outlineColor = {0.18f, 0.16f, 0.3f, 1.0f};
}

void BuildCharacters(engine::World& world) {
    AddDeveloperTools(world);
    SceneObject& camera = world.CreateObject("Main Camera");
    camera.transform().SetPosition({0.0f, 4.2f, -8.0f});
    camera.transform().LookAt({0.0f, 0.5f, 1.6f});
    camera.AddComponent<engine::Camera>().fieldOfView = 42.0f;

    SceneObject& sun = world.CreateObject("Sun");
    sun.transform().SetEulerAngles({50.0f, 20.0f, 0.0f});
    auto& light = sun.AddComponent<engine::Light>();
    light.intensity = 0.7f;
    light.skyColor = {0.55f, 0.6f, 0.72f};
    light.groundColor = {0.4f, 0.34f, 0.36f};

    SceneObject& backdrop = world.CreateObject("Backdrop");
    backdrop.AddComponent<engine::MeshRenderer>(
        nullptr, engine::Material::Backdrop({0.58f, 0.78f, 0.96f, 1.0f}, {0.98f, 0.86f, 0.8f, 1.0f}));
    SceneObject& floor = world.CreateObject("Floor");
    floor.AddComponent<engine::MeshRenderer>(engine::Mesh::Plane({14.0f, 14.0f}),
                                             engine::Material::Lit({0.55f, 0.66f, 0.5f, 1.0f}));

    const auto humanoid = Load("characters/humanoid.glb");
    const auto separated = Load("characters/humanoid_separated_names.glb");
    const auto noNeck = Load("characters/humanoid_no_neck.glb");
    const auto noShoulders = Load("characters/humanoid_no_shoulders.glb");
    const auto big = Load("characters/humanoid_scale2.glb");

    // Two walk around the middle in opposite directions, one of them in another naming convention.
    const float pace = 1.05f;  // metres per second: the walk clip's stride over its length
    // The circles around this point have radii 1.8 and 2.6, so the walkers' paths stay 0.8 m
    // apart, and the idlers, about 0.6 m from the middle, stand inside both.
    const glm::vec3 middle{0.0f, 0.0f, 1.6f};
    // The empty position and zero yaw do not matter, since WalkInCircle sets both; angle 3.9
    // starts this one near x -1.3, z 0.4, on the camera's side.
    Walker(Place(world, humanoid, "Walker", {}, 0, "Walk", 0.0f), middle, 1.8f, pace, 3.9f);
    Walker(Place(world, separated, "Walker (other names)", {}, 0, "Walk", 0.4f), middle, 2.6f, -pace, 5.0f);
    // Idlers on either side, one without a neck, one without shoulders; a big one behind.
    Place(world, noNeck, "Idler (no neck)", middle + glm::vec3(-0.6f, 0, -0.1f), 205.0f, "Idle", 0.0f);
    // Yaw 180 would face straight back along -z, towards the camera's side; 205 and 155 turn the
    // two idlers 25 degrees to either side of that.
    Place(world, noShoulders, "Idler (no shoulders)", middle + glm::vec3(0.6f, 0, 0.1f), 155.0f, "Idle",
          1.3f);
    Place(world, big, "Giant", {1.1f, 0, 6.5f}, 195.0f, "Idle", 0.6f);

    // The bones of a walker without its body, walking on the spot in front.
    if (Animator* bones = Place(world, humanoid, "Bones", {1.0f, 0, -1.4f}, 235.0f, "Walk", 0.55f)) {
        std::vector<engine::MeshRenderer*> renderers;
        bones->sceneObject().GetComponentsInChildren(renderers);
        // Switches off drawing alone: the Animator stays enabled and goes on posing the bones the
        // gizmo reads.
        for (engine::MeshRenderer* r : renderers) r->SetEnabled(false);
        SceneObject& gizmo = world.CreateObject("Bone gizmo");
        gizmo.AddComponent<BoneGizmo>().rig = bones;
    }

    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::ui::RectTransform>();
    canvas.AddComponent<engine::ui::Canvas>();
    using HA = engine::ui::HorizontalAlignment;
    using VA = engine::ui::VerticalAlignment;
    // Only this rig's report is shown, the one whose bones follow another naming convention;
    // without it the title is still drawn.
    if (separated)
        Label(canvas, ReportText(*separated), {0, 0}, {330, 420}, {620, 720}, 22.0f, HA::Left, VA::Top);
    Label(canvas, "Walk, Idle, bones and axes", {0.5f, 1.0f}, {0, -90}, {1000, 90}, 54.0f, HA::Center,
          VA::Middle);
}

}  // namespace

// Registering loads nothing; the character files are read when the scene is built.
void RegisterCharactersScene(engine::World& world) { world.RegisterScene(kCharactersScene, BuildCharacters); }

}  // namespace dolljar
