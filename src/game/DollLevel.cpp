/*
 * Scores merged dolls and wins the level once a pair makes one of the target level.
 */
#include "game/DollLevel.h"

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "game/internal/Widgets.h"

namespace dolljar {

void DollLevel::Initialize() {
    Level::Initialize();
    if (DollsManager* catalogue = GameManager ? GameManager->GetDollsManager() : nullptr)
        widgets::SetColor(_aimDollImage, catalogue->GetDollColor(_aimDollLevel));
    AddScore(0);
}

// With a goal of 3, a pair of level 2 passes, since 2 >= 3 - 1. Points are added before the win,
// so the result includes them.
void DollLevel::CheckLevel(Doll& doll) {
    DollsManager* catalogue = GameManager ? GameManager->GetDollsManager() : nullptr;
    const int points = catalogue ? catalogue->GetDollScorePoints(doll.GetLevel()) : 0;
    AddScore(points);
    engine::LogDebug() << "check lvl " << points;
    // The pair's level plus one is the new doll's level.
    if (doll.GetLevel() >= _aimDollLevel - 1 && GameManager) GameManager->Win();
}

}  // namespace dolljar
