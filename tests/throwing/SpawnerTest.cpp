/*
 * Checks what the spawner hands over next: the doll's level, the share of grenades, where each
 * kind is placed, the trajectory line and the delayed spawn. Each test builds its own Rig with
 * gravity off, moves the level to Play and reads the result through GetThrowableEntity. Tests that
 * need several spawns go through SpawnRow, which copies what it needs from a throwable and
 * destroys it before asking for the next one.
 */
#include <gtest/gtest.h>

#include <set>

#include "dolls/DollRig.h"
#include "engine/render/LineRenderer.h"
#include "throwing/DragRigidbody.h"

namespace {

using namespace dollrig;

// A grenade stand-in: a throwable with one body, nothing more (the real one comes with the obstacles).
class FakeGrenade : public ThrowableEntity {
public:
    // Looks the body up at each call, so nothing is stored that could outlive the component.
    engine::Rigidbody* GetBaseRigidbody() override { return GetComponent<engine::Rigidbody>(); }
};

engine::Template FakeGrenadeTemplate() {
    return engine::Template("Grenade", [](engine::SceneObject& root) {
        root.AddComponent<engine::Rigidbody>();
        root.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
        root.AddComponent<FakeGrenade>();
    });
}

struct Spawned {
    bool grenade = false;
    // Stays -1 for a grenade, so one turning up in a row of dolls would put -1 into the set of
    // levels seen and fail the comparison.
    int level = -1;
    glm::vec3 position{0.0f};
};

// Spawns `count` throwables in a row the way play does: each one handed over, then the next.
std::vector<Spawned> SpawnRow(Rig& rig, int count) {
    std::vector<Spawned> out;
    for (int i = 0; i < count; ++i) {
        rig.spawner->Spawn();
        ThrowableEntity* t = rig.spawner->GetThrowableEntity();
        EXPECT_NE(t, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a missing throwable is
        // reported above and ends the row early. Callers that index into the row must check its
        // size first.
        if (!t) break;
        Spawned s;
        if (auto* doll = dynamic_cast<Doll*>(t)) {
            s.level = doll->GetLevel();
            s.position = doll->GetPosition();
        } else {
            s.grenade = true;
            s.position = t->transform().Position();
        }
        out.push_back(s);
        // Level and position are copied by now, because t must not be used past this point. A
        // frame runs before the next Spawn.
        t->world().Destroy(t->sceneObject());
        rig.Frame();
    }
    return out;
}

// Returns the rig it was given, already changed; callers may ignore the result.
Rig& Playing(Rig& rig) {
    rig.level->SetLevelState(LevelState::Play);
    return rig;
}

TEST(Spawner, DollLevelsFollowTheStoredLevel) {
    struct Case {
        int storedLevel;
        std::set<int> levels;
    };
    // Stored levels 0 and 1 allow level 1 dolls only, while 2 and 7 allow 1 to 3. With three
    // equally likely levels, 40 spawns would miss one of them about three times in ten million
    // runs, so comparing whole sets is steady. The 60 dolls leave room for all 40 spawns.
    const Case cases[] = {{0, {1}}, {1, {1}}, {2, {1, 2, 3}}, {7, {1, 2, 3}}};
    for (const Case& c : cases) {
        Rig rig({.storedLevel = c.storedLevel, .dollsAmount = 60, .gravity = false});
        Playing(rig);
        std::set<int> seen;
        for (const Spawned& s : SpawnRow(rig, 40)) seen.insert(s.level);
        EXPECT_EQ(seen, c.levels) << "stored level " << c.storedLevel;
    }
}

TEST(Spawner, GrenadeFrequencyAndTheFirstSpawnRule) {
    struct Case {
        int frequence;
        int minGrenades, maxGrenades;  // among spawns 2..20
    };
    // A frequency of 100 gives a grenade on all 19 spawns after the first, and 150 behaves the
    // same. For 50 the range is wide on purpose of chance: 19 even draws average 9.5 and fall
    // outside 3 to 16 about once in 1400 runs.
    const Case cases[] = {{0, 0, 0}, {100, 19, 19}, {150, 19, 19}, {50, 3, 16}};
    for (const Case& c : cases) {
        Rig rig(
            {.storedLevel = 4, .dollsAmount = 60, .grenadeSpawnFrequence = c.frequence, .gravity = false});
        rig.spawner->SetGrenadePrefab(FakeGrenadeTemplate());
        Playing(rig);
        const auto row = SpawnRow(rig, 20);
        ASSERT_EQ(row.size(), 20u);
        EXPECT_FALSE(row[0].grenade) << "the first spawn is always a doll";
        // Stored level 4 would allow levels up to 3, so the first spawn is held to level 1 as well
        // as to being a doll.
        EXPECT_EQ(row[0].level, 1);
        int grenades = 0;
        // Starts at 1 because the first spawn is never a grenade; each true flag adds one.
        for (size_t i = 1; i < row.size(); ++i) grenades += row[i].grenade;
        EXPECT_GE(grenades, c.minGrenades) << c.frequence;
        EXPECT_LE(grenades, c.maxGrenades) << c.frequence;
    }
}

TEST(Spawner, DollsHangTwoUnitsBelowTheSpawnPointAndGrenadesSitOnIt) {
    // At frequency 100 the second spawn is certain to be a grenade, so two spawns cover both
    // kinds.
    Rig rig({.dollsAmount = 60, .grenadeSpawnFrequence = 100, .gravity = false});
    rig.spawner->SetGrenadePrefab(FakeGrenadeTemplate());
    Playing(rig);
    const glm::vec3 point = rig.spawner->GetDragRigidbody()->transform().Position();
    const auto row = SpawnRow(rig, 2);
    ASSERT_EQ(row.size(), 2u);
    // The doll is placed with its root 2 below; its held body is the head above that root.
    Doll* probe = rig.catalogue->InstantiateDoll(1, point + glm::vec3(0, -2, 0), false);
    // The probe is a level 1 doll like the first spawn, placed at the expected root. Comparing the
    // two held bodies avoids writing the head's height into the test.
    EXPECT_NEAR(glm::length(row[0].position - probe->GetPosition()), 0.0f, 1e-4f);
    // Confirms the probe's own root is where it was asked to be; without this the comparison above
    // would prove less.
    EXPECT_NEAR(glm::length(probe->transform().Position() - (point + glm::vec3(0, -2, 0))), 0.0f, 1e-5f);
    EXPECT_TRUE(row[1].grenade);
    EXPECT_NEAR(glm::length(row[1].position - point), 0.0f, 1e-5f);
}

TEST(Spawner, NothingComesWhenTheLevelForbidsIt) {
    Rig rig({.dollsAmount = 1, .gravity = false});
    Playing(rig);
    engine::LineRenderer* line = rig.spawner->GetComponent<engine::LineRenderer>();
    rig.level->CurrrentDolls = 0;
    rig.spawner->Spawn();
    EXPECT_EQ(rig.spawner->GetThrowableEntity(), nullptr);
    EXPECT_EQ(line->PositionCount(), 0);
    // A doll is available again, so only the End state can be what stops this spawn.
    rig.level->CurrrentDolls = 1;
    rig.level->SetLevelState(LevelState::End);
    rig.spawner->Spawn();
    EXPECT_EQ(rig.spawner->GetThrowableEntity(), nullptr);
}

TEST(Spawner, TrajectoryLineRunsFromTheSpawnPointToTheFloor) {
    Rig rig({.gravity = false});
    Playing(rig);
    rig.spawner->Spawn();
    engine::LineRenderer* line = rig.spawner->GetComponent<engine::LineRenderer>();
    ASSERT_EQ(line->PositionCount(), 2);
    const glm::vec3 point = rig.spawner->GetDragRigidbody()->transform().Position();
    EXPECT_EQ(line->GetPosition(0), point);
    // Same x and z with y at 0: the line drops straight down from the spawn point.
    EXPECT_EQ(line->GetPosition(1), glm::vec3(point.x, 0.0f, point.z));
    rig.spawner->ClearLine();
    EXPECT_EQ(line->PositionCount(), 0);
}

TEST(Spawner, DelayedSpawnComesTwoSecondsLater) {
    Rig rig({.gravity = false});
    Playing(rig);
    rig.spawner->DelaySpawn();
    // The delay is bracketed from both sides: nothing at 1.96 s, and a throwable three frames
    // later.
    rig.Seconds(1.96f);
    EXPECT_EQ(rig.spawner->GetThrowableEntity(), nullptr);
    rig.Frames(3);
    EXPECT_NE(rig.spawner->GetThrowableEntity(), nullptr);
}

}  // namespace
