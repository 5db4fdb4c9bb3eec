/*
 * Shows a rating question over the game and turns the answer into a completed operation. The only
 * changing state is `_launch`: LaunchReviewFlow creates it, the prompt counts as open until it is
 * done, and Rate or NotNow completes it. DrawGui has to be called while the prompt is open, since
 * it draws the panel and reads the buttons.
 */
#include "services/LocalReviewPrompt.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/ImmediateButton.h"
#include "engine/ui/UiSystem.h"

#include "services/ServiceHooks.h"

namespace dolljar {

// There is nothing to wait for, so the request is complete before it is returned. The info must be
// non-null, because InAppReviewManager gives up without it.
std::shared_ptr<const ReviewFlowRequest> LocalReviewPrompt::RequestReviewFlow() {
    auto request = std::make_shared<ReviewFlowRequest>();
    request->info = std::make_shared<ReviewInfo>(ReviewInfo{"local-review"});
    request->Complete();
    return request;
}

std::shared_ptr<const engine::AsyncOperation> LocalReviewPrompt::LaunchReviewFlow(const ReviewInfo&) {
    // Completing the old operation first releases whoever waits on it; once the pointer is
    // replaced, the buttons can no longer reach it.
    if (_launch) _launch->Complete();  // one prompt at a time: a relaunch replaces the open one
    _launch = std::make_shared<engine::AsyncOperation>();
    return _launch;
}

void LocalReviewPrompt::Rate() {
    if (!PromptOpen()) return;
    const auto& open = ServiceHooks::Get().openUrl;
    if (open)
        open(_storePageUrl);
    else
        ServiceHooks::ReportMissing("LocalReviewPrompt", "openUrl", "the store page is not opened");
    // Completed even when no opener is installed, so the prompt closes and the waiting sequence
    // goes on.
    _launch->Complete();
}

void LocalReviewPrompt::NotNow() {
    if (PromptOpen()) _launch->Complete();
}

void LocalReviewPrompt::DrawGui() {
    if (!PromptOpen() || !ImGui::GetCurrentContext() || !engine::World::HasCurrent()) return;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    // A 1080 by 1920 screen gives a panel of 640 by 320 with its corner at (220, 800); a 600 by
    // 800 screen gives 540 by 280.
    const glm::vec2 size{std::min(screen.x * 0.9f, 640.0f), std::min(screen.y * 0.35f, 320.0f)};  // pixels
    const engine::ui::UiRect panel =
        engine::ui::UiRect::FromPositionSize({(screen.x - size.x) * 0.5f, (screen.y - size.y) * 0.5f}, size);
    draw.AddRectFilled({0.0f, 0.0f}, screen, IM_COL32(0, 0, 0, 140));
    draw.AddRectFilled({panel.min.x, panel.min.y}, {panel.max.x, panel.max.y}, IM_COL32(250, 244, 232, 255),
                       16.0f);
    // Claims the whole screen, not just the panel, so that taps beside the panel are covered too.
    engine::UiSystem::Of(engine::World::Current()).AddImmediateRect({{0.0f, 0.0f}, {screen.x, screen.y}});

    const char* question = "Enjoying the game? Rate it in the store.";
    ImFont* font = ImGui::GetFont();
    const float pixels = size.y * 0.12f;
    // Measured with the same wrap width as the drawing below; a different one would put wrapped
    // text off centre.
    const ImVec2 textSize = font->CalcTextSizeA(pixels, size.x * 0.9f, size.x * 0.9f, question);
    draw.AddText(font, pixels, {panel.Center().x - textSize.x * 0.5f, panel.min.y + size.y * 0.2f},
                 IM_COL32(60, 40, 30, 255), question, nullptr, size.x * 0.9f);

    // Widths are shares of the panel: two buttons of 40% and two margins of 6% leave a gap of 8%
    // between them.
    const glm::vec2 button{size.x * 0.4f, std::max(48.0f, size.y * 0.25f)};  // finger-sized
    const float y = panel.max.y - button.y - size.y * 0.1f;
    if (engine::ui::ImmediateButton(
            engine::ui::UiRect::FromPositionSize({panel.min.x + size.x * 0.06f, y}, button), "Rate"))
        Rate();
    // Still runs in the pass where Rate was pressed; NotNow then finds the prompt closed and does
    // nothing.
    if (engine::ui::ImmediateButton(
            engine::ui::UiRect::FromPositionSize({panel.max.x - size.x * 0.06f - button.x, y}, button),
            "Not now"))
        NotNow();
}

}  // namespace dolljar
