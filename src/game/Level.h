#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace engine::ui {
class Text;
}

namespace dolljar {

class Doll;
class GameManager;

enum class LevelState { Start = 0, Play = 1, End = 2 };

// The rules every level shares: throws, score, state, the two counters on screen and the delayed
// game-over check after the last throw. DollLevel and ScoreLevel add the goal.
class Level : public engine::Component {
public:
    int DollsAmount = 10;  // throws the level grants, 1–60
    int AimScore = 0;      // score goal of a score level; for every level the bar of the last-throw check
    engine::Handle<dolljar::GameManager> GameManager;  // the level's own flow controller, same clone
    engine::Handle<engine::ui::Text> ScoreText;        // "Score: 12"
    engine::Handle<engine::ui::Text> DollsLeftText;    // bare number of throws left
    int CurrentScore = 0;
    int CurrrentDolls = 0;  // throws left

    // Called right after the level clone is made: wires the controller, subscribes to merges.
    virtual void Initialize();
    virtual void AddScore(int score);
    // A released doll counts one throw (grenades do not call it).
    virtual void OnDollDrop();
    // One doll of a merged pair; its level is the pair's level.
    virtual void CheckLevel(Doll& doll);

    void UpdateDollsLeftText();
    void SetLevelState(LevelState state) { _levelState = state; }
    LevelState GetLevelState() const { return _levelState; }
    bool CanSpawnDoll() const { return CurrrentDolls > 0 && _levelState != LevelState::End; }
    void GameOverCheck();

protected:
    void OnDisabled() override;

    // Translated term, one space, the number.
    static std::string TermWithNumber(const std::string& term, int number);
    static void SetLabel(const engine::Handle<engine::ui::Text>& label, const std::string& text);

private:
    engine::Sequence GameOverCheckIE();

    LevelState _levelState = LevelState::Start;
    const engine::WaitSeconds _dropTime{5.0f};  // last throw → game-over check, seconds
    // Ends with this clone, so a replaced level never scores a merge of the next one.
    engine::Subscription _mergeSubscription;
};

}  // namespace dolljar
