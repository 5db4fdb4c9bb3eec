#pragma once
#include "engine/physics/LayerMask.h"

namespace dolljar::layers {

// The scene-object layers and tags the game's rules read, in one table. The jar sits on the engine's
// ignore-raycast layer, so the player's press ray passes through the glass.
inline constexpr int kJar = engine::LayerMask::kIgnoreRaycastLayer;
inline constexpr int kDoll = 6;            // every body part of every doll
inline constexpr int kRewardObstacle = 8;  // a doll part's first hit on this layer scores

inline constexpr const char* kLimitTag = "Limit";  // the jar's limit zone trigger

}  // namespace dolljar::layers
