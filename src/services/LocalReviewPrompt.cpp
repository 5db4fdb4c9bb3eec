#include "services/LocalReviewPrompt.h"

#include <imgui.h>

#include "services/ServiceHooks.h"

namespace dolljar {

std::shared_ptr<const ReviewFlowRequest> LocalReviewPrompt::RequestReviewFlow() {
    auto request = std::make_shared<ReviewFlowRequest>();
    request->info = std::make_shared<ReviewInfo>(ReviewInfo{"local-review"});
    request->Complete();
    return request;
}

std::shared_ptr<const engine::AsyncOperation> LocalReviewPrompt::LaunchReviewFlow(const ReviewInfo&) {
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
    _launch->Complete();
}

void LocalReviewPrompt::NotNow() {
    if (PromptOpen()) _launch->Complete();
}

void LocalReviewPrompt::DrawGui() {
    if (!PromptOpen() || !ImGui::GetCurrentContext()) return;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos({screen.x * 0.5f, screen.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("##review-prompt", nullptr, flags)) {
        ImGui::TextUnformatted("Enjoying the game? Rate it in the store.");
        const ImVec2 button{std::max(120.0f, screen.x * 0.25f), 44.0f};  // finger-sized
        if (ImGui::Button("Rate", button)) Rate();
        ImGui::SameLine();
        if (ImGui::Button("Not now", button)) NotNow();
    }
    ImGui::End();
}

}  // namespace dolljar
