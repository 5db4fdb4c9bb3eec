/*
 * Cuts a rectangle down to its filled part along one axis, holding the edge where the fill starts.
 * From x 100 to 300, an amount of 0.25 leaves 100 to 150 left to right, or 250 to 300 right to
 * left.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine::ui {

UiRect Image::FilledRect(const UiRect& rect) const {
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    const glm::vec2 size = rect.Size();
    const int axis =
        fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft ? 0 : 1;
    const bool fromStart =
        fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::TopToBottom;
    UiRect r = rect;
    if (fromStart)
        r.max[axis] = rect.min[axis] + size[axis] * amount;
    else
        r.min[axis] = rect.max[axis] - size[axis] * amount;
    return r;
}

}  // namespace engine::ui
