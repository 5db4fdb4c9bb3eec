/*
 * These tests check the sizing arithmetic with plain numbers and no world: a default capsule from
 * a bone's place in the table, its length and the world scale, then collider volumes, then the
 * split of a total mass by volume. The steps connect, as the tiny volumes shared out in the last
 * test are two of the capsule volumes worked out in the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ragdoll/BoneTable.h"
#include "ragdoll/ColliderSizing.h"

namespace {

TEST(DefaultCapsule, SizesFollowTheBoneAndTheWorldScale) {
    struct Case {
        const char* what;
        int layer, cell;
        float length, scale;
        float radius, height;
        int direction;
        glm::vec3 center;
    };
    // For limbs the length is divided by the scale and a radius is added at both ends. The upper
    // arm at scale 1 gives 0.3 + 0.1 = 0.4, centred at 0.15; at scale 2 it gives 0.15 + 0.1 =
    // 0.25, centred at 0.075. Hips and chest add no ends: 0.2 / 2 = 0.1. The head, given no
    // length, keeps its size at both scales.
    const Case cases[] = {
        {"hand", 1, 0, 0.0f, 1.0f, 0.05f, 0.1f, 2, {0, 0, 0.05f}},
        {"toes", 3, 0, 0.0f, 1.0f, 0.05f, 0.1f, 2, {0, 0, 0}},
        {"head", 0, 0, 0.0f, 1.0f, 0.08f, 0.2f, 1, {0, 0, 0.04f}},
        {"head at scale 2", 0, 0, 0.0f, 2.0f, 0.08f, 0.2f, 1, {0, 0, 0.04f}},
        {"upper arm", 2, 2, 0.3f, 1.0f, 0.05f, 0.4f, 2, {0, 0, 0.15f}},
        {"upper arm at scale 2", 1, 2, 0.3f, 2.0f, 0.05f, 0.25f, 2, {0, 0, 0.075f}},
        {"neck", 0, 1, 0.1f, 1.0f, 0.05f, 0.2f, 2, {0, 0, 0.05f}},
        {"foot", 4, 1, 0.2f, 1.0f, 0.05f, 0.2f, 1, {0, 0.1f, 0.05f}},
        {"hips", 0, 5, 0.12f, 1.0f, 0.1f, 0.12f, 2, {0, 0, 0.06f}},
        {"chest at scale 2", 0, 3, 0.2f, 2.0f, 0.1f, 0.1f, 2, {0, 0, 0.05f}},
        {"upper leg", 3, 3, 0.45f, 1.0f, 0.05f, 0.55f, 2, {0, 0, 0.225f}},
    };
    for (const Case& c : cases) {
        const dolljar::CapsuleShape s = dolljar::DefaultCapsule(c.layer, c.cell, c.length, c.scale);
        EXPECT_FLOAT_EQ(s.radius, c.radius) << c.what;
        EXPECT_NEAR(s.height, c.height, 1e-6f) << c.what;
        EXPECT_EQ(s.direction, c.direction) << c.what;
        EXPECT_NEAR(s.center.x, c.center.x, 1e-6f) << c.what;
        EXPECT_NEAR(s.center.y, c.center.y, 1e-6f) << c.what;
        EXPECT_NEAR(s.center.z, c.center.z, 1e-6f) << c.what;
    }
}

TEST(ColliderVolume, ClosedFormsAtScaleOneAndTwo) {
    // A cylinder of height 0.4 - 2 * 0.05 = 0.3 holds 0.0023562, and the two half-sphere ends add
    // 0.0005236.
    EXPECT_NEAR(dolljar::CapsuleVolume(0.05f, 0.4f, 1.0f), 0.0028798f, 1e-7f);
    // The height equals the diameter here, so no cylinder is left and the result is one sphere.
    EXPECT_NEAR(dolljar::CapsuleVolume(0.05f, 0.1f, 1.0f), 0.0005236f, 1e-7f);
    EXPECT_NEAR(dolljar::CapsuleVolume(-0.05f, -0.4f, 1.0f), 0.0028798f, 1e-7f);  // signs do not count
    // Volume grows with the cube of the scale, hence the factor 8.
    EXPECT_NEAR(dolljar::CapsuleVolume(0.05f, 0.4f, 2.0f), 8.0f * 0.0028798f, 1e-6f);
    EXPECT_NEAR(dolljar::SphereVolume(0.5f, 1.0f), 0.5235988f, 1e-6f);
    // 1 * 2 * 3 = 6, times 8 for the scale; the negative side counts as positive.
    EXPECT_NEAR(dolljar::BoxVolume({1, -2, 3}, 2.0f), 48.0f, 1e-5f);
}

TEST(MassShareOut, ByVolumeAndEquallyWhenThereIsNone) {
    struct Case {
        const char* what;
        float total;
        std::vector<float> volumes, masses;
    };
    // Volumes 1, 2 and 3 sum to 6, so 60 gives 10 per unit. When the sum is zero there is no ratio
    // to divide by, and four bodies get 60 / 4 = 15 each.
    const Case cases[] = {
        {"1 : 2 : 3", 60.0f, {1, 2, 3}, {10, 20, 30}},
        {"tiny volumes",
         60.0f,
         {0.0005236f, 0.0028798f},
         {60.0f * 0.0005236f / 0.0034034f, 60.0f * 0.0028798f / 0.0034034f}},
        {"no colliders anywhere", 60.0f, {0, 0, 0, 0}, {15, 15, 15, 15}},
        {"no bodies", 60.0f, {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<float> masses = dolljar::ShareMass(c.total, c.volumes);
        // Stops here on a size mismatch, since the loop below indexes both lists together.
        ASSERT_EQ(masses.size(), c.masses.size()) << c.what;
        float sum = 0.0f;
        for (size_t i = 0; i < masses.size(); ++i) {
            EXPECT_NEAR(masses[i], c.masses[i], 1e-3f) << c.what << " body " << i;
            sum += masses[i];
        }
        // With no bodies the sum is 0 and cannot match the total.
        if (!masses.empty()) {
            EXPECT_NEAR(sum, c.total, 1e-3f) << c.what;
        }
    }
}

}  // namespace
