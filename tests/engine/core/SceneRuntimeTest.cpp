#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace {

using engine::Component;
using engine::FrameTime;
using engine::SceneObject;
using engine::World;

std::vector<std::string> gCalls;

class Recorder : public Component {
public:
    explicit Recorder(std::string tag = "r") : _tag(std::move(tag)) {}

protected:
    void OnCreated() override { gCalls.push_back(_tag + ":created"); }
    void OnEnabled() override { gCalls.push_back(_tag + ":enabled"); }
    void OnFirstEnabled() override { gCalls.push_back(_tag + ":first"); }
    void OnFrame(const FrameTime&) override { gCalls.push_back(_tag + ":frame"); }
    void OnDisabled() override { gCalls.push_back(_tag + ":disabled"); }
    void OnDestroyed() override { gCalls.push_back(_tag + ":destroyed"); }

private:
    std::string _tag;
};

TEST(SceneRuntime, HooksRunInOrderAndDestructionWaitsForFrameEnd) {
    gCalls.clear();
    World world;
    SceneObject& o = world.CreateObject("o");
    o.AddComponent<Recorder>();
    world.Tick(1.0f / 60);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r:created", "r:enabled", "r:first", "r:frame"}));

    gCalls.clear();
    engine::Handle<SceneObject> handle(&o);
    world.Destroy(o);
    EXPECT_TRUE(handle);  // still reachable until the frame ends
    world.Tick(1.0f / 60);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r:frame", "r:disabled", "r:destroyed"}));
    EXPECT_FALSE(handle);
}

TEST(SceneRuntime, TemplateClonesAreIndependentAndCreatedAfterBuild) {
    World world;
    engine::Template recipe("doll", [](SceneObject& root) {
        root.AddComponent<Recorder>("root");
        SceneObject& head = root.world().CreateObject("head", &root.transform());
        head.transform().SetLocalPosition({0, 1, 0});
    });
    gCalls.clear();
    SceneObject& a = recipe.Clone(world);
    SceneObject& b = recipe.Clone(world);
    a.transform().Find("head")->SetLocalPosition({0, 5, 0});
    EXPECT_FLOAT_EQ(b.transform().Find("head")->Position().y, 1.0f);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(gCalls.front(), "root:created");
}

}  // namespace
