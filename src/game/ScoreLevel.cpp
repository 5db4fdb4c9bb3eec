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
    DollsManager* catalogue = GameManager ? GameManager->GetDollsManager() : nullptr;
    if (!catalogue) return;
    // The level scores the merge; the doll only shows the number. AddScore tests the goal.
    const int points = catalogue->GetDollScorePoints(doll.GetLevel());
    if (doll.ShowMergeReward(points)) AddScore(points);
}

}  // namespace dolljar
