/*
 * Checks the shared developer tools and the UI demo scene in bare worlds, without the game. Asking
 * for the tools again must return the one existing set, which outlives scene loads and can have
 * its frame counter hidden or shown. Input is queued first and acted on by the next Tick, so each
 * key or tap is a queue call followed by a tick.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tools/DeveloperTools.h"
#include "tools/FPSDisplay.h"
#include "tools/Screenshot.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(DeveloperTools, OneSetSurvivesSceneLoadsSoZStillPausesEverywhere) {
    engine::World world;
    world.RegisterScene("A", [](engine::World& w) { w.CreateObject("a"); });
    world.RegisterScene("B", [](engine::World& w) { dolljar::AddDeveloperTools(w); });
    // Made before any scene is loaded, so the set has to survive both loads below as well as scene
    // B's own request for it.
    engine::SceneObject& tools = dolljar::AddDeveloperTools(world);
    world.LoadSceneNow("A");
    world.LoadSceneNow("B");  // asks again: gets the same set, not a second one
    EXPECT_EQ(&dolljar::AddDeveloperTools(world), &tools);
    int screenshots = 0;
    for (const auto& root : world.Roots())
        screenshots += root->GetComponentInChildren<dolljar::Screenshot>() != nullptr;
    EXPECT_EQ(screenshots, 1) << "two would flip the pause twice per key";

    auto& input = engine::Input::Of(world);
    input.QueueKeyDown(engine::Key::Z);
    world.Tick(kFrame);
    EXPECT_EQ(world.TimeScale(), 0.0f);

    // With the tick above this passes half a second while the time scale is 0, so a label reading
    // 60 shows that the counter runs on unscaled time.
    for (int i = 0; i < 30; ++i) world.Tick(kFrame);
    auto* label = tools.GetComponentInChildren<engine::ui::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "60 FPS");
}

// The game carries the tools with the counter hidden; a sandbox that wants it shows it.
TEST(DeveloperTools, TheGamesSetHidesTheCounterUntilAskedToShowIt) {
    engine::World world;
    engine::SceneObject& tools = dolljar::AddDeveloperTools(world, false);
    engine::SceneObject* label = world.FindObject("FPS");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_NE(tools.GetComponent<dolljar::Screenshot>(), nullptr) << "Z and Return still work";
    // The default argument asks for a visible counter. It acts on the existing set: the label
    // found earlier becomes active.
    dolljar::AddDeveloperTools(world);
    EXPECT_TRUE(label->ActiveSelf());
}

TEST(UiDemoScene, TappingTheLaidOutPlayButtonCountsAClick) {
    engine::World world;
    auto& input = engine::Input::Of(world);
    input.SetScreenSize({540, 960});
    dolljar::RegisterUiDemoScene(world);
    world.LoadSceneNow(dolljar::kUiDemoScene);
    world.Tick(kFrame);  // the menu's layout group places its buttons

    engine::SceneObject* play = world.FindObject("Play");
    ASSERT_NE(play, nullptr);
    const glm::vec2 centre = play->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
    // Half of the 540 wide screen set above.
    EXPECT_NEAR(centre.x, 270.0f, 0.5f) << "centred by the layout group";
    input.QueuePointerDown(centre, true);
    // Press and release are each given their own tick, so the button sees the pointer go down in
    // one frame and up in another.
    world.Tick(kFrame);
    input.QueuePointerUp(centre);
    world.Tick(kFrame);
    engine::SceneObject* clicks = world.FindObject("Clicks");
    ASSERT_NE(clicks, nullptr);
    EXPECT_EQ(clicks->GetComponentInChildren<engine::ui::Text>()->text, "Clicks: 1");

    // The locked button is laid out below and covers the field, but counts nothing.
    const glm::vec2 locked =
        world.FindObject("Locked")->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
    // Screen y grows downward, so the larger value is the lower button.
    EXPECT_GT(locked.y, centre.y);
    input.QueuePointerDown(locked, true);
    world.Tick(kFrame);
    input.QueuePointerUp(locked);
    world.Tick(kFrame);
    // Still 1 from the tap on Play; a counted tap here would read 2.
    EXPECT_EQ(clicks->GetComponentInChildren<engine::ui::Text>()->text, "Clicks: 1");
}

}  // namespace
