#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DollRig.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace dollrig;

// 25 dolls dropped from above the rim: the pile stays inside the jar, no part tunnels through the
// glass, nothing turns into NaN, and nothing is still flying about once it has settled.
TEST(Pile, TwentyFiveDollsStayInTheJarAndSettle) {
    Rig rig({.aimScore = 1000000});
    const JarLayout jar;
    const float halfW = jar.innerWidth * 0.5f, halfD = jar.depth * 0.5f;
    // Merging is switched off, so the pile keeps all 25 (levels 0–4, the sizes play brings).
    for (int i = 0; i < 25; ++i) {
        const float x = -2.5f + 5.0f * static_cast<float>(i % 5) / 4.0f;
        Doll& d = rig.MakeDoll(i % 5, {x, 14.0f, 0});
        d.SetAbilityToMerge(false);
        rig.Seconds(0.4f);
    }
    float worstOutside = 0.0f;
    float maxSpeed = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        rig.Frame();
        for (Doll* d : rig.Dolls())
            for (DollPart* p : d->GetParts()) {
                const glm::vec3 pos = p->transform().TransformPoint(p->GetBoxCollider()->Center());
                ASSERT_FALSE(std::isnan(pos.x) || std::isnan(pos.y) || std::isnan(pos.z));
                worstOutside =
                    std::max({worstOutside, std::abs(pos.x) - halfW, std::abs(pos.z) - halfD, -pos.y});
                if (frame > 500) maxSpeed = std::max(maxSpeed, glm::length(p->GetRigidbody()->Velocity()));
            }
    }
    EXPECT_EQ(rig.Dolls().size(), 25u);
    // A centre past the glass by more than the slimmest part's radius would mean it went through.
    EXPECT_LE(worstOutside, 0.05f) << "a part left the jar";
    EXPECT_LT(maxSpeed, 1.5f) << "10 s after the last drop nothing in the pile should still fly about";
}

// Worst distance between the two sides of any joint of the dolls in the jar, metres.
float WorstJointGap(const Rig& rig) {
    float worst = 0.0f;
    for (Doll* d : rig.Dolls())
        for (DollPart* p : d->GetParts()) {
            const auto* joint = p->GetComponent<engine::CharacterJoint>();
            const engine::Rigidbody* own = p->GetRigidbody();
            if (!joint || !own || !joint->ConnectedBody()) continue;
            const engine::Rigidbody& other = *joint->ConnectedBody();
            // Anchors are points in the bodies' unscaled frames, as the joint holds them.
            const glm::vec3 a = own->Position() + own->Rotation() * joint->Anchor();
            const glm::vec3 b = other.Position() + other.Rotation() * joint->ConnectedAnchor();
            worst = std::max(worst, glm::length(a - b));
        }
    return worst;
}

bool Asleep(const Doll& d) {
    for (DollPart* p : d.GetParts())
        if (!p->GetRigidbody()->IsSleeping()) return false;
    return true;
}

// A pile that has come to rest sleeps; a doll dropped from the spawn point onto one side of it wakes
// the dolls it lands on and leaves the far side asleep; no doll's limbs come apart on the way.
TEST(Pile, RestingPileSleepsAndADropWakesOnlyWhatItTouches) {
    Rig rig({.aimScore = 1000000});
    const JarLayout jar;
    const float dropHeight = jar.spawnHeight - 2.0f;
    float worstGap = 0.0f;
    for (int i = 0; i < 12; ++i) {
        Doll& d = rig.MakeDoll(i % 4, {-2.4f + 4.8f * static_cast<float>(i % 4) / 3.0f, dropHeight, 0});
        d.SetAbilityToMerge(false);
        for (int f = 0; f < 20; ++f, rig.Frame()) worstGap = std::max(worstGap, WorstJointGap(rig));
    }
    const std::vector<Doll*> pile = rig.Dolls();
    int frames = 0;
    auto allAsleep = [&pile] {
        return std::all_of(pile.begin(), pile.end(), [](Doll* d) { return Asleep(*d); });
    };
    for (; frames < 1500 && !allAsleep(); ++frames) {
        rig.Frame();
        worstGap = std::max(worstGap, WorstJointGap(rig));
    }
    ASSERT_TRUE(allAsleep()) << "the pile was still awake 30 s after the last drop";

    Doll& dropped = rig.MakeDoll(0, {-2.4f, dropHeight, 0});
    dropped.SetAbilityToMerge(false);
    std::vector<bool> woke(pile.size(), false);
    for (int f = 0; f < 150; ++f) {
        rig.Frame();
        worstGap = std::max(worstGap, WorstJointGap(rig));
        for (size_t k = 0; k < pile.size(); ++k) woke[k] = woke[k] || !Asleep(*pile[k]);
    }
    const auto woken = std::count(woke.begin(), woke.end(), true);
    EXPECT_GT(woken, 0) << "the pile slept through a doll landing on it";
    EXPECT_LT(woken, static_cast<long>(pile.size())) << "one drop on the left woke the whole jar";
    EXPECT_LE(worstGap, 0.02f) << "a doll's limbs came apart";
}

}  // namespace
