#pragma once
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

enum class FillDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

// A coloured or textured rectangle, optionally rounded, optionally filled only in part (a progress bar).
class Image : public Graphic {
public:
    std::string sprite;       // picture path under content/ (""; the image is then plain `color`)
    float fillAmount = 1.0f;  // 0 empty … 1 full; values outside are clamped when drawn and hit-tested
    FillDirection fillDirection = FillDirection::LeftToRight;
    float cornerRadius = 0.0f;    // canvas units; clamped to half the shorter side
    bool preserveAspect = false;  // fit the sprite inside the rect instead of stretching it

    // The part of `rect` shown for the current fill amount and direction.
    UiRect FilledRect(const UiRect& rect) const;
};

}  // namespace engine::ui
