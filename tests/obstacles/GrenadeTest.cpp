#include <gtest/gtest.h>

#include "ObstacleRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "obstacles/CameraShake.h"
#include "obstacles/Grenade.h"
#include "throwing/DragRigidbody.h"

namespace {

using namespace obstaclerig;

// The level's own grenade, cloned at `at` the way the spawner does it.
Grenade& MakeGrenade(Rig& rig, glm::vec3 at, bool dropped) {
    engine::Template recipe = GrenadeTemplate(rig.colba, &rig.game->transform());
    rig.world.BeginCreationBatch();
    engine::SceneObject& object = recipe.Clone(rig.world, &rig.game->transform());
    object.transform().SetPosition(at);
    rig.world.EndCreationBatch();
    auto* grenade = object.GetComponent<Grenade>();
    grenade->Initialize(true);
    if (dropped) grenade->OnDrop();
    return *grenade;
}

bool LimitZoneOn(Rig& rig) {
    return rig.colba->GetLimitLine()->GetComponent<engine::BoxCollider>()->Enabled();
}

TEST(Grenade, GoesOffOnlyOnADollInPlayOnceDropped) {
    struct Case {
        const char* what;
        bool grenadeDropped;
        bool dollDropped;
        bool explodes;
    };
    const Case cases[] = {
        {"dropped grenade, doll in play", true, true, true},
        {"dropped grenade, doll still hanging", true, false, false},
        {"grenade still hanging, doll in play", false, true, false},
    };
    for (const Case& c : cases) {
        ObstacleRig rig({.gravity = false});
        Grenade& grenade = MakeGrenade(rig, {0.0f, 4.0f, 0.0f}, c.grenadeDropped);
        Doll& doll =
            c.dollDropped ? rig.DroppedDoll(1, {0.0f, 6.0f, 0.0f}) : rig.MakeDoll(1, {0.0f, 6.0f, 0.0f});
        Report(grenade, PartOf(doll, PartType::Leg));
        Report(grenade, PartOf(doll, PartType::Arm));  // a second part in the same step
        EXPECT_EQ(grenade.IsExploded(), c.explodes) << c.what;
        EXPECT_EQ(rig.Haptics(HapticType::Medium), c.explodes ? 1 : 0) << c.what << ": one haptic a blast";
        EXPECT_EQ(LimitZoneOn(rig), !c.explodes) << c.what;
        rig.Frame();
        EXPECT_EQ(rig.Dolls().size(), 1u) << c.what << ": the blast kills no doll";
    }
}

TEST(Grenade, TheLimitZoneIsOffForATenthOfASecond) {
    ObstacleRig rig({.gravity = false});
    Grenade& grenade = MakeGrenade(rig, {0.0f, 4.0f, 0.0f}, true);
    Report(grenade, PartOf(rig.DroppedDoll(1, {0.0f, 6.0f, 0.0f}), PartType::Head));
    rig.Frames(4);  // 0.08 s
    EXPECT_FALSE(LimitZoneOn(rig));
    rig.Frames(2);
    EXPECT_TRUE(LimitZoneOn(rig));
}

// Balls of 1 kg at growing distances straight above it: the push points away from the grenade and weakens
// with distance as 1 − d / r, so with 90 N for one step the speed is 1.8 · (1 − d / 6) m/s.
TEST(Grenade, ItsPushFallsOffInsideItsRadius) {
    ObstacleRig rig({.gravity = false});
    const glm::vec3 center(0.0f, 5.0f, 0.0f);
    Grenade& grenade = MakeGrenade(rig, center, true);
    const float distances[] = {1.5f, 3.0f, 4.5f, 6.5f};
    std::vector<engine::Rigidbody*> balls;
    for (float d : distances) {
        engine::SceneObject& ball = rig.world.CreateObject("Ball");
        ball.transform().SetPosition(center + glm::vec3(0.0f, d, 0.0f));
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        balls.push_back(&ball.AddComponent<engine::Rigidbody>());
    }
    engine::SceneObject& looseCrate = rig.world.CreateObject("StaticCrate");  // no body: not pushed
    looseCrate.transform().SetPosition(center + glm::vec3(-2.0f, 0.0f, 0.0f));
    looseCrate.AddComponent<engine::BoxCollider>();
    Report(grenade, PartOf(rig.DroppedDoll(1, {0.0f, 2.0f, 0.0f}), PartType::Head));
    rig.Frame();
    for (size_t i = 0; i < balls.size(); ++i) {
        const float expected = distances[i] < 6.0f ? 1.8f * (1.0f - distances[i] / 6.0f) : 0.0f;
        EXPECT_NEAR(balls[i]->Velocity().y, expected, 0.02f) << "at " << distances[i];
        EXPECT_NEAR(balls[i]->Velocity().x, 0.0f, 0.01f);
    }
    EXPECT_EQ(looseCrate.transform().Position(), center + glm::vec3(-2.0f, 0.0f, 0.0f));
}

TEST(Grenade, DroppingOneCostsNoThrow) {
    ObstacleRig rig({.gravity = false});
    const int before = rig.level->CurrrentDolls;
    MakeGrenade(rig, {0.0f, 8.0f, 0.0f}, true);
    EXPECT_EQ(rig.level->CurrrentDolls, before);
}

// Through the physics and the drag controller: the spawner offers grenades, a dropped one falls on a
// doll and goes off, the camera shakes and comes back, and the next throwable still comes.
TEST(Grenade, FromTheSpawnerOntoAPile) {
    ObstacleRig rig({.dollsAmount = 30, .grenadeSpawnFrequence = 100});
    engine::Transform& camera = rig.camera->transform();
    const glm::vec3 cameraHome = camera.Position();
    DragRigidbody* drag = rig.spawner->GetDragRigidbody();
    // Lets go of what hangs from the drag controller, the way a release does.
    auto release = [&] {
        drag->springJoint->SetConnectedBody(nullptr);
        rig.spawner->GetThrowableEntity()->OnDrop();
    };
    rig.spawner->Spawn();  // the first spawn of a level is always a doll: dropped, it lies below
    rig.Seconds(1.2f);
    release();
    rig.Seconds(2.0f);
    rig.spawner->Spawn();
    auto* grenade = dynamic_cast<Grenade*>(rig.spawner->GetThrowableEntity());
    ASSERT_NE(grenade, nullptr);
    engine::Handle<Grenade> live(grenade);
    rig.Seconds(1.5f);  // grown in, hanging
    ASSERT_TRUE(live) << "a hanging grenade waits";
    release();
    bool shook = false;
    for (int i = 0; i < 200 && live; ++i) {
        rig.Frame();
        shook |= camera.Position() != cameraHome;
    }
    EXPECT_FALSE(live) << "it went off on the doll below";
    for (int i = 0; i < 40; ++i) {
        rig.Frame();
        shook |= camera.Position() != cameraHome;
    }
    EXPECT_TRUE(shook);
    EXPECT_EQ(camera.Position(), cameraHome) << "the shake puts the camera back";
    rig.Seconds(2.5f);
    ASSERT_NE(rig.spawner->GetThrowableEntity(), nullptr);
    EXPECT_NE(rig.spawner->GetThrowableEntity(), grenade) << "the next throwable came";
}

TEST(CameraShake, ReducedMotionTonesItDown) {
    float largest[2] = {0.0f, 0.0f};
    for (int reduced = 0; reduced < 2; ++reduced) {
        ObstacleRig rig;
        CameraShake::ReducedMotion() = [reduced] { return reduced == 1; };
        const glm::vec3 home = rig.camera->transform().Position();
        CameraShake::Shake(rig.world, CameraShake::kBlast);
        for (int i = 0; i < 30; ++i) {
            rig.Frame();
            largest[reduced] =
                std::max(largest[reduced], glm::length(rig.camera->transform().Position() - home));
        }
        CameraShake::ReducedMotion() = nullptr;
        EXPECT_EQ(rig.camera->transform().Position(), home);
    }
    EXPECT_GT(largest[0], 0.05f);
    EXPECT_NEAR(largest[1], largest[0] * CameraShake::kReducedMotionScale, largest[0] * 0.1f);
}

}  // namespace
