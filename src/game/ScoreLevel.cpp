#include "game/ScoreLevel.h"

#include "dolls/Doll.h"
#include "dolls/DollsManager.h"
#include "game/GameManager.h"
#include "game/internal/Widgets.h"

namespace dolljar {

void ScoreLevel::Initialize() {
    Level::Initialize();
    SetLabel(_aimScoreText, TermWithNumber("Goal:", AimScore));
    AddScore(0);  // runs the goal test: a goal of 0 or less is won at once
}

void ScoreLevel::AddScore(int score) {
    Level::AddScore(score);
    if (CurrentScore >= AimScore && GameManager) GameManager->Win();
}

void ScoreLevel::CheckLevel(Doll& doll) {
    if (!DollsManager::dollsManagerCls) return;
    // The reward comes back through AddScore, which tests the goal.
    doll.GiveMergeReward(DollsManager::dollsManagerCls->GetDollScorePoints(doll.GetLevel()));
}

}  // namespace dolljar
