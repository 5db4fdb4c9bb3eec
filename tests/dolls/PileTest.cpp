#include <gtest/gtest.h>

#include <cmath>

#include "DollRig.h"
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
                worstOutside = std::max({worstOutside, std::abs(pos.x) - halfW, std::abs(pos.z) - halfD, -pos.y});
                if (frame > 500) maxSpeed = std::max(maxSpeed, glm::length(p->GetRigidbody()->Velocity()));
            }
    }
    EXPECT_EQ(rig.Dolls().size(), 25u);
    // A centre past the glass by more than the slimmest part's radius would mean it went through.
    EXPECT_LE(worstOutside, 0.05f) << "a part left the jar";
    EXPECT_LT(maxSpeed, 1.5f) << "10 s after the last drop nothing in the pile should still fly about";
}

}  // namespace
