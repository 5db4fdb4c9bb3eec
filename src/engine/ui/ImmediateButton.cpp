/*
 * Reports the button's rect to the interface system, decides from this frame's input whether it
 * was clicked, and paints it on ImGui's foreground list if an ImGui frame is open. The click is
 * settled before any painting, so the result is the same when nothing can be drawn.
 */
#include "engine/ui/ImmediateButton.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/internal/Font.h"
#include "engine/ui/internal/Paint.h"

namespace engine::ui {

namespace {
constexpr glm::vec4 kFace{1.0f, 0.56f, 0.27f, 1.0f};  // warm orange, the game's button colour
constexpr glm::vec4 kHover{1.0f, 0.65f, 0.38f, 1.0f};
constexpr glm::vec4 kHeld{0.86f, 0.45f, 0.2f, 1.0f};
constexpr glm::vec4 kRim{0.55f, 0.25f, 0.08f, 1.0f};
constexpr float kLabelOfHeight = 0.5f;  // label line height as a fraction of the button's height
}  // namespace

bool ImmediateButton(const UiRect& rect, std::string_view label) {
    return ImmediateButton(World::Current(), rect, label);
}

bool ImmediateButton(World& world, const UiRect& rect, std::string_view label) {
    UiSystem& ui = UiSystem::Of(world);
    const Input& input = Input::Of(world);
    ui.AddImmediateRect(rect);
    const bool over = rect.Contains(input.PointerPosition());
    const bool ours = ui.PressBelongsTo(rect);
    // All three must hold: a press that began elsewhere is not ours, and one that slid off before
    // the release is not over the rect.
    const bool clicked = input.PointerWentUp() && over && ours;

    ImGuiContext* context = ImGui::GetCurrentContext();
    // The foreground list is only touched inside an ImGui frame; without a context or between
    // frames the button still answers clicks.
    if (context && context->WithinFrameScope) {
        ImDrawList& list = *ImGui::GetForegroundDrawList();
        // Does not ask for `over`, so the button keeps its held look while the pointer is dragged
        // off it.
        const bool held = input.PointerHeld() && ours;
        const glm::vec2 size = rect.Size();
        // Half the shorter side rounds the ends fully: a 200×60 button gets a radius of 30.
        const float rounding = 0.5f * std::min(size.x, size.y);
        const ImVec2 a(rect.min.x, rect.min.y), b(rect.max.x, rect.max.y);
        // A darker lip under the face gives the pill a pressable look; pressing sinks the face onto it.
        const float lip = held ? 0.0f : std::max(2.0f, size.y * 0.06f);
        list.AddRectFilled(ImVec2(a.x, a.y + lip), ImVec2(b.x, b.y + lip), ToImColor(kRim), rounding);
        list.AddRectFilled(a, b, ToImColor(held ? kHeld : over ? kHover : kFace), rounding);
        if (ImFont* font = UiFont()) {
            LabelStyle style;
            style.pixelSize = size.y * kLabelOfHeight;
            style.shrinkToFit = true;
            style.outlinePixels = std::max(1.0f, style.pixelSize * 0.06f);
            style.outlineColor = kRim;
            // Keeps the label out of the round ends: at 200×60 each side gives up 15, leaving 170
            // for the text.
            const UiRect inner{rect.min + glm::vec2(rounding * 0.5f, 0.0f),
                               rect.max - glm::vec2(rounding * 0.5f, 0.0f)};
            PaintLabel(list, *font, inner, label, style);
        }
    }
    return clicked;
}

}  // namespace engine::ui
