#pragma once

namespace engine {
class World;
}

namespace dolljar {

// Sandbox "MergeChain": the jar alone, and a doll dropped every second onto the newest doll of the same
// level, so each drop merges one level higher, with its burst and floating number.
void BuildMergeChainScene(engine::World& world);

}  // namespace dolljar
