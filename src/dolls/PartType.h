#pragma once

namespace dolljar {

// Which kind of body part a doll part is; selects its hit reward.
enum class PartType { Head = 0, Body = 1, Arm = 2, Leg = 3 };

}  // namespace dolljar
