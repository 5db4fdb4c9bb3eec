/*
 * Builds doll sandboxes that run without a level, spawner or drag controller. A jar scene goes up
 * in a fixed order: camera, light and backdrop, then the jar, then the doll manager, and last a
 * director component on the same root. From then on the director counts frame time and asks the
 * manager, found through its static handle, for one doll at a time. The skin pictures share the
 * stage but have neither jar nor director.
 */
#include "throwing/MergeChainScene.h"

#include "dolls/Doll.h"
#include "dolls/DollBuilder.h"
#include "dolls/DollCatalogue.h"
#include "dolls/DollsManager.h"
#include "dolls/Merger.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "throwing/Colba.h"
#include "throwing/JarBuilder.h"

namespace dolljar {
namespace {

// Drops the next doll of the chain: the level of the newest doll in the jar, just above it.
class MergeChainDirector : public engine::Component {
public:
    float interval = 1.1f;  // seconds between drops, 0.5–3

protected:
    void OnFirstEnabled() override {
        // The handler captures nothing and looks the manager up at each merge; with none alive, no
        // number is shown.
        _merges = Merger::onDollMerge.Subscribe([](Doll& partner) {
            // Shown as a score level would, so the sandbox shows the floating numbers too.
            if (DollsManager* catalogue = DollsManager::dollsManagerCls.Get())
                partner.ShowMergeReward(catalogue->GetDollScorePoints(partner.GetLevel()));
        });
    }
    void OnFrame(const engine::FrameTime& time) override {
        _clock += time.delta;
        if (_clock < interval) return;
        // Reset before the checks below, so a missing manager or a finished chain is looked at
        // again after a full interval, not on the next frame.
        _clock = 0.0f;
        DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
        if (!catalogue) return;
        Doll* newest = Newest(*catalogue);
        // Levels count from 0, so with 8 levels the last is 7 and the chain stops there. An empty
        // jar gets a level 0, the second drop repeats level 0, and once the two have merged into a
        // level 1 the next drop is a level 1.
        const int top = catalogue->GetDollsLevels() - 1;
        if (newest && newest->GetLevel() >= top) return;  // the chain is complete
        const int level = newest ? newest->GetLevel() : 0;
        // Within 2.5 of the centre a drop stays 2 units clear of the default jar's walls, whose
        // inner faces are at 4.5.
        const float x = newest ? glm::clamp(newest->GetPosition().x, -2.5f, 2.5f) : 0.0f;
        Doll* doll = catalogue->InstantiateDoll(level, {x, 14.5f, 0.0f}, false);
        if (doll) doll->OnDrop();
    }

private:
    // Takes the doll of the highest level for the newest, since merging raises the level; among
    // equals the earlier child wins. Children waiting to be destroyed are passed over. Null when
    // the holder is absent or has no live doll.
    static Doll* Newest(DollsManager& catalogue) {
        engine::SceneObject* holder = catalogue.sceneObject().FindDescendant("DollsHolder");
        if (!holder || holder->Children().empty()) return nullptr;
        Doll* best = nullptr;
        for (const auto& child : holder->Children())
            if (Doll* d = child->GetComponent<Doll>();
                d && !child->IsPendingDestroy() && (!best || d->GetLevel() > best->GetLevel()))
                best = d;
        return best;
    }

    engine::Subscription _merges;
    float _clock = 0.0f;
};

// Drops dolls of the spawner's levels at random spots until the jar holds `count`; they never merge, so
// the pile shows how ragdolls tumble, stack and come to rest.
class PileDirector : public engine::Component {
public:
    int count = 25;         // dolls in the finished pile, 1–60
    float interval = 0.4f;  // seconds between drops, 0.1–2

protected:
    void OnFrame(const engine::FrameTime& time) override {
        _clock += time.delta;
        // _dropped grows only when a doll was made, so a failed attempt is repeated an interval
        // later; 25 dolls at 0.4 s take about 10 s.
        if (_dropped >= count || _clock < interval) return;
        _clock = 0.0f;
        DollsManager* catalogue = DollsManager::dollsManagerCls.Get();
        if (!catalogue) return;
        engine::Random& random = engine::Random::Global();
        const glm::vec3 at{random.Range(-3.0f, 3.0f), 14.5f, 0.0f};
        if (catalogue->InstantiateDoll(random.Range(0, 3), at, false)) ++_dropped;
    }

private:
    float _clock = 0.0f;
    int _dropped = 0;
};

void Stage(engine::World& world, const glm::vec3& cameraAt, const glm::vec3& target, float fov) {
    engine::SceneObject& cam = world.CreateObject("MainCamera");
    cam.transform().SetPosition(cameraAt);
    cam.transform().LookAt(target);
    cam.AddComponent<engine::Camera>().fieldOfView = fov;
    engine::SceneObject& sun = world.CreateObject("Sun");
    sun.transform().SetEulerAngles({40.0f, 35.0f, 0.0f});
    sun.AddComponent<engine::Light>();
    engine::SceneObject& backdrop = world.CreateObject("Backdrop");
    backdrop.transform().SetPosition({0.0f, 9.0f, 30.0f});
    backdrop.AddComponent<engine::MeshRenderer>(
        engine::Mesh::Quad({90.0f, 120.0f}),
        engine::Material::Backdrop({0.98f, 0.86f, 0.92f, 1.0f}, {0.72f, 0.82f, 1.0f, 1.0f}));
}

void BuildSkinPicture(engine::World& world, int skin) {
    const DollCatalogue& catalogue = ShippedDollCatalogue().value;
    if (skin >= static_cast<int>(catalogue.skins.size())) return;
    engine::PhysicsWorld::Of(world).SetGravity(glm::vec3(0.0f));  // the doll holds its pose
    Stage(world, {0.0f, 1.45f, -3.6f}, {0.0f, 0.95f, 0.0f}, 30.0f);
    engine::SceneObject& root = world.CreateObject("SkinPicture");
    DollsManager& dolls = DollBuilder::BuildDollsManager(root, catalogue);
    dolls.Initialize();
    dolls.SetActiveSkin(skin);
    dolls.InstantiateDoll(1, {0.0f, 0.0f, 0.0f}, false);
}

// The framed jar with the shipped doll catalogue, run by a director component that drops the dolls.
template <class Director>
void BuildJarSandbox(engine::World& world, const char* name) {
    // Framing and jar must use the same layout, here the default. Height decides: 21.5 units of
    // content on 0.76 of the screen need 28.3, more than the 24.3 the width asks for, which puts
    // the camera about 38.9 in front.
    const JarCameraPose pose = FrameJar();
    Stage(world, pose.position, pose.target, pose.verticalFov);

    engine::SceneObject& root = world.CreateObject(name);
    const JarParts jar = BuildJar(root);
    jar.colba->DrawLimitLine();
    const auto& shipped = ShippedDollCatalogue();
    // Without a catalogue the scene stays an empty jar: neither manager nor director is added.
    if (!shipped) {
        engine::LogError() << name << ": " << shipped.error;
        return;
    }
    const DollCatalogue& catalogue = shipped.value;
    DollBuilder::BuildDollsManager(root, catalogue).Initialize();
    root.AddComponent<Director>();
}

}  // namespace

void RegisterDollScenes(engine::World& world) {
    world.RegisterScene("MergeChain", BuildMergeChainScene);
    world.RegisterScene("PhysicsPile",
                        [](engine::World& w) { BuildJarSandbox<PileDirector>(w, "PhysicsPile"); });
    // The skins are counted once, at registration. The scenes are built later, when the loop is
    // over, so skin is captured by value.
    for (int skin = 0; skin < static_cast<int>(ShippedDollCatalogue().value.skins.size()); ++skin)
        world.RegisterScene("SkinPicture" + std::to_string(skin),
                            [skin](engine::World& w) { BuildSkinPicture(w, skin); });
}

void BuildMergeChainScene(engine::World& world) { BuildJarSandbox<MergeChainDirector>(world, "MergeChain"); }

}  // namespace dolljar
