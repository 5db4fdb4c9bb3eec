#pragma once
// An ImGui context with its font atlas built, for the life of a test, and a pass that runs `draw` inside
// each frame where the renderer would, so the interface sees this frame's immediate-mode widgets (the
// ad overlay, developer buttons) the way it does in the game. Header-only.
#include <functional>

#include <imgui.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace testing_support {

class GuiPass : public engine::Subsystem {
public:
    std::function<void(const engine::FrameTime&)> draw;
    void OnRender(const engine::FrameTime& time) override {
        ImGui::GetIO().DeltaTime = time.unscaledDelta > 0.0f ? time.unscaledDelta : 0.01f;
        ImGui::NewFrame();
        if (draw) draw(time);
        ImGui::Render();
    }
};

struct HeadlessGui {
    HeadlessGui(engine::World& world, glm::vec2 screen) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {screen.x, screen.y};
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        engine::Input::Of(world).SetScreenSize(screen);
        engine::UiSystem::Of(world);
        pass = &world.AddSubsystem<GuiPass>();
    }
    ~HeadlessGui() { ImGui::DestroyContext(); }
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;
    GuiPass* pass = nullptr;
};

}  // namespace testing_support
