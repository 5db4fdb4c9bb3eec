#pragma once

namespace engine {
class World;
}

namespace dolljar {

// Sandbox "MergeChain": the jar alone, and a doll dropped every second onto the newest doll of the same
// level, so each drop merges one level higher, with its burst and floating number.
void BuildMergeChainScene(engine::World& world);

// Registers the sandbox scenes of the dolls: "MergeChain", "PhysicsPile" (25 dolls that never merge,
// dropped into the jar to tumble, pile and come to rest), and "SkinPicture0", "SkinPicture1", … (one
// doll of each skin, still and close up: its shop picture is a screenshot of it).
void RegisterDollScenes(engine::World& world);

}  // namespace dolljar
