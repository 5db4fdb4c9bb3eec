/*
 * Runs the rules shared by all levels: merges and throws come in as events, change the counters
 * and their labels, and the last throw starts a delayed check that may end the level through its
 * GameManager. Initialize has to run first, since it wires the controller, subscribes to merges
 * and fills the throw counter.
 */
#include "game/Level.h"

#include "dolls/Doll.h"
#include "dolls/Merger.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "game/internal/Widgets.h"

namespace dolljar {

void Level::Initialize() {
    if (!GameManager) {
        engine::LogError() << "level '" << sceneObject().Name()
                           << "' has no game manager; it cannot be played";
        return;
    }
    GameManager->Initialize(*this);
    // Virtual dispatch picks the goal of this level's own class.
    engine::Handle<Level> self(this);
    // Captures a handle instead of the raw pointer, so a merge reported after the level is gone
    // does nothing.
    _mergeSubscription = Merger::onDollMerge.Subscribe([self](Doll& doll) {
        if (Level* level = self.Get()) level->CheckLevel(doll);
    });
    CurrrentDolls = DollsAmount;
    UpdateDollsLeftText();
}

void Level::AddScore(int score) {
    CurrentScore += score;
    SetLabel(ScoreText, TermWithNumber("Score:", CurrentScore));
    if (_levelState == LevelState::End && GameManager) GameManager->RefreshResultScore();
}

void Level::OnDollDrop() {
    CurrrentDolls -= 1;
    UpdateDollsLeftText();
    if (CurrrentDolls <= 0) GameOverCheck();
}

// No goal here; derived levels override this to judge a merge.
void Level::CheckLevel(Doll&) {}

void Level::UpdateDollsLeftText() { SetLabel(DollsLeftText, std::to_string(CurrrentDolls)); }

void Level::GameOverCheck() { StartSequence(GameOverCheckIE()); }

engine::Sequence Level::GameOverCheckIE() {
    co_await _dropTime;
    // Merges during the wait still count. Reaching the goal exactly is enough: 30 of 30 passes, 29
    // loses.
    if (CurrentScore < AimScore) {
        if (GameManager)
            GameManager->GameOver(GameManager::LossReason::OutOfThrows);
        else
            engine::LogWarning() << "game-over check found no live game manager";
    }
}

void Level::OnDisabled() {
    // A replaced level stays in the scene until the end of its frame; it must stop hearing merges now.
    _mergeSubscription.Reset();
}

std::string Level::TermWithNumber(const std::string& term, int number) {
    return widgets::Translate(term) + " " + std::to_string(number);
}

void Level::SetLabel(const engine::Handle<engine::ui::Text>& label, const std::string& text) {
    widgets::SetText(label, text);
}

}  // namespace dolljar
