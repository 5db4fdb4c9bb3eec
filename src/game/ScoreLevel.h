#pragma once
#include "game/Level.h"

namespace dolljar {

// Goal: reach AimScore within the throws.
class ScoreLevel : public Level {
public:
    void Initialize() override;
    void AddScore(int score) override;
    void CheckLevel(Doll& doll) override;

private:
    friend class LevelBuilder;

    engine::Handle<engine::ui::Text> _aimScoreText;  // "Goal: 120"
};

}  // namespace dolljar
