#pragma once

// The player's reduced-motion switch ("ReducedMotion" non-zero): confetti, particle bursts, bounces and
// shakes are toned down while it is on. It changes how things look, never a rule of the game.
namespace dolljar::motion {

bool Reduced();  // read from the store on every call, so a switch takes effect at once
// Hands the switch to the engine's effects (particle amount); the settings menu calls it on a toggle and
// the game at start-up.
void Apply();
// How much of a shake or a burst to keep: 1, or a small share with reduced motion on.
float Amount();

}  // namespace dolljar::motion
