#include "dolls/DollBuilder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "dolls/Doll.h"
#include "dolls/DollPart.h"
#include "dolls/DollsManager.h"
#include "dolls/FloatingNumber.h"
#include "dolls/Merger.h"
#include "dolls/PartMesh.h"
#include "dolls/WorldspaceCanvas.h"
#include "dolls/internal/DollLooks.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace dolljar {
namespace {

using glm::vec3;

// Parts are light and damped, so a pile settles instead of jittering and a held doll swings softly.
constexpr float kPartDrag = 0.2f;
constexpr float kPartAngularDrag = 1.2f;

struct JointSetup {
    vec3 axis;         // twist axis in the bone's space
    vec3 swingAxis;
    float lowTwist, highTwist, swing1, swing2;  // degrees
};

// The ten parts. The upper and lower body are one torso (the root bone, "Hips"), which keeps ten
// parts with both halves of every limb; the doll faces +z in its template (the catalogue turns it
// half a turn to face the camera). Positions are joint positions in the parent bone's space.
struct PartSetup {
    const char* name;
    int parent;  // index in kParts, -1 for the root bone
    PartType type;
    vec3 localPosition;
    float tiltZ;  // degrees about z (the arms hang in an A pose)
    looks::Shape shape;
    float mass;  // kilograms
    JointSetup joint;
};

// Limits: elbows and knees bend one way, hips and shoulders swing wide, the neck nods.
const JointSetup kNeck{{0, 1, 0}, {1, 0, 0}, -35, 35, 35, 25};
const JointSetup kShoulderL{{1, 0, 0}, {0, 0, 1}, -40, 40, 70, 60};
const JointSetup kShoulderR{{1, 0, 0}, {0, 0, 1}, -40, 40, 70, 60};
const JointSetup kElbowL{{0, 1, 0}, {0, 0, 1}, 0, 120, 10, 10};
const JointSetup kElbowR{{0, 1, 0}, {0, 0, 1}, -120, 0, 10, 10};
const JointSetup kHip{{1, 0, 0}, {0, 0, 1}, -95, 30, 35, 20};
const JointSetup kKnee{{1, 0, 0}, {0, 0, 1}, 0, 115, 8, 8};
const JointSetup kNone{{1, 0, 0}, {0, 1, 0}, 0, 0, 0, 0};

PartSetup Part(const char* name, int parent, PartType type, vec3 at, float tilt, looks::Shape shape, float mass,
              JointSetup joint) {
    return {name, parent, type, at * looks::kUnit, tilt, shape, mass, joint};
}

const std::vector<PartSetup>& Parts() {
    using looks::Shape;
    using looks::ShapeKind;
    const float u = looks::kUnit;
    static const std::vector<PartSetup> parts = {
        Part("Hips", -1, PartType::Body, {0, 0, 0}, 0,
             Shape{ShapeKind::Box, {0.46f * u, 0.6f * u, 0.3f * u}, {0, 0.15f * u, 0}}, 2.0f, kNone),
        Part("Head", 0, PartType::Head, {0, 0.47f, 0}, 0,
             // A capsule no longer than its width is a ball that the loose head piece can copy.
             Shape{ShapeKind::CapsuleY, {looks::kHeadRadius, 2.0f * looks::kHeadRadius, 0},
                   {0, looks::kHeadRadius + 0.02f * u, 0}},
             0.8f,
             kNeck),
        Part("UpperArm.L", 0, PartType::Arm, {-0.27f, 0.36f, 0}, looks::kArmTilt,
             Shape{ShapeKind::CapsuleX, {looks::kArmRadius, 0.3f * u, 0}, {-0.17f * u, 0, 0}}, 0.3f, kShoulderL),
        Part("LowerArm.L", 2, PartType::Arm, {-0.35f, 0, 0}, 0,
             Shape{ShapeKind::CapsuleX, {looks::kArmRadius, 0.3f * u, 0}, {-0.17f * u, 0, 0}}, 0.25f, kElbowL),
        Part("UpperArm.R", 0, PartType::Arm, {0.27f, 0.36f, 0}, -looks::kArmTilt,
             Shape{ShapeKind::CapsuleX, {looks::kArmRadius, 0.3f * u, 0}, {0.17f * u, 0, 0}}, 0.3f, kShoulderR),
        Part("LowerArm.R", 4, PartType::Arm, {0.35f, 0, 0}, 0,
             Shape{ShapeKind::CapsuleX, {looks::kArmRadius, 0.3f * u, 0}, {0.17f * u, 0, 0}}, 0.25f, kElbowR),
        Part("UpperLeg.L", 0, PartType::Leg, {-0.12f, -0.18f, 0}, 0,
             Shape{ShapeKind::CapsuleY, {looks::kLegRadius, 0.36f * u, 0}, {0, -0.2f * u, 0}}, 0.45f, kHip),
        Part("LowerLeg.L", 6, PartType::Leg, {0, -0.41f, 0}, 0,
             Shape{ShapeKind::CapsuleY, {looks::kLegRadius, 0.36f * u, 0}, {0, -0.2f * u, 0}}, 0.35f, kKnee),
        Part("UpperLeg.R", 0, PartType::Leg, {0.12f, -0.18f, 0}, 0,
             Shape{ShapeKind::CapsuleY, {looks::kLegRadius, 0.36f * u, 0}, {0, -0.2f * u, 0}}, 0.45f, kHip),
        Part("LowerLeg.R", 8, PartType::Leg, {0, -0.41f, 0}, 0,
             Shape{ShapeKind::CapsuleY, {looks::kLegRadius, 0.36f * u, 0}, {0, -0.2f * u, 0}}, 0.35f, kKnee),
    };
    return parts;
}

const std::shared_ptr<engine::PhysicsMaterial>& DollSurface() {
    // A little grip and hardly any bounce: dolls pile up instead of skating or trampolining.
    static const auto material = std::make_shared<engine::PhysicsMaterial>(engine::PhysicsMaterial{0.55f, 0.05f});
    return material;
}

engine::Collider& AddCollider(engine::SceneObject& o, const looks::Shape& shape) {
    switch (shape.kind) {
        case looks::ShapeKind::Box: {
            auto& c = o.AddComponent<engine::BoxCollider>();
            c.SetSize(shape.size);
            c.SetCenter(shape.center);
            return c;
        }
        case looks::ShapeKind::Sphere: {
            auto& c = o.AddComponent<engine::SphereCollider>();
            c.SetRadius(shape.size.x);
            c.SetCenter(shape.center);
            return c;
        }
        case looks::ShapeKind::CapsuleX:
        case looks::ShapeKind::CapsuleY: {
            auto& c = o.AddComponent<engine::CapsuleCollider>();
            c.SetRadius(shape.size.x);
            c.SetHeight(shape.size.y);
            c.SetDirection(shape.kind == looks::ShapeKind::CapsuleX ? 0 : 1);
            c.SetCenter(shape.center);
            return c;
        }
    }
    return o.AddComponent<engine::BoxCollider>();
}

void ConfigureJoint(engine::CharacterJoint& joint, const JointSetup& setup, engine::Rigidbody& parentBody) {
    joint.SetAxis(setup.axis);
    joint.SetSwingAxis(setup.swingAxis);
    joint.SetLowTwistLimit({setup.lowTwist, 0.0f, 0.0f});
    joint.SetHighTwistLimit({setup.highTwist, 0.0f, 0.0f});
    joint.SetSwing1Limit({setup.swing1, 0.0f, 0.0f});
    joint.SetSwing2Limit({setup.swing2, 0.0f, 0.0f});
    joint.SetConnectedBody(&parentBody);
}

// The loose copy of a part: first child of its bone, at the collider's centre (the copied collider
// sits at the part mesh's origin), sharing the doll's material so it takes the level colour.
void AddPartMesh(engine::SceneObject& bone, const looks::Shape& shape, const std::shared_ptr<engine::Material>& body) {
    engine::World& w = bone.world();
    engine::SceneObject& mesh = w.CreateObject("PartMesh", &bone.transform());
    mesh.transform().SetLocalPosition(shape.center);
    mesh.AddComponent<engine::MeshRenderer>(looks::ShapeMesh(shape), body);
    mesh.AddComponent<PartMesh>();
}

engine::Template FloatingNumberTemplate() {
    return engine::Template("FloatingNumber", [](engine::SceneObject& root) {
        auto& canvas = root.AddComponent<engine::ui::Canvas>();
        canvas.mode = engine::ui::CanvasMode::WorldSpace;
        canvas.worldUnitsPerCanvasUnit = 0.01f;
        canvas.sortOrder = 5;
        root.AddComponent<engine::ui::RectTransform>().sizeDelta = {240.0f, 110.0f};
        root.AddComponent<WorldspaceCanvas>();
        engine::SceneObject& label = root.world().CreateObject("Text", &root.transform());
        label.AddComponent<engine::ui::RectTransform>().Stretch();
        auto& text = label.AddComponent<engine::ui::Text>();
        text.fontSize = 90.0f;
        text.color = {1.0f, 0.95f, 0.35f, 1.0f};
        text.outlineWidth = 5.0f;
        root.AddComponent<FloatingNumber>().SetText(text);
    });
}

engine::Template BurstTemplate(const char* name, const glm::vec4& color, int count, float speed) {
    return engine::Template(name, [color, count, speed](engine::SceneObject& root) {
        auto& burst = root.AddComponent<engine::ParticleBurst>();
        burst.startColor = color;
        burst.count = count;
        burst.speed = speed;
        burst.spread = 180.0f;
        burst.gravity = 2.0f;
        burst.lifetime = 0.6f;
        burst.startSize = 0.22f;
        burst.playOnEnable = true;
        burst.destroyWhenDone = true;
    });
}


// Root-space matrices of the bones in the rest pose, from the table.
std::vector<glm::mat4> RestPose() {
    std::vector<glm::mat4> out;
    for (const PartSetup& setup : Parts()) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), setup.localPosition);
        if (setup.tiltZ != 0.0f) local = local * glm::mat4_cast(engine::Transform::EulerToQuat({0, 0, setup.tiltZ}));
        out.push_back(setup.parent < 0 ? local : out[static_cast<size_t>(setup.parent)] * local);
    }
    return out;
}

}  // namespace

DollTemplate DollBuilder::Recipe(const DollSkinDescription& skin) {
    DollTemplate out;
    out.skinView = DollSkinView{skin.index, skin.sprite};
    const DollSkinView skinView = out.skinView;
    // Built once and shared by every doll: the body mesh only depends on the rest pose.
    static const std::vector<glm::mat4> rest = RestPose();
    static const std::shared_ptr<engine::Mesh> bodyMesh = [] {
        // Drawn limbs run a little past their colliders, so elbows and knees read as joined.
        std::vector<looks::Shape> shapes;
        for (const PartSetup& setup : Parts()) {
            looks::Shape drawn = setup.shape;
            if (drawn.kind == looks::ShapeKind::CapsuleX || drawn.kind == looks::ShapeKind::CapsuleY)
                drawn.size.y += drawn.size.y > 2.0f * drawn.size.x + 1e-4f ? 0.1f * looks::kUnit : 0.0f;
            shapes.push_back(drawn);
        }
        return looks::SkinnedBody(shapes, rest);
    }();
    out.recipe = engine::Template("Doll" + std::to_string(skin.index), [skin, skinView](
                                                                          engine::SceneObject& root) {
        engine::World& w = root.world();
        Doll& doll = root.AddComponent<Doll>();
        root.AddComponent<Merger>();
        // Body and loose parts share one material; the doll colours its own instances.
        const auto bodyMaterial = engine::Material::Lit(glm::vec4(1.0f));
        bodyMaterial->SetFloat("rim", 0.35f);

        std::vector<engine::SceneObject*> bones;
        std::vector<engine::Rigidbody*> bodies;
        const auto& parts = Parts();
        for (const PartSetup& setup : parts) {
            engine::Transform* parent =
                setup.parent < 0 ? &root.transform() : &bones[static_cast<size_t>(setup.parent)]->transform();
            engine::SceneObject& bone = w.CreateObject(setup.name, parent);
            bone.transform().SetLocalPosition(setup.localPosition);
            if (setup.tiltZ != 0.0f) bone.transform().SetLocalEulerAngles({0.0f, 0.0f, setup.tiltZ});
            bone.SetLayer(DollPart::kDollLayer);
            AddPartMesh(bone, setup.shape, bodyMaterial);  // first child, as the part expects
            auto& body = bone.AddComponent<engine::Rigidbody>();
            body.SetMass(setup.mass);
            body.SetDrag(kPartDrag);
            body.SetAngularDrag(kPartAngularDrag);
            body.SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
            AddCollider(bone, setup.shape);
            bone.AddComponent<DollPart>(setup.type);
            if (setup.parent >= 0)
                ConfigureJoint(bone.AddComponent<engine::CharacterJoint>(), setup.joint,
                               *bodies[static_cast<size_t>(setup.parent)]);
            bones.push_back(&bone);
            bodies.push_back(&body);
        }

        engine::SceneObject& meshObject = w.CreateObject("Mesh", &root.transform());
        auto& skinned = meshObject.AddComponent<engine::SkinnedMeshRenderer>();
        skinned.SetMesh(bodyMesh);
        skinned.SetSharedMaterial(bodyMaterial);
        for (size_t i = 0; i < bones.size(); ++i) {
            skinned.bones.emplace_back(bones[i]);
            skinned.bindPoses.push_back(glm::inverse(rest[i]));
        }
        skinned.rootBone = bones.front();

        engine::SceneObject& torso = *bones[0];
        engine::SceneObject& head = *bones[1];
        looks::AddFace(head, skin);
        looks::AddHair(head, skin);
        looks::AddHat(head, skin);
        looks::AddAccessory(torso, head, skin);
        doll._levelBadge = &looks::AddLevelBadge(torso);

        doll._mesh = &meshObject;
        doll._hips = &torso;
        doll._baseRigidbody = bodies[1];  // held by the head: the doll dangles below the spawn point
        doll._physicMaterial = DollSurface();
        doll._skinView = skinView;
        doll._floatingNumberPrefab = FloatingNumberTemplate();
        doll._whiteImpact = BurstTemplate("WhiteImpact", glm::vec4(1.0f), 18, 5.0f);
        doll._colorParticle = BurstTemplate("ColorParticle", glm::vec4(1.0f), 28, 3.5f);
    });
    return out;
}

void DollBuilder::RestExtents(glm::vec3& lowest, glm::vec3& highest) {
    static const std::pair<glm::vec3, glm::vec3> extents = [] {
        const std::vector<glm::mat4> rest = RestPose();
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (size_t i = 0; i < rest.size(); ++i) {
            const glm::vec3 c = glm::vec3(rest[i] * glm::vec4(Parts()[i].shape.center, 1.0f));
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        return std::make_pair(lo, hi);
    }();
    lowest = extents.first;
    highest = extents.second;
}

DollsManager& DollBuilder::BuildDollsManager(engine::SceneObject& levelRoot, const DollCatalogue& catalogue) {
    engine::World& w = levelRoot.world();
    engine::SceneObject& object = w.CreateObject("DollsManager", &levelRoot.transform());
    engine::SceneObject& holder = w.CreateObject("DollsHolder", &object.transform());
    auto& manager = object.AddComponent<DollsManager>();
    manager.scaleStep = catalogue.scaleStep;
    manager.SetDollViews(catalogue.levels);
    std::vector<DollTemplate> dolls;
    for (const DollSkinDescription& skin : catalogue.skins) dolls.push_back(Recipe(skin));
    manager.SetDolls(std::move(dolls));
    manager.SetDollsHolder(holder.transform());
    return manager;
}

}  // namespace dolljar
