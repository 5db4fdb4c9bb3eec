#pragma once

// The few places the services reach into the game: the player's state they read and the three reward
// payouts, each through its ServiceHooks entry and nothing else.
namespace dolljar::game_state {

int StoredLevel();    // 0-based; 0 without a hook
bool VibrationsOn();  // true without a hook
bool AudioOn();       // true without a hook

// Payouts; false, logged, when no hook is there to pay.
bool LoadNextLevel();
bool GetRandomDoll();      // the lucky box's random skin
bool GetRandomDollShop();  // the shop's random skin

}  // namespace dolljar::game_state
