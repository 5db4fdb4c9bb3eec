/*
 * Turns skin descriptions into templates that assemble a whole ragdoll doll, and hands those
 * templates to a level's DollsManager. BuildDollsManager calls Recipe once per skin; the function
 * stored in the template does the real work when a doll is instantiated, creating bones, loose
 * part meshes, bodies, the skinned mesh and the skin's extras before it fills the Doll's private
 * fields. All of it derives from DollBody::Get(), whose part order is the common index for bones,
 * bodies, part types and bind poses. The rest pose, body mesh and surface material are built once
 * and shared, while the colour material is new for each doll.
 */
#include "dolls/DollBuilder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "dolls/Doll.h"
#include "dolls/DollBody.h"
#include "dolls/DollPart.h"
#include "dolls/DollsManager.h"
#include "dolls/FloatingNumber.h"
#include "dolls/Merger.h"
#include "dolls/PartMesh.h"
#include "dolls/WorldspaceCanvas.h"
#include "dolls/internal/DollLooks.h"
#include "engine/core/World.h"
#include "engine/physics/RagdollDescription.h"
#include "engine/physics/Rigidbody.h"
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

// A part's first collider as the looks draw it.
looks::Shape ShapeOf(const engine::RagdollPart& part) {
    // Needs at least one collider on the part, as front() on an empty list is undefined; DollBody
    // gives each part exactly one.
    const engine::RagdollCollider& c = part.colliders.front();
    switch (c.kind) {
        case engine::RagdollCollider::Kind::Box:
            return {looks::ShapeKind::Box, c.boxSize, c.center};
        case engine::RagdollCollider::Kind::Sphere:
            return {looks::ShapeKind::Sphere, glm::vec3(c.radius), c.center};
        case engine::RagdollCollider::Kind::Capsule:
            break;
    }
    // A capsule packs its radius into size.x and its full height into size.y, which Recipe relies
    // on when it lengthens limbs. Direction 0 lies along x (the arms); any other value is taken as
    // y (head and legs).
    return {c.direction == 0 ? looks::ShapeKind::CapsuleX : looks::ShapeKind::CapsuleY,
            {c.radius, c.height, 0.0f},
            c.center};
}

// One material object serves every doll, so changing its values through one doll changes the
// surface of them all.
const std::shared_ptr<engine::PhysicsMaterial>& DollSurface() {
    // A little grip and hardly any bounce: dolls pile up instead of skating or trampolining.
    static const auto material =
        std::make_shared<engine::PhysicsMaterial>(engine::PhysicsMaterial{0.55f, 0.05f});
    return material;
}

// The loose copy of a part: first child of its bone, at the collider's centre (the copied collider
// sits at the part mesh's origin), sharing the doll's material so it takes the level colour.
void AddPartMesh(engine::SceneObject& bone, const looks::Shape& shape,
                 const std::shared_ptr<engine::Material>& body) {
    engine::World& w = bone.world();
    engine::SceneObject& mesh = w.CreateObject("PartMesh", &bone.transform());
    mesh.transform().SetLocalPosition(shape.center);
    mesh.AddComponent<engine::MeshRenderer>(looks::ShapeMesh(shape), body);
    mesh.AddComponent<PartMesh>();
    // DollPart::Initialize looks for the PartMesh on the bone's first child only, so the mesh must
    // go ahead of any child bone already there.
    mesh.transform().SetSiblingIndex(0);
}

engine::Template FloatingNumberTemplate() {
    return engine::Template("FloatingNumber", [](engine::SceneObject& root) {
        auto& canvas = root.AddComponent<engine::ui::Canvas>();
        canvas.mode = engine::ui::CanvasMode::WorldSpace;
        // At 0.01 world units per canvas unit, the 380 by 180 canvas covers 3.8 by 1.8 world units
        // at scale one, and the 170 font size comes to 1.7. Changing this factor resizes all of
        // them together.
        canvas.worldUnitsPerCanvasUnit = 0.01f;
        canvas.sortOrder = 5;
        root.AddComponent<engine::ui::RectTransform>().sizeDelta = {380.0f, 180.0f};
        root.AddComponent<WorldspaceCanvas>();
        engine::SceneObject& label = root.world().CreateObject("Text", &root.transform());
        label.AddComponent<engine::ui::RectTransform>().Stretch();
        auto& text = label.AddComponent<engine::ui::Text>();
        // Large, bright and thickly outlined: it must read over pale glass and over any doll.
        text.fontSize = 170.0f;
        text.color = {1.0f, 0.9f, 0.1f, 1.0f};
        text.outlineWidth = 14.0f;
        text.outlineColor = {0.2f, 0.07f, 0.0f, 1.0f};
        root.AddComponent<FloatingNumber>().SetText(text);
    });
}

engine::Template BurstTemplate(const char* name, const glm::vec4& color, int count, float speed) {
    // Colour, count and speed are captured by value because the recipe runs after this function
    // has returned.
    return engine::Template(name, [color, count, speed](engine::SceneObject& root) {
        auto& burst = root.AddComponent<engine::ParticleBurst>();
        burst.startColor = color;
        burst.count = count;
        burst.speed = speed;
        burst.spread = 180.0f;
        burst.gravity = 2.0f;
        burst.lifetime = 0.6f;
        burst.startSize = 0.22f;
        // Starting on enable and destroying itself when done lets a burst be spawned without its
        // spawner having to play it or clean it up.
        burst.playOnEnable = true;
        burst.destroyWhenDone = true;
    });
}

}  // namespace

DollTemplate DollBuilder::Recipe(const DollSkinDescription& skin) {
    DollTemplate out;
    out.skinView = DollSkinView{skin.index, skin.sprite};
    const DollSkinView skinView = out.skinView;
    // Built once and shared by every doll: the body mesh only depends on the rest pose.
    static const std::vector<glm::mat4> rest = DollBody::Get().ragdoll.RestPose();
    // The lambda can read `rest` without capturing it because `rest` is static, and it must stay
    // declared above so that it is initialised first.
    static const std::shared_ptr<engine::Mesh> bodyMesh = [] {
        // Drawn limbs run a little past their colliders, so elbows and knees read as joined.
        std::vector<looks::Shape> shapes;
        for (const engine::RagdollPart& part : DollBody::Get().ragdoll.parts) {
            looks::Shape drawn = ShapeOf(part);
            // Only capsules longer than they are wide grow, by 0.1 doll units: a leg of height
            // 0.36 is drawn 0.46 long if it passes that test. The head's height is exactly twice
            // its radius, so it stays a ball, and the 1e-4 margin keeps rounding from stretching
            // it. `drawn` is a copy, so the colliders keep their size.
            if (drawn.kind == looks::ShapeKind::CapsuleX || drawn.kind == looks::ShapeKind::CapsuleY)
                drawn.size.y += drawn.size.y > 2.0f * drawn.size.x + 1e-4f ? 0.1f * looks::kUnit : 0.0f;
            shapes.push_back(drawn);
        }
        return looks::SkinnedBody(shapes, rest);
    }();
    // The skin is captured by value, so the template stays usable after the catalogue it was read
    // from is gone.
    out.recipe =
        engine::Template("Doll" + std::to_string(skin.index), [skin, skinView](engine::SceneObject& root) {
            engine::World& w = root.world();
            Doll& doll = root.AddComponent<Doll>();
            root.AddComponent<Merger>();
            // Body and loose parts share one material; the doll colours its own instances.
            const auto bodyMaterial = engine::Material::Lit(glm::vec4(1.0f));
            bodyMaterial->SetFloat("rim", 0.35f);

            const DollBody& body = DollBody::Get();
            // bones[i], bodies[i], body.types[i] and rest[i] all mean part i of the description.
            // Reordering the parts in DollBody therefore also means changing the fixed indices 0
            // and 1 used below.
            const std::vector<engine::SceneObject*> bones = engine::CreateRagdollObjects(body.ragdoll, root);
            for (size_t i = 0; i < bones.size(); ++i)
                AddPartMesh(*bones[i], ShapeOf(body.ragdoll.parts[i]),
                            bodyMaterial);  // first child, as the part expects
            engine::RagdollBodySettings settings;
            // DollPart::OnContactBegan recognises another doll by this layer, so merging depends
            // on it.
            settings.layer = DollPart::kDollLayer;
            settings.interpolation = engine::RigidbodyInterpolation::Interpolate;
            const std::vector<engine::Rigidbody*> bodies =
                engine::InstantiateRagdoll(body.ragdoll, bones, settings).bodies;
            for (size_t i = 0; i < bones.size(); ++i) bones[i]->AddComponent<DollPart>(body.types[i]);

            engine::SceneObject& meshObject = w.CreateObject("Mesh", &root.transform());
            auto& skinned = meshObject.AddComponent<engine::SkinnedMeshRenderer>();
            skinned.SetMesh(bodyMesh);
            skinned.SetSharedMaterial(bodyMaterial);
            for (size_t i = 0; i < bones.size(); ++i) {
                skinned.bones.emplace_back(bones[i]);
                // The inverse rest matrix takes a vertex from the body mesh's space into its
                // bone's space. In the rest pose it cancels the bone's own matrix, so the mesh
                // appears undeformed. The bones must be added in the same order as the shapes
                // given to SkinnedBody.
                skinned.bindPoses.push_back(glm::inverse(rest[i]));
            }
            skinned.rootBone = bones.front();

            // Part 0 is "Hips", the torso and root bone, and part 1 is "Head".
            engine::SceneObject& torso = *bones[0];
            engine::SceneObject& head = *bones[1];
            looks::AddFace(head, skin);
            looks::AddHair(head, skin);
            looks::AddHat(head, skin);
            looks::AddAccessory(torso, head, skin);
            doll._levelBadge = &looks::AddLevelBadge(torso);

            // These fields are private and reachable because Doll names DollBuilder a friend. They
            // are set last, once the objects they point to exist.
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
        const engine::RagdollDescription& ragdoll = DollBody::Get().ragdoll;
        const std::vector<glm::mat4> rest = ragdoll.RestPose();
        // The bounds start inverted, so the first centre replaces both.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (size_t i = 0; i < rest.size(); ++i) {
            const glm::vec3 c =
                glm::vec3(rest[i] * glm::vec4(ragdoll.parts[i].colliders.front().center, 1.0f));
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
    // Templates keep the order of the catalogue's skins. The parser insists that a skin's index
    // equals its position, so entry i here is skin i. An empty catalogue gives an empty list.
    for (const DollSkinDescription& skin : catalogue.skins) dolls.push_back(Recipe(skin));
    manager.SetDolls(std::move(dolls));
    manager.SetDollsHolder(holder.transform());
    return manager;
}

}  // namespace dolljar
