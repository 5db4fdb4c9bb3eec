/*
 * Chooses the ImGui font that labels are measured and drawn with, and measures a label's whole
 * string without wrapping, at its own font size.
 */
#include "engine/ui/Text.h"

#include <cfloat>

#include "engine/ui/internal/Font.h"

namespace engine::ui {

ImFont* UiFont() {
    if (!ImGui::GetCurrentContext()) return nullptr;
    ImGuiIO& io = ImGui::GetIO();
    if (!io.Fonts || !io.Fonts->IsBuilt()) return nullptr;
    // With no explicit default, the first font of the atlas serves.
    return io.FontDefault ? io.FontDefault : io.Fonts->Fonts[0];
}

glm::vec2 Text::PreferredSize() const {
    ImFont* font = UiFont();
    if (!font || text.empty()) return glm::vec2(0.0f);
    const ImVec2 size =
        font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
    return {size.x, size.y};
}

}  // namespace engine::ui
