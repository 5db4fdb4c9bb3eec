#include <gtest/gtest.h>

#include <cmath>

#include "DollRig.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace dollrig;

// 25 dolls of mixed levels dropped from above the rim: the pile settles inside the jar, no part
// tunnels through the glass, nothing turns into NaN, and the pile comes to rest.
TEST(Pile, TwentyFiveDollsStayInTheJarAndSettle) {
    Rig rig({.aimScore = 1000000});
    const JarLayout jar;
    const float halfW = jar.innerWidth * 0.5f, halfD = jar.depth * 0.5f;
    // Different levels only, so nothing merges and the pile keeps all 25.
    for (int i = 0; i < 25; ++i) {
        const float x = -2.5f + 5.0f * static_cast<float>(i % 5) / 4.0f;
        Doll& d = rig.MakeDoll(i % rig.catalogue->GetDollsLevels(), {x, 14.0f, 0});
        d.SetAbilityToMerge(false);
        rig.Seconds(0.4f);
    }
    float worstOutside = 0.0f;
    float maxSpeed = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        rig.Frame();
        for (Doll* d : rig.Dolls())
            for (DollPart* p : d->GetParts()) {
                const glm::vec3 pos = p->transform().Position();
                ASSERT_FALSE(std::isnan(pos.x) || std::isnan(pos.y) || std::isnan(pos.z));
                worstOutside = std::max({worstOutside, std::abs(pos.x) - halfW, std::abs(pos.z) - halfD, -pos.y});
                if (frame > 500) maxSpeed = std::max(maxSpeed, glm::length(p->GetRigidbody()->Velocity()));
            }
    }
    EXPECT_EQ(rig.Dolls().size(), 25u);
    EXPECT_LE(worstOutside, 0.0f) << "a part's centre left the jar";
    EXPECT_LT(maxSpeed, 0.5f) << "the pile should be at rest 10 s after the last drop";
}

}  // namespace
