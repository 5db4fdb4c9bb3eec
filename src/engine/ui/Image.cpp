#include "engine/ui/Image.h"

#include <algorithm>

namespace engine::ui {

UiRect Image::FilledRect(const UiRect& rect) const {
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    const glm::vec2 size = rect.Size();
    UiRect r = rect;
    switch (fillDirection) {
        case FillDirection::LeftToRight:
            r.max.x = rect.min.x + size.x * amount;
            break;
        case FillDirection::RightToLeft:
            r.min.x = rect.max.x - size.x * amount;
            break;
        case FillDirection::TopToBottom:
            r.max.y = rect.min.y + size.y * amount;
            break;
        case FillDirection::BottomToTop:
            r.min.y = rect.max.y - size.y * amount;
            break;
    }
    return r;
}

}  // namespace engine::ui
