#pragma once
#include <string>
#include <vector>

#include "engine/core/LoadResult.h"
#include "obstacles/ObstacleDescription.h"

namespace dolljar {

// One level as the data files describe it; validated once, cloned as often as the player plays it.
struct LevelDescription {
    enum class Goal { Doll, Score };
    std::string file;  // where it came from, for messages
    Goal goal = Goal::Doll;
    int dollsAmount = 10;  // throws, 1–60
    int aimScore = 0;      // score goal (score levels) and the last-throw check's bar
    int aimDollLevel = 3;  // doll goal level (doll levels), 1 and up
    int luckyBoxOfferShowInterval = 3;
    int grenadeSpawnFrequence = 0;  // percent of spawns after the first that are grenades, 0–100
    std::vector<ObstacleDescription> obstacles;
};

// The levels of the level folder in play order, or the first error naming the file and the JSON path.
using LevelSet = engine::LoadResult<std::vector<LevelDescription>>;

// Reads level_01.json, level_02.json … from `folder` in name order. At least five levels are needed,
// since the rule past the last level chooses among the templates from the fifth on.
LevelSet LoadLevelDescriptions(const std::string& folder);
// Parses one level's text; `file` names it in messages.
engine::LoadResult<LevelDescription> ParseLevelDescription(const std::string& text, const std::string& file);

}  // namespace dolljar
