#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/LoadResult.h"

namespace dolljar {

// The local ad network's behaviour; stands in for a real network's fill and latency.
struct LocalAdNetworkSettings {
    float fillRate = 0.9f;             // chance a load succeeds, 0–1
    float loadDelayMinSeconds = 0.5f;  // unscaled seconds from request to loaded/failed, 0–30
    float loadDelayMaxSeconds = 2.0f;  // >= loadDelayMinSeconds
    float interstitialSeconds = 5.0f;  // countdown of an interstitial before it may be closed, 0–60
    float rewardedSeconds = 15.0f;     // watch time that earns a reward, 0.1–120
    uint64_t seed = 1;                 // fill and delay draws; fixed so runs replay
};

// Failed loads are retried after firstDelay, doubling per failure up to maxDelay (unscaled seconds).
struct AdRetrySettings {
    float firstDelaySeconds = 2.0f;  // 0.1–60
    float maxDelaySeconds = 64.0f;   // >= firstDelaySeconds
};

// What a phone build would bake in: ad unit ids, keys, the store page link. Keys are secrets: code never
// logs them and errors about them name the field, not the value.
struct ServiceSettings {
    // 86 of [A-Za-z0-9_-]; the local network accepts any key of that form
    std::string sdkKey = "local-development-key-" + std::string(64, '0');
    std::string bannerAdUnitId = "0000000000000001";  // 16 lower-case hex digits
    std::string interstitialAdUnitId = "0000000000000002";
    std::string rewardedAdUnitId = "0000000000000003";
    std::string trackerKey = std::string(20, '0');               // 20 decimal digits
    std::string storePageUrl = "https://dolljar.example/store";  // http(s) only
    LocalAdNetworkSettings localNetwork;
    AdRetrySettings retry;
};

using ServiceSettingsResult = engine::LoadResult<ServiceSettings>;

// Reads content/settings.json. Absent fields keep their defaults; a present field of the wrong form, or
// one the file should not have, is an error naming the file and the JSON path.
ServiceSettingsResult LoadServiceSettings(const std::filesystem::path& file);

}  // namespace dolljar
