#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dolls/Doll.h"
#include "dolls/DollCatalogue.h"
#include "dolls/DollPart.h"
#include "engine/core/Log.h"
#include "engine/core/ContentPath.h"
#include "game/Autoplay.h"
#include "game/LevelDescription.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/JsonLinesAnalytics.h"
#include "services/MainThreadDispatcher.h"
#include "support/GameHarness.h"
#include "throwing/JarBuilder.h"

namespace {

using testing_support::GameHarness;

// Resident memory in kilobytes, from the kernel's own count.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        std::getline(status, key);
    }
    return -1;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every transform in the world, depth first; returns the name of the first one that is not finite.
std::string FirstNonFinite(const engine::SceneObject& object) {
    const engine::Transform& t = object.transform();
    const glm::quat q = t.Rotation();
    if (!Finite(t.Position()) || !Finite(t.LossyScale()) || !std::isfinite(q.w) ||
        !Finite(glm::vec3(q.x, q.y, q.z)))
        return object.Name();
    for (const auto& child : object.Children())
        if (std::string bad = FirstNonFinite(*child); !bad.empty()) return bad;
    return {};
}

// 20,000 frames (over five minutes of play) of the bot on the shipped levels.
TEST(Soak, AutoplayRunsLongWithoutFaults) {
    engine::LogCapture quiet;
    dolljar::LevelSet levels = dolljar::LoadLevelDescriptions(engine::ContentPath("levels"));
    ASSERT_TRUE(levels.Ok()) << levels.error;
    GameHarness::Options options;
    options.levels = levels.value;
    options.seed = 3;
    options.beforeGame = [](engine::World& world) {
        engine::SceneObject& services = world.CreateObject("Services");
        services.AddComponent<dolljar::MainThreadDispatcher>();
        services.AddComponent<dolljar::AnalyticsManager>();
        services.AddComponent<dolljar::AdsManager>();
    };
    GameHarness h(options);
    dolljar::Autoplay::ResetCounts();
    h.world().CreateObject("Autoplay").AddComponent<dolljar::Autoplay>(3);

    const dolljar::JarLayout jar;
    // The jar's inside plus its walls, and the air above it up to where a held doll swings.
    const float halfWidth = jar.innerWidth * 0.5f + jar.wallThickness;
    const float top = jar.spawnHeight + 3.0f;
    const float halfDepth = jar.depth * 0.5f + jar.wallThickness;

    constexpr int kFrames = 20000;
    constexpr int kWarmUp = 5000;
    long warmKb = -1;
    size_t warmObjects = 0;
    size_t mostObjects = 0;
    for (int frame = 1; frame <= kFrames; ++frame) {
        h.Frames(1);
        if (frame % 50 != 0) continue;
        for (const auto& root : h.world().Roots()) {
            const std::string bad = FirstNonFinite(*root);
            ASSERT_TRUE(bad.empty()) << "frame " << frame << ": '" << bad << "' is not finite";
        }
        std::vector<dolljar::DollPart*> parts;
        for (const auto& root : h.world().Roots()) root->GetComponentsInChildren(parts, true);
        for (dolljar::DollPart* part : parts) {
            const glm::vec3 p = part->transform().Position();
            ASSERT_TRUE(std::fabs(p.x) <= halfWidth && p.y >= -0.5f && p.y <= top &&
                        std::fabs(p.z) <= halfDepth)
                << "frame " << frame << ": part '" << part->sceneObject().Name() << "' left the jar at ("
                << p.x << ", " << p.y << ", " << p.z << ")";
        }
        mostObjects = std::max(mostObjects, h.world().ObjectCount());
        if (frame == kWarmUp) {
            warmKb = ResidentKb();
            warmObjects = h.world().ObjectCount();
        }
    }
    const long endKb = ResidentKb();
    const auto& counts = dolljar::Autoplay::Counts();
    std::printf("%s\n", dolljar::Autoplay::SummaryLine().c_str());
    std::printf(
        "soak: resident %ld kB after warm-up, %ld kB at the end; objects %zu after warm-up, at most %zu\n",
        warmKb, endKb, warmObjects, mostObjects);
    EXPECT_GT(counts.throws, 100);
    EXPECT_GT(counts.merges, 10);
    EXPECT_GT(counts.wins + counts.losses, 2);
    // Flat: levels come and go, so what is live stays bounded, and the heap does not creep.
    EXPECT_LT(mostObjects, warmObjects * 3 + 2000);
    ASSERT_GT(warmKb, 0);
    EXPECT_LT(endKb - warmKb, 24 * 1024) << "resident memory grew after warm-up";
}

}  // namespace
