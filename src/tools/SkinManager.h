#pragma once
#include "engine/core/Component.h"

namespace dolljar {

// Placed on scene objects of the skin set-up; it has no fields and no behaviour of its own.
class SkinManager : public engine::Component {};

}  // namespace dolljar
