#pragma once

namespace engine {
class World;
}

namespace dolljar {

// Sandbox "ragdoll": humanoids walking across a floor. One walks into a trigger that drops it into ragdoll,
// a hook sweeps the floor and carries off the first head or hand it touches, and a button in the
// top-left corner switches every character between animation and ragdoll. The debug view draws each
// ragdoll's capsules, joint axes and limits.
void RegisterRagdollScene(engine::World& world);

// The humanoid every ragdoll sandbox, test and benchmark builds on, content-relative.
extern const char* const kRagdollCharacter;

}  // namespace dolljar
