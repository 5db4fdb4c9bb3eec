/*
 * Forwards state queries and payouts to their ServiceHooks entries, with a logged fallback when an
 * entry is empty.
 */
#include "services/internal/GameState.h"

#include <functional>

#include "services/ServiceHooks.h"

namespace dolljar::game_state {

namespace {

// `absent` is both the answer and the choice of the logged wording, so the two cannot disagree.
bool Read(const std::function<bool()>& hook, const char* name, bool absent) {
    if (hook) return hook();
    ServiceHooks::ReportMissing("services", name, absent ? "it reads as on" : "it reads as off");
    return absent;
}

// True means only that a hook was there and was called. The hook returns nothing, so whether the
// reward really arrived is not known here.
bool Pay(const std::function<void()>& hook, const char* name) {
    if (hook) {
        hook();
        return true;
    }
    ServiceHooks::ReportMissing("AdsManager", name, "the reward is not paid");
    return false;
}

}  // namespace

int StoredLevel() {
    const ServiceHooks& hooks = ServiceHooks::Get();
    if (hooks.getCurrentLevel) return hooks.getCurrentLevel();
    ServiceHooks::ReportMissing("services", "getCurrentLevel", "level 0 is used");
    return 0;
}

bool VibrationsOn() { return Read(ServiceHooks::Get().getVibrationsState, "getVibrationsState", true); }
bool AudioOn() { return Read(ServiceHooks::Get().getAudioState, "getAudioState", true); }

bool LoadNextLevel() { return Pay(ServiceHooks::Get().loadNextLevel, "loadNextLevel"); }
bool GetRandomDoll() { return Pay(ServiceHooks::Get().getRandomDoll, "getRandomDoll"); }
bool GetRandomDollShop() { return Pay(ServiceHooks::Get().getRandomDollShop, "getRandomDollShop"); }

}  // namespace dolljar::game_state
