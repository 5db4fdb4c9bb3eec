/*
 * Builds and registers a sandbox scene in which four copies of one loaded character walk parallel
 * lanes. Two trigger boxes stand in the second and third lanes, and a moving hook sweeps the
 * third. Setup is one top-to-bottom pass: the surroundings first, then the character load on which
 * the rest depends, then walkers, zones, hook and the switch that receives the walkers' handles.
 * After that the per-frame components do the work: one moves a walker only while its
 * RagdollControl says it is animated, the other moves the hook from a looping clock.
 */
#include "ragdoll/RagdollScene.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Character.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "ragdoll/AnimationOnOff.h"
#include "ragdoll/RagdollBoneCatcher.h"
#include "ragdoll/RagdollBuilder.h"
#include "ragdoll/RagdollControl.h"
#include "ragdoll/RagdollDebugView.h"

namespace dolljar {

// A namespace-scope const has internal linkage by default in C++. The extern declaration in the
// included header is what makes this one visible to other sources.
const char* const kRagdollCharacter = "characters/humanoid.glb";

namespace {

using engine::SceneObject;

// Walks its character forward while it is animated, and brings it back to the start of its lane when it
// leaves the floor's far side.
class Walker : public engine::Component {
public:
    float speed = 1.1f;    // metres per second, along the root's forward
    float laneEnd = 4.0f;  // |x| where the lane wraps around

protected:
    // The control is looked up again every frame. The scene builder adds none itself, so a walker
    // without one simply stands still instead of failing.
    void OnFrame(const engine::FrameTime& time) override {  // frame clock, scaled
        const RagdollControl* control = GetComponent<RagdollControl>();
        if (!control || !control->Animate) return;
        transform().Translate(transform().Forward() * speed * time.delta);
        const glm::vec3 p = transform().Position();
        // Only the +x end is tested, because the walkers are turned to walk that way. The
        // overshoot is dropped: a walker at 4.02 restarts at exactly -4. The floor reaches x = 7,
        // so the wrap comes before its edge.
        if (p.x > laneEnd) transform().SetPosition({-laneEnd, p.y, p.z});
    }
};

// Sweeps the hook along the floor, then lifts whatever it caught, and starts over.
class HookPath : public engine::Component {
public:
    glm::vec3 from{-3.5f, 0.25f, 1.6f};
    glm::vec3 to{3.0f, 0.25f, 1.6f};
    float sweepSeconds = 5.0f;
    float liftSeconds = 2.5f;
    float liftHeight = 1.6f;  // metres

protected:
    void OnFrame(const engine::FrameTime& time) override {  // frame clock, scaled
        // One cycle is sweep, lift and a one-second hold at the top. With the scene's 6 s sweep
        // that is 6 + 2.5 + 1 = 9.5 s. fmod keeps the remainder, so a long frame does not shift
        // the rhythm.
        _clock = std::fmod(_clock + time.delta, sweepSeconds + liftSeconds + 1.0f);
        glm::vec3 p;
        // Example with a 6 s sweep: at clock 7.25 the lift is (7.25 - 6) / 2.5 = 0.5 done, so the
        // hook is 0.8 m above its end point. The min holds it at full height for the last second.
        if (_clock < sweepSeconds)
            p = glm::mix(from, to, _clock / sweepSeconds);
        else
            p = to + glm::vec3(0, liftHeight * std::min(1.0f, (_clock - sweepSeconds) / liftSeconds), 0);
        transform().SetPosition(p);
    }

private:
    float _clock = 0.0f;
};

SceneObject& Object(engine::World& world, const std::string& name, const glm::vec3& position) {
    SceneObject& o = world.CreateObject(name);
    o.transform().SetPosition(position);
    return o;
}

// If the character cannot be loaded, the scene keeps its camera, light, backdrop and floor, but
// gets no walkers, zones, hook or switch.
void BuildRagdollScene(engine::World& world) {
    SceneObject& camera = Object(world, "Main Camera", {0.0f, 3.0f, -7.0f});
    camera.transform().LookAt({0.0f, 0.5f, 1.0f});
    camera.AddComponent<engine::Camera>().fieldOfView = 45.0f;
    SceneObject& sun = Object(world, "Sun", {0, 10, 0});
    sun.transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    engine::Light& light = sun.AddComponent<engine::Light>();
    light.intensity = 0.85f;
    world.CreateObject("Backdrop")
        .AddComponent<engine::MeshRenderer>(
            nullptr, engine::Material::Backdrop({0.55f, 0.75f, 0.95f, 1.0f}, {0.95f, 0.88f, 0.8f, 1.0f}));

    // The box is 1 m thick and centred at y = -0.5, which puts its top at y = 0, the height of the
    // walkers' roots. In depth it spans z = -3 to 5, wide enough for all four lanes.
    SceneObject& floor = Object(world, "Floor", {0.0f, -0.5f, 1.0f});
    floor.AddComponent<engine::BoxCollider>().SetSize({14.0f, 1.0f, 8.0f});
    floor.AddComponent<engine::MeshRenderer>(engine::Mesh::RoundedBox({14.0f, 1.0f, 8.0f}, 0.1f, 4),
                                             engine::Material::Lit({0.78f, 0.74f, 0.7f, 1.0f}));

    engine::CharacterLoadResult loaded = engine::LoadCharacter(kRagdollCharacter);
    if (!loaded) {
        engine::LogError() << "ragdoll scene: " << loaded.error;
        return;
    }
    const std::shared_ptr<const engine::Character> character = loaded.character;
    auto friction = std::make_shared<engine::PhysicsMaterial>();
    friction->friction = 0.8f;

    // Four lanes, front to back; every walker starts at a different place along its lane.
    const float laneZ[] = {-0.6f, 0.5f, 1.6f, 2.7f};
    const float startX[] = {-3.0f, -2.6f, -3.2f, -2.0f};
    std::vector<engine::Handle<SceneObject>> characters;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Walker " + std::to_string(i + 1);
        engine::Animator& animator = engine::InstantiateCharacter(world, *character, name);
        SceneObject& root = animator.sceneObject();
        // The 90 degree yaw lines the walkers up with x, the axis on which Walker moves and wraps.
        root.transform().SetPositionAndRotation({startX[i], 0.0f, laneZ[i]},
                                                engine::Transform::EulerToQuat({0.0f, 90.0f, 0.0f}));
        animator.Play("Walk");
        auto& builder = root.AddComponent<RagdollBuilder>();
        builder.TPose.asset =
            engine::CharacterTemplate(character, name + " T pose", engine::CharacterPose::TPose);
        builder.MusclesPose.asset =
            engine::CharacterTemplate(character, name + " muscles pose", engine::CharacterPose::MusclePose);
        builder.CollidersMaterial = friction;
        // Speeds are 0.9, 1.05, 1.2 and 1.35 m/s, so the walkers drift out of step with each
        // other.
        root.AddComponent<Walker>().speed = 0.9f + 0.15f * float(i);
        root.AddComponent<RagdollDebugView>();
        characters.emplace_back(&root);
    }

    // The drop zone across the second lane: whoever walks in falls.
    SceneObject& zone = Object(world, "Ragdoll zone", {0.0f, 0.9f, laneZ[1]});
    auto& zoneBox = zone.AddComponent<engine::BoxCollider>();
    zoneBox.SetSize({0.4f, 1.8f, 0.9f});
    zoneBox.SetIsTrigger(true);
    zone.AddComponent<AnimationOffTrigger>();
    zone.AddComponent<engine::MeshRenderer>(engine::Mesh::Box({0.4f, 1.8f, 0.9f}),
                                            engine::Material::Glass({1.0f, 0.5f, 0.45f, 0.3f}));

    // A second zone early in the third lane: that walker lies in the hook's sweep.
    SceneObject& zone2 = Object(world, "Ragdoll zone 2", {-1.2f, 0.9f, laneZ[2]});
    auto& zone2Box = zone2.AddComponent<engine::BoxCollider>();
    zone2Box.SetSize({0.4f, 1.8f, 0.9f});
    zone2Box.SetIsTrigger(true);
    zone2.AddComponent<AnimationOffTrigger>();
    zone2.AddComponent<engine::MeshRenderer>(engine::Mesh::Box({0.4f, 1.8f, 0.9f}),
                                             engine::Material::Glass({1.0f, 0.5f, 0.45f, 0.3f}));

    // The hook: grabs a head or a hand it sweeps over and carries it along.
    SceneObject& hook = Object(world, "Hook", {-3.5f, 0.25f, laneZ[2]});
    auto& hookShape = hook.AddComponent<engine::SphereCollider>();
    hookShape.SetRadius(0.18f);
    hookShape.SetIsTrigger(true);
    // Kinematic, because HookPath writes the position each frame; a dynamic body would also be
    // moved by gravity and contacts.
    hook.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    hook.AddComponent<engine::MeshRenderer>(engine::Mesh::Sphere(0.18f, 16),
                                            engine::Material::Lit({0.95f, 0.75f, 0.2f, 1.0f}));
    auto& catcher = hook.AddComponent<RagdollBoneCatcher>();
    catcher.ID = {0, 10, 20};
    catcher.CT = CatchType::MakeKinematikAndAttach;
    auto& path = hook.AddComponent<HookPath>();
    path.from.z = path.to.z = laneZ[2];
    path.sweepSeconds = 6.0f;

    auto& button = world.CreateObject("Animation switch").AddComponent<AnimationOnOff>();
    button.GO = characters;
}

}  // namespace

void RegisterRagdollScene(engine::World& world) { world.RegisterScene("ragdoll", BuildRagdollScene); }

}  // namespace dolljar
