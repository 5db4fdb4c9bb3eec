#pragma once

namespace engine {
class World;
}

namespace dolljar {

// "Ads": the ad placements on the local ad network with nothing else around them — the banner, and
// buttons that ask for an interstitial or a rewarded ad, with the interval timer and payouts shown.
inline constexpr const char* kAdsSandboxScene = "Ads";
void RegisterAdsSandboxScene(engine::World& world);

}  // namespace dolljar
