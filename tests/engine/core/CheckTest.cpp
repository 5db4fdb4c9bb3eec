#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace {

#if defined(DOLLJAR_CHECKS) && DOLLJAR_CHECKS

// Removes its own object at once from inside its frame hook: the world's lists are being walked then.
class SelfRemover : public engine::Component {
protected:
    void OnFrame(const engine::FrameTime&) override { world().DestroyImmediate(sceneObject()); }
};

TEST(CheckDeathTest, ABrokenRuleStopsNamingTheFix) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::World world;
            world.CreateObject("remover").AddComponent<SelfRemover>();
            world.Tick(0.02f);
        },
        "World.cpp:[0-9]+: check failed: !_inFrame\n  fix: DestroyImmediate is for tools and tests between "
        "frames; "
        "inside a frame's hooks use Destroy");
}

#endif

}  // namespace
