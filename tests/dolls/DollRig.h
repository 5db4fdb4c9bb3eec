#pragma once
// A headless level for the doll and throwing tests: the real level template (jar, catalogue, spawner,
// drag controller) without screens, a camera framing it, progress in a temp folder, a manual clock.
#include <gtest/gtest.h>

#include <vector>

#include "dolls/Doll.h"
#include "dolls/DollBuilder.h"
#include "dolls/DollCatalogue.h"
#include "dolls/DollPart.h"
#include "dolls/DollsManager.h"
#include "dolls/Merger.h"
#include "engine/core/Component.h"
#include "engine/core/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/LevelBuilder.h"
#include "game/LevelDescription.h"
#include "game/PlayerData.h"
#include "support/TempDir.h"
#include "throwing/Colba.h"
#include "throwing/JarBuilder.h"
#include "throwing/Spawner.h"

namespace dollrig {

using namespace dolljar;

inline const DollCatalogue& Catalogue() {
    static const DollCatalogue catalogue = [] {
        const char* root = std::getenv("DOLLJAR_CONTENT");
        return LoadDollCatalogue(std::string(root ? root : "content") + "/dolls").value;
    }();
    return catalogue;
}

struct Setup {
    int storedLevel = 0;   // "GameLevel" in the store
    int dollsAmount = 30;  // throws
    int grenadeSpawnFrequence = 0;
    int aimScore = 100000;  // a score level nobody wins by accident
    bool gravity = true;    // off: dolls stay where they are put (contact-rule tests)
    uint64_t seed = 7;
};

class Rig {
public:
    explicit Rig(const Setup& setup = {}) {
        engine::LogCapture quiet;  // level set-up lines (no screens, no win effect in this rig)
        engine::DataFolder::Set(_dir.path());
        engine::Random::SeedAll(setup.seed);
        engine::SceneObject& root = world.CreateObject("GameRoot");
        progress = &root.AddComponent<PlayerData>();
        progress->Initialize();
        progress->SetCurrentLevel(setup.storedLevel);

        const JarCameraPose pose = FrameJar();
        engine::SceneObject& cam = world.CreateObject("MainCamera");
        cam.transform().SetPosition(pose.position);
        cam.transform().LookAt(pose.target);
        camera = &cam.AddComponent<engine::Camera>();
        camera->fieldOfView = pose.verticalFov;

        if (!setup.gravity) engine::PhysicsWorld::Of(world).SetGravity(glm::vec3(0.0f));

        LevelDescription d;
        d.file = "rig.json";
        d.goal = LevelDescription::Goal::Score;
        d.dollsAmount = setup.dollsAmount;
        d.aimScore = setup.aimScore;
        d.grenadeSpawnFrequence = setup.grenadeSpawnFrequence;
        LevelBuilder::Options options;
        options.screens = false;
        _template = LevelBuilder::Build(d, Catalogue(), options);
        levelRoot = &_template.Clone(world);
        level = levelRoot->GetComponent<Level>();
        level->Initialize();
        game = GameManager::gameManagerCls.Get();
        catalogue = DollsManager::dollsManagerCls.Get();
        spawner = game ? game->GetSpawner() : nullptr;
        colba = game ? game->GetColba() : nullptr;
    }

    // One frame of exactly one physics step.
    void Frame() { world.Tick(engine::World::kFixedStep); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(float s) { Frames(static_cast<int>(s / engine::World::kFixedStep + 0.5f)); }

    Doll& MakeDoll(int dollLevel, glm::vec3 at, bool createdByMerge = false) {
        Doll* doll = catalogue->InstantiateDoll(dollLevel, at, createdByMerge);
        EXPECT_NE(doll, nullptr);
        return *doll;
    }
    // A spawned doll the player has let go of: able to merge, its reward window open.
    Doll& DroppedDoll(int dollLevel, glm::vec3 at) {
        Doll& doll = MakeDoll(dollLevel, at);
        doll.OnDrop();
        return doll;
    }

    // Live dolls under the catalogue's holder (those not yet destroyed).
    std::vector<Doll*> Dolls() const {
        std::vector<Doll*> out;
        engine::SceneObject* holder = catalogue->sceneObject().FindDescendant("DollsHolder");
        if (!holder) return out;
        for (const auto& child : holder->Children())
            if (Doll* d = child->GetComponent<Doll>(); d && !child->IsPendingDestroy()) out.push_back(d);
        return out;
    }

    engine::World world;
    PlayerData* progress = nullptr;
    engine::Camera* camera = nullptr;
    engine::SceneObject* levelRoot = nullptr;
    Level* level = nullptr;
    GameManager* game = nullptr;
    DollsManager* catalogue = nullptr;
    Spawner* spawner = nullptr;
    Colba* colba = nullptr;

private:
    testing_support::TempDir _dir;
    engine::Template _template;
};

// Reports a contact between two parts the way the physics layer does: to both sides, `a` first.
inline void Touch(DollPart& a, DollPart& b) {
    engine::Contact toA;
    toA.other = &b.sceneObject();
    toA.otherCollider = b.GetBoxCollider();
    toA.thisCollider = a.GetBoxCollider();
    engine::Contact toB = toA;
    toB.other = &a.sceneObject();
    toB.otherCollider = a.GetBoxCollider();
    toB.thisCollider = b.GetBoxCollider();
    engine::ContactDispatch::Deliver(a, engine::ContactDispatch::Kind::ContactBegan, toA);
    engine::ContactDispatch::Deliver(b, engine::ContactDispatch::Kind::ContactBegan, toB);
}

inline DollPart& PartOf(Doll& doll, PartType type) {
    for (DollPart* p : doll.GetParts())
        if (p->GetPartType() == type) return *p;
    ADD_FAILURE() << "doll has no part of type " << static_cast<int>(type);
    return *doll.GetParts().front();
}

}  // namespace dollrig
