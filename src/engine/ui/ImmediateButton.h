#pragma once
#include <string_view>

#include "engine/ui/UiRect.h"

namespace engine {
class World;
}

namespace engine::ui {

// A push button drawn and tested in one call, for OnImmediateGui (developer overlays, demo scenes).
// `rect` is in window pixels. Returns true in the frame the pointer is released inside it after going down
// inside it. Its rect counts as "over the interface" for the next frame's questions.
bool ImmediateButton(const UiRect& rect, std::string_view label);
bool ImmediateButton(engine::World& world, const UiRect& rect, std::string_view label);

}  // namespace engine::ui
