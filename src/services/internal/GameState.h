#pragma once
#include <string>

// The few places the services reach into the game: the player's state they read and the three reward
// payouts. Each asks the ServiceHooks first (tests, other shells) and otherwise the game's own statics, so a
// game that never filled the hooks still works.
namespace dolljar::game_state {

int StoredLevel();                           // "GameLevel", 0-based
bool VibrationsOn();                         // "VibrationsMuted" reads 0
int ReadPreference(const std::string& key);  // 0 when absent

// Payouts; false, logged, when neither a hook nor the game object is there to pay.
bool LoadNextLevel();      // GameSingleton::LoadNextLevel
bool GetRandomDoll();      // DollsManager::GetRandomDoll (lucky box)
bool GetRandomDollShop();  // DollsManager::GetRandomDollShop

}  // namespace dolljar::game_state
