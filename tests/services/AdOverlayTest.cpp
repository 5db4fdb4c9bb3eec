/*
 * Runs a local ad network through headless GUI frames and presses its buttons with pointer events
 * at screen positions. The fixture owns its network, so it must both draw and update it; the
 * sandbox test loads a scene instead and reaches the network through the ads manager. Time
 * advances in steps of 0.1 s, so countdowns are counted in frames.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UiSystem.h"
#include "services/AdsManager.h"
#include "services/AdsSandboxScene.h"
#include "services/LocalAdNetwork.h"
#include "services/ServiceHooks.h"
#include "support/HeadlessGui.h"

namespace {

using dolljar::AdFormat;
using dolljar::LocalAdNetwork;

constexpr const char* kUnit = "00000000000000a1";

constexpr glm::vec2 kScreen{720.0f, 1280.0f};  // a phone held upright, pixels

// A headless ImGui frame around the network's drawing, with pointer input through the engine, so the
// overlay's close button is pressed the way a player's finger would press it.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The network pointer is still null when this callback is stored; it is filled before
        // Frames ticks the world for the first time.
        gui.pass->draw = [this](const engine::FrameTime&) {
            network->DrawGui();
            ImDrawList* list = ImGui::GetForegroundDrawList();
            drawCommands = list->CmdBuffer.Size + list->VtxBuffer.Size;
        };

        dolljar::LocalAdNetworkSettings settings;
        settings.fillRate = 1.0f;
        // Two seconds are 20 frames here; the waits in the countdown test are built on this.
        settings.interstitialSeconds = 2.0f;
        network = std::make_unique<LocalAdNetwork>(settings);
        network->Initialize();
        network->CreateBanner("00000000000000b1", dolljar::BannerPosition::BottomCenter);
        network->ShowBanner("00000000000000b1");
        network->Load(AdFormat::Interstitial, kUnit);
        Frames(30);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Tick(0.1f);
            engine::FrameTime time;
            // The network is not part of the world, so it gets its own update, with both clocks
            // moved by the same 0.1 s as the tick.
            time.unscaledDelta = time.realDelta = 0.1f;
            network->Update(time);
        }
    }
    // Press and release each get a frame of their own, so the interface sees them as separate
    // events. A tap therefore takes 0.2 s off a running countdown.
    void Tap(glm::vec2 at) {
        engine::Input::Of(world).QueuePointerDown(at, true);
        Frames(1);
        engine::Input::Of(world).QueuePointerUp(at);
        Frames(1);
    }

    // Members are destroyed in reverse order: the network goes first, then the GUI, then the world
    // the GUI was built on.
    engine::LogCapture log;
    engine::World world;
    testing_support::HeadlessGui gui{world, kScreen};
    std::unique_ptr<LocalAdNetwork> network;
    int drawCommands = 0;
};

TEST_F(AdOverlayTest, TheOverlayCoversTheScreenAndClosesFromItsButtonAfterTheCountdown) {
    ASSERT_TRUE(network->IsReady(AdFormat::Interstitial, kUnit));
    EXPECT_TRUE(network->BannerVisible());
    EXPECT_GT(drawCommands, 0) << "the banner draws";
    network->Show(AdFormat::Interstitial, kUnit);
    Frames(1);

    engine::UiSystem& ui = engine::UiSystem::Of(world);
    EXPECT_TRUE(ui.IsOverInterface({360.0f, 640.0f})) << "a tap on the ad must not reach the jar";
    // On the 720 by 1280 screen this is (668, 52).
    const glm::vec2 closeButton{kScreen.x - 16.0f - 36.0f, 16.0f + 36.0f};  // centre of the top-right button
    Tap(closeButton);
    // Only about 0.3 s of the 2 s have passed; the 20 frames below take it beyond the end.
    EXPECT_TRUE(network->Showing()) << "closed during its countdown";
    Frames(20);
    Tap(closeButton);
    EXPECT_FALSE(network->Showing());
}

TEST(AdsSandbox, ItsRewardedButtonOpensARewardedAdThatPaysWhenWatched) {
    engine::LogCapture log;
    // The hooks are global, so they are reset before and after to keep other tests' state apart.
    dolljar::ServiceHooks::Reset();
    // Headless, the sandbox's ad network runs its worker on the frame loop: the frames below are exact.
    const bool wasHeadless = engine::IsHeadless();
    engine::SetHeadless(true);
    {
        engine::World world;
        testing_support::HeadlessGui gui(world, kScreen);
        engine::Input& input = engine::Input::Of(world);
        gui.pass->draw = [&world](const engine::FrameTime&) { world.DispatchImmediateGui(); };
        dolljar::RegisterAdsSandboxScene(world);
        world.LoadSceneNow(dolljar::kAdsSandboxScene);
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) world.Tick(0.1f);
        };
        frames(40);  // initialise and load
        // The manager hands out a general interface; the pointer cast yields null, caught below,
        // if another network is behind it.
        auto* network = dynamic_cast<LocalAdNetwork*>(&dolljar::AdsManager::instance->Mediation());
        ASSERT_NE(network, nullptr);
        // Must follow the sandbox's button layout: here it gives (360, 499.2).
        const glm::vec2 rewardedButton{kScreen.x * 0.5f, kScreen.y * (0.25f + 0.07f * 2.0f)};
        input.QueuePointerDown(rewardedButton, true);
        frames(1);
        input.QueuePointerUp(rewardedButton);
        frames(1);
        ASSERT_TRUE(network->Showing()) << "the button did not open a rewarded ad";
        // Six seconds of watching before the close; the two frames after it let the payout arrive.
        frames(60);
        network->PressClose();
        frames(2);
        EXPECT_EQ(dolljar::ServiceHooks::Get().getCurrentLevel(), 1) << "one payout counted by the sandbox";
    }
    engine::SetHeadless(wasHeadless);
    dolljar::ServiceHooks::Reset();
}

}  // namespace
