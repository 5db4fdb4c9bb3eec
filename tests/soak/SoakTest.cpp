#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "dolls/Doll.h"
#include "dolls/DollCatalogue.h"
#include "dolls/DollPart.h"
#include "dolls/PartMesh.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Log.h"
#include "game/Autoplay.h"
#include "game/LevelDescription.h"
#include "obstacles/Fan.h"
#include "obstacles/Grenade.h"
#include "obstacles/Mill.h"
#include "obstacles/Pikes.h"
#include "obstacles/PinballPetal.h"
#include "obstacles/Platform.h"
#include "obstacles/Saw.h"
#include "obstacles/Spring.h"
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

template <class T>
bool Present(engine::World& world) {
    for (const auto& root : world.Roots())
        if (root->GetComponentInChildren<T>()) return true;
    return false;
}

// Everything a long run must keep: finite transforms, and every doll part, loose piece and grenade
// inside the jar (its walls included) or in the air above it up to where a held throwable swings.
class JarWatch {
public:
    // The first fault found in the world now, or "".
    std::string Check(engine::World& world) const {
        for (const auto& root : world.Roots()) {
            const std::string bad = FirstNonFinite(*root);
            if (!bad.empty()) return "'" + bad + "' is not finite";
        }
        std::vector<engine::Transform*> watched;
        std::vector<dolljar::DollPart*> parts;
        std::vector<dolljar::PartMesh*> pieces;
        std::vector<dolljar::Grenade*> grenades;
        for (const auto& root : world.Roots()) {
            root->GetComponentsInChildren(parts, true);
            root->GetComponentsInChildren(pieces);  // active ones: the loose pieces of cut dolls
            root->GetComponentsInChildren(grenades);
        }
        for (auto* c : parts) watched.push_back(&c->transform());
        for (auto* c : pieces) watched.push_back(&c->transform());
        for (auto* c : grenades) watched.push_back(&c->transform());
        for (engine::Transform* t : watched) {
            const glm::vec3 p = t->Position();
            if (!(std::fabs(p.x) <= _halfWidth && p.y >= -0.5f && p.y <= _top &&
                  std::fabs(p.z) <= _halfDepth))
                return "'" + t->sceneObject().Name() + "' left the jar at (" + std::to_string(p.x) + ", " +
                       std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        }
        return {};
    }

private:
    const dolljar::JarLayout _jar;
    const float _halfWidth = _jar.innerWidth * 0.5f + _jar.wallThickness;
    const float _top = _jar.spawnHeight + 3.0f;
    const float _halfDepth = _jar.depth * 0.5f + _jar.wallThickness;
};

GameHarness::Options SoakOptions(uint64_t seed) {
    dolljar::LevelSet levels = dolljar::LoadLevelDescriptions(engine::ContentPath("levels"));
    EXPECT_TRUE(levels.Ok()) << levels.error;
    GameHarness::Options options;
    options.levels = levels.value;
    options.seed = seed;
    options.beforeGame = [](engine::World& world) {
        engine::SceneObject& services = world.CreateObject("Services");
        services.AddComponent<dolljar::MainThreadDispatcher>();
        services.AddComponent<dolljar::AnalyticsManager>();
        services.AddComponent<dolljar::AdsManager>();
    };
    return options;
}

// 20,000 frames (over five minutes of play) of the bot on the shipped levels.
TEST(Soak, AutoplayRunsLongWithoutFaults) {
    engine::LogCapture quiet;
    GameHarness h(SoakOptions(3));
    dolljar::Autoplay::ResetCounts();
    h.world().CreateObject("Autoplay").AddComponent<dolljar::Autoplay>(3);

    const JarWatch watch;
    constexpr int kFrames = 30000;  // the bot also spends time in the menus and waiting out rewarded ads
    constexpr int kWarmUp = 5000;
    long warmKb = -1;
    size_t warmObjects = 0;
    size_t mostObjects = 0;
    for (int frame = 1; frame <= kFrames; ++frame) {
        h.Frames(1);
        if (frame % 50 != 0) continue;
        const std::string fault = watch.Check(h.world());
        ASSERT_TRUE(fault.empty()) << "frame " << frame << ": " << fault;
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

// The bot from the first level with a moving obstacle on, until it has played among every kind:
// mills, saws, fans, petals, pikes, platforms, springs and grenades.
TEST(Soak, ObstacleLevelsKeepEveryPartInTheJar) {
    engine::LogCapture quiet;
    GameHarness::Options options = SoakOptions(5);
    options.storedLevel = 3;  // level 4, the mill's
    GameHarness h(options);
    dolljar::Autoplay::ResetCounts();
    h.world().CreateObject("Autoplay").AddComponent<dolljar::Autoplay>(5);

    const JarWatch watch;
    std::set<std::string> seen;
    auto note = [&seen](const char* name, bool present) {
        if (present) seen.insert(name);
    };
    const std::set<std::string> every = {"mill",  "saw",      "fan",    "petal",
                                         "pikes", "platform", "spring", "grenade"};
    constexpr int kMostFrames = 30000;
    constexpr int kMoreFrames = 10000;  // with all of it met, for good measure
    int frame = 0;
    int moreLeft = kMoreFrames;
    while (frame < kMostFrames && moreLeft > 0) {
        h.Frames(50);
        frame += 50;
        const std::string fault = watch.Check(h.world());
        ASSERT_TRUE(fault.empty()) << "frame " << frame << ": " << fault;
        engine::World& w = h.world();
        note("mill", Present<dolljar::Mill>(w));
        note("saw", Present<dolljar::Saw>(w));
        note("fan", Present<dolljar::Fan>(w));
        note("petal", Present<dolljar::PinballPetal>(w));
        note("pikes", Present<dolljar::Pikes>(w));
        note("platform", Present<dolljar::Platform>(w));
        note("spring", Present<dolljar::Spring>(w));
        note("grenade", Present<dolljar::Grenade>(w));
        if (seen == every) moreLeft -= 50;
    }
    std::printf("%s (obstacle levels)\n", dolljar::Autoplay::SummaryLine().c_str());
    EXPECT_EQ(seen, every);
    EXPECT_GT(dolljar::Autoplay::Counts().wins, 2);
}

}  // namespace
