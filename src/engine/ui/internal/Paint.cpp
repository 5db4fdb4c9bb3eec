/*
 * Turns label text and widget styles into ImGui draw-list commands. StyleOf converts a Text
 * widget's canvas units to window pixels, and PaintLabel splits the string into lines, fits and
 * aligns them as one block, then draws shadow, rim and fill for each line in turn. ToImColor packs
 * the colours for both labels and images.
 */
#include "engine/ui/internal/Paint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/ui/Text.h"

namespace engine::ui {

ImU32 ToImColor(const glm::vec4& rgba) {
    const glm::vec4 c = glm::clamp(rgba, glm::vec4(0.0f), glm::vec4(1.0f));
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

void PaintLabel(ImDrawList& list, ImFont& font, const UiRect& rect, std::string_view text,
                const LabelStyle& style) {
    if (text.empty() || style.color.a <= 0.0f || style.pixelSize <= 0.0f) return;
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    std::vector<Line> lines;
    float size = style.pixelSize;
    float widest = 0.0f;
    const char* p = text.data();
    const char* const end = p + text.size();
    // An empty line counts too: "a\n" gives two lines, the second of zero width, so a trailing
    // newline still takes up height.
    while (true) {
        const char* stop = std::find(p, end, '\n');
        const float width = font.CalcTextSizeA(size, FLT_MAX, 0.0f, p, stop).x;
        lines.push_back({p, stop, width});
        widest = std::max(widest, width);
        if (stop == end) break;
        p = stop + 1;
    }
    const float room = rect.Size().x;
    float shrink = 1.0f;
    // One factor for all lines, set by the widest: 300 pixels of text in a 200 pixel rect shrinks
    // by 2/3, and shorter lines shrink with it.
    if (style.shrinkToFit && widest > room && widest > 0.0f) shrink = room / widest;
    size *= shrink;
    const float blockHeight = size * static_cast<float>(lines.size());
    float y = rect.min.y + (rect.Size().y - blockHeight) * style.alignY;
    const float alpha = style.color.a;
    const ImU32 main = ToImColor(style.color);
    const ImU32 shadow = ToImColor({glm::vec3(style.shadowColor), style.shadowColor.a * alpha});
    const float o = style.outlinePixels;
    // Offset copies around a circle make a cheap outline: eight read as a solid rim up to about 2 pixels,
    // wider rims need sixteen or their diagonals show gaps.
    const int ringCount = o > 2.0f ? 16 : 8;
    // The copies pile up where they overlap, so each gets the alpha that stacks to the rim's; the rim
    // fades as the square of the label's alpha, or a fading label turns into a dark smudge.
    const float rimAlpha = std::clamp(style.outlineColor.a * alpha * alpha, 0.0f, 1.0f);
    // Works as if half the copies overlap at any point of the rim. For a rim alpha of 0.75 and 8
    // copies, each gets 1 - 0.25^(1/4), about 0.29, and four of those stack back to 0.75.
    const float copyAlpha = rimAlpha >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - rimAlpha, 2.0f / ringCount);
    const ImU32 outline = ToImColor({glm::vec3(style.outlineColor), copyAlpha});
    ImVec2 ring[16];
    for (int i = 0; i < ringCount; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(ringCount);
        ring[i] = ImVec2(std::cos(angle) * o, std::sin(angle) * o);
    }
    for (const Line& line : lines) {
        // Widths were measured before shrinking, so they are scaled here instead of being measured
        // again.
        const float x = rect.min.x + (room - line.width * shrink) * style.alignX;
        // Whole-pixel positions keep glyphs sharp; y itself stays unrounded, so the error doesn't
        // build up from line to line.
        const ImVec2 at(std::round(x), std::round(y));
        if (style.shadowPixels != glm::vec2(0.0f))
            list.AddText(&font, size, ImVec2(at.x + style.shadowPixels.x, at.y + style.shadowPixels.y),
                         shadow, line.begin, line.end);
        if (o > 0.0f)
            for (int i = 0; i < ringCount; ++i)
                list.AddText(&font, size, ImVec2(at.x + ring[i].x, at.y + ring[i].y), outline, line.begin,
                             line.end);
        list.AddText(&font, size, at, main, line.begin, line.end);
        y += size;
    }
}

LabelStyle StyleOf(const Text& text, float pixelsPerUnit) {
    LabelStyle style;
    style.pixelSize = text.fontSize * pixelsPerUnit;
    // Relies on the order of the enumerators: Left, Center and Right are 0, 1 and 2 and become 0,
    // 0.5 and 1. The vertical ones work the same way.
    style.alignX = 0.5f * static_cast<float>(text.horizontalAlignment);
    style.alignY = 0.5f * static_cast<float>(text.verticalAlignment);
    style.shrinkToFit = text.shrinkToFit;
    style.color = text.DrawnColor();
    style.outlinePixels = text.outlineWidth * pixelsPerUnit;
    style.outlineColor = text.outlineColor;
    style.shadowPixels = text.shadowOffset * pixelsPerUnit;
    style.shadowColor = text.shadowColor;
    return style;
}

}  // namespace engine::ui
