/*
 * Builds a display scene of a jar, dolls, limit and drop lines, confetti and a play button, all
 * from fixed numbers. BuildDemoScene places the 3D objects through the Object, Draw and Doll
 * helpers, then hands over to BuildInterface for the canvas. After that, two components bring
 * movement: Sway rocks each doll and Celebrate fires the confetti. No physics or game rules run
 * here, so the dolls stay where the numbers put them. Dolls share their meshes and one body
 * material, and differ by a colour set on each renderer.
 */
#include <cmath>

#include "Scenes.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace dolljar {

namespace {

using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::SceneObject;

// Jar size in world units: the play field the game's levels are laid out in.
constexpr float kJarRadius = 2.4f;
constexpr float kJarHeight = 6.4f;

// A gentle sway, so the demo is alive rather than a still picture.
class Sway : public engine::Component {
public:
    float degrees = 4.0f;  // amplitude
    float hz = 0.35f;      // swings per second
    // A fraction of one full swing. Values outside the range still work because the sine repeats:
    // -0.375 gives the same motion as 0.625.
    float phase = 0.0f;    // 0–1

protected:
    // The pose to swing around is captured here, so the object's tilt must be set before this
    // runs. Doll adds Sway last for that reason.
    void OnCreated() override { _rest = transform().LocalRotation(); }
    void OnFrame(const engine::FrameTime& time) override {  // frame clock, scaled
        // The factor 6.2831853 is one full turn in radians, so hz counts whole cycles. With the
        // defaults a swing goes to 4 degrees on either side and repeats about every 2.9 seconds.
        float a = degrees * std::sin(static_cast<float>(time.time) * hz * 6.2831853f + phase * 6.2831853f);
        // Each frame starts again from the rest pose instead of adding to the current rotation, so
        // errors cannot build up and the doll cannot drift from its tilt.
        transform().SetLocalRotation(_rest * engine::Transform::EulerToQuat({0.0f, 0.0f, a}));
    }

private:
    glm::quat _rest{1.0f, 0.0f, 0.0f, 0.0f};
};

// Sets off a confetti burst every few seconds above the jar (the win effect's look).
class Celebrate : public engine::Component {
public:
    float every = 2.5f;  // seconds between bursts
    float first = 1.2f;  // seconds before the first

protected:
    void OnFrame(const engine::FrameTime& time) override {
        _clock += time.delta;
        // The first wait uses its own length, so bursts come at about 1.2, 3.7 and 6.2 seconds. A
        // long frame still gives a single burst, because the clock goes back to zero and drops any
        // overshoot.
        if (_clock < (_fired ? every : first)) return;
        _clock = 0.0f;
        _fired = true;
        if (auto* burst = GetComponent<engine::ParticleBurst>()) {
            static const glm::vec4 kColors[] = {
                {1.0f, 0.45f, 0.5f, 1}, {1.0f, 0.85f, 0.3f, 1}, {0.45f, 0.85f, 0.6f, 1}};
            // The counter moves on after it is read, so the colours run pink, yellow, green and
            // round again. The colour is set before Play so that the burst about to start has it.
            burst->SetStartColor(kColors[_count++ % 3]);
            burst->Play();
        }
    }

private:
    float _clock = 0.0f;
    int _count = 0;
    bool _fired = false;
};

// Position and angles are relative to the parent; a null parent is passed for top-level objects.
SceneObject& Object(engine::World& world, const char* name, engine::Transform* parent, glm::vec3 position,
                    glm::vec3 euler = glm::vec3(0.0f)) {
    SceneObject& o = world.CreateObject(name, parent);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalEulerAngles(euler);
    return o;
}

// The renderer is returned so that a caller can chain a colour onto it. The pointers are taken by
// value, so passing a shared mesh leaves the caller's own hold on it intact.
MeshRenderer& Draw(SceneObject& o, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    return o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

// A doll stand-in: a capsule body with a round head, tinted per level like the game's dolls.
void Doll(engine::World& world, engine::Transform* parent, glm::vec3 position, float tilt,
          const glm::vec4& color, float scale, const std::shared_ptr<Material>& shared) {
    // Statics are built on the first call and reused by every later doll, in any world, until the
    // program ends. Changing one of these meshes would change all dolls.
    static const std::shared_ptr<Mesh> body = Mesh::Capsule(0.42f, 1.5f, 24);
    static const std::shared_ptr<Mesh> head = Mesh::Sphere(0.36f, 24);
    static const std::shared_ptr<Mesh> eye = Mesh::Sphere(0.06f, 12);
    static const std::shared_ptr<Material> eyeMaterial = Material::Lit({0.15f, 0.12f, 0.18f, 1.0f});
    SceneObject& doll = Object(world, "doll", parent, position, {0.0f, 0.0f, tilt});
    doll.transform().SetLocalScale(glm::vec3(scale));
    Draw(doll, body, shared).SetColor(color);  // one shared material, each doll its own colour
    // As a child of the body, the head follows its tilt, scale and sway without code of its own.
    SceneObject& h = Object(world, "head", &doll.transform(), {0.0f, 1.05f, 0.0f});
    // The head is the body colour moved a quarter of the way to white: coral's green of 0.48
    // becomes 0.61.
    Draw(h, head, shared).SetColor(glm::mix(color, glm::vec4(1.0f), 0.25f));
    // The eyes sit on the negative z side, which faces the camera. Their centres lie about 0.34
    // from the head's centre, so with a radius of 0.06 they stand out slightly from its 0.36
    // surface.
    for (float x : {-0.13f, 0.13f})
        Draw(Object(world, "eye", &h.transform(), {x, 0.06f, -0.31f}), eye, eyeMaterial);
    // Taking the phase from the local x keeps neighbours from rocking in step: x of -1.25 gives
    // -0.375 and 1.05 gives 0.315.
    doll.AddComponent<Sway>().phase = position.x * 0.3f;
}

std::shared_ptr<Material> TableMaterial() {
    auto m = Material::Lit({0.97f, 0.62f, 0.58f, 1.0f});
    m->SetFloat("smoothness", 0.05f);
    m->SetFloat("rim", 0.1f);
    return m;
}

void BuildInterface(engine::World& world) {
    using namespace engine::ui;
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();

    SceneObject& title = world.CreateObject("LevelLabel", &canvas.transform());
    // Labels are anchored to one edge with a positive offset and the button to the opposite edge
    // with a negative one, so both offsets point into the canvas.
    title.AddComponent<RectTransform>().Place({0.5f, 0.0f}, {0.0f, 190.0f}, {900.0f, 140.0f});
    Text& titleText = title.AddComponent<Text>();
    titleText.text = "LEVEL 1";
    titleText.fontSize = 110.0f;
    titleText.outlineWidth = 5.0f;
    titleText.outlineColor = {0.35f, 0.2f, 0.45f, 1.0f};
    titleText.shadowOffset = {0.0f, 8.0f};
    titleText.shadowColor = {0.2f, 0.1f, 0.3f, 0.35f};

    SceneObject& goal = world.CreateObject("GoalLabel", &canvas.transform());
    goal.AddComponent<RectTransform>().Place({0.5f, 0.0f}, {0.0f, 300.0f}, {900.0f, 80.0f});
    Text& goalText = goal.AddComponent<Text>();
    goalText.text = "Merge two dolls!";
    goalText.fontSize = 58.0f;
    goalText.color = {1.0f, 1.0f, 1.0f, 0.95f};
    goalText.outlineWidth = 3.0f;
    goalText.outlineColor = {0.35f, 0.2f, 0.45f, 1.0f};

    SceneObject& button = world.CreateObject("PlayButton", &canvas.transform());
    button.AddComponent<RectTransform>().Place({0.5f, 1.0f}, {0.0f, -230.0f}, {560.0f, 170.0f});
    Image& image = button.AddComponent<Image>();
    image.color = {0.36f, 0.82f, 0.45f, 1.0f};
    // Half the button's height of 170, which makes its ends fully round. Change the two together.
    image.cornerRadius = 85.0f;
    button.AddComponent<Button>();
    SceneObject& label = world.CreateObject("Label", &button.transform());
    label.AddComponent<RectTransform>().Stretch();
    Text& labelText = label.AddComponent<Text>();
    labelText.text = "PLAY";
    labelText.fontSize = 84.0f;
    labelText.outlineWidth = 4.0f;
    labelText.outlineColor = {0.12f, 0.45f, 0.2f, 1.0f};
}

}  // namespace

void BuildDemoScene(engine::World& world) {
    SceneObject& camera = Object(world, "Main Camera", nullptr, {0.0f, 6.4f, -19.5f});
    // The camera stands on the negative z side and looks slightly down, so smaller z means nearer
    // to the viewer throughout this scene.
    camera.transform().LookAt({0.0f, 4.1f, 0.0f});
    camera.AddComponent<engine::Camera>().fieldOfView = 40.0f;

    SceneObject& sun = Object(world, "Sun", nullptr, {0.0f, 10.0f, 0.0f}, {50.0f, -30.0f, 0.0f});
    engine::Light& light = sun.AddComponent<engine::Light>();
    light.intensity = 0.8f;
    light.skyColor = {0.5f, 0.55f, 0.7f};
    light.groundColor = {0.38f, 0.3f, 0.36f};

    SceneObject& backdrop = world.CreateObject("Backdrop");
    Draw(backdrop, nullptr, Material::Backdrop({0.55f, 0.78f, 0.98f, 1.0f}, {0.99f, 0.80f, 0.86f, 1.0f}));

    // A soft table top the jar stands on, tinted so the scene is not floating in the sky.
    SceneObject& table = Object(world, "Table", nullptr, {0.0f, -0.35f, 1.0f});
    // Centred at -0.35 and 0.7 thick, the table has its top at y 0, exactly where the jar's base
    // begins.
    Draw(table, Mesh::RoundedBox({12.0f, 0.7f, 7.0f}, 0.3f, 6), TableMaterial());

    SceneObject& jar = Object(world, "Jar", nullptr, {0.0f, 0.0f, 0.0f});
    // Opaque-looking base and lip first: a glass jar reads best with a solid rim.
    Draw(Object(world, "JarBase", &jar.transform(), {0.0f, 0.12f, 0.0f}),
         Mesh::Cylinder(kJarRadius + 0.08f, 0.24f, 48), Material::Lit({0.86f, 0.94f, 1.0f, 1.0f}));
    // Lifted by 0.2, the wall runs from y 0.2 to 6.6. It starts just inside the base, whose top is
    // at 0.24, and ends at the centre of the lip.
    SceneObject& wall = Object(world, "JarWall", &jar.transform(), {0.0f, kJarHeight * 0.5f + 0.2f, 0.0f});
    Draw(wall, Mesh::Cylinder(kJarRadius, kJarHeight, 64, false, false), Material::Glass());
    Draw(Object(world, "JarLip", &jar.transform(), {0.0f, kJarHeight + 0.2f, 0.0f}),
         Mesh::Cylinder(kJarRadius + 0.1f, 0.22f, 64, false, false),
         Material::Glass({0.9f, 0.97f, 1.0f, 0.5f}));

    // The limit line across the jar: where the dolls must not pile up to.
    SceneObject& limit = Object(world, "LimitLine", &jar.transform(), {0.0f, 0.0f, 0.0f});
    auto& line = limit.AddComponent<engine::LineRenderer>();
    line.width = 0.07f;
    line.color = {1.0f, 0.35f, 0.4f, 0.85f};
    // The line lies at y 5.5 and 0.02 in front of the wall's nearest point, so the glass does not
    // cover it. It is only drawn; nothing here checks dolls against it.
    line.SetPositions({{-kJarRadius + 0.1f, kJarHeight - 0.9f, -kJarRadius - 0.02f},
                       {kJarRadius - 0.1f, kJarHeight - 0.9f, -kJarRadius - 0.02f}});

    const auto dollMaterial = Material::Lit(glm::vec4(1.0f));
    dollMaterial->SetFloat("smoothness", 0.45f);
    const glm::vec4 coral{1.0f, 0.48f, 0.5f, 1}, mint{0.42f, 0.86f, 0.7f, 1}, lemon{1.0f, 0.84f, 0.32f, 1};
    const glm::vec4 lilac{0.7f, 0.56f, 0.95f, 1}, sky{0.38f, 0.7f, 1.0f, 1};
    Doll(world, &jar.transform(), {-1.25f, 0.8f, 0.2f}, 80.0f, coral, 1.0f, dollMaterial);
    Doll(world, &jar.transform(), {1.05f, 0.78f, -0.3f}, -75.0f, mint, 1.0f, dollMaterial);
    Doll(world, &jar.transform(), {0.1f, 1.95f, 0.3f}, 15.0f, lemon, 1.15f, dollMaterial);
    Doll(world, &jar.transform(), {-1.2f, 2.2f, -0.4f}, -30.0f, lilac, 0.9f, dollMaterial);
    Doll(world, &jar.transform(), {1.35f, 2.35f, 0.5f}, 40.0f, sky, 0.95f, dollMaterial);

    // The next doll waiting above the jar, with its drop line.
    SceneObject& spawn = Object(world, "SpawnPoint", nullptr, {0.4f, kJarHeight + 1.6f, 0.0f});
    Doll(world, &spawn.transform(), {0.0f, 0.0f, 0.0f}, 0.0f, coral, 0.85f, dollMaterial);
    auto& drop = spawn.AddComponent<engine::LineRenderer>();
    drop.width = 0.04f;
    drop.color = {1.0f, 1.0f, 1.0f, 0.6f};
    // These points repeat the spawn point's x of 0.4 and start 0.2 below its height of 8.0, so
    // they must be edited along with it.
    drop.SetPositions({{0.4f, kJarHeight + 1.4f, 0.0f}, {0.4f, 0.3f, 0.0f}});

    SceneObject& confetti = Object(world, "Confetti", nullptr, {0.0f, kJarHeight + 0.6f, 0.0f});
    auto& burst = confetti.AddComponent<engine::ParticleBurst>();
    burst.count = 60;
    burst.speed = 6.5f;
    burst.spread = 40.0f;
    // Shorter than the 2.5 seconds between bursts, so one burst has died out before the next
    // begins.
    burst.lifetime = 1.6f;
    burst.gravity = 6.0f;
    burst.startSize = 0.26f;
    // Celebrate looks for the burst on its own object, so both components must stay together here.
    confetti.AddComponent<Celebrate>();

    BuildInterface(world);
}

}  // namespace dolljar
