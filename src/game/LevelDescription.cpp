/*
 * Reads a folder of level files into validated descriptions. LoadLevelDescriptions collects and
 * sorts the matching paths, checks their number, then passes each file's text to
 * ParseLevelDescription. The first failure ends the load with that error, so a caller gets either
 * the full set or none of it.
 */
#include "game/LevelDescription.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/JsonReader.h"

namespace dolljar {
namespace {

constexpr int kMaxThrows = 60;
constexpr int kMaxDollGoal = 20;  // the catalogue has fewer levels; cross-checked when built
constexpr size_t kMinLevels = 5;
constexpr size_t kMaxLevels = 500;    // level files in the folder
constexpr size_t kMaxObstacles = 64;  // per level: the jar has room for far fewer

}  // namespace

engine::LoadResult<LevelDescription> ParseLevelDescription(const std::string& text, const std::string& file) {
    engine::JsonReader reader(file);
    if (!reader.Parse(text)) return reader.Result(LevelDescription{});
    const engine::JsonValue root = reader.Root();
    LevelDescription level;
    level.file = file;
    // The list names each key read below; keep the two in step when adding a field.
    if (root.Object({"goal", "dollsAmount", "aimScore", "aimDollLevel", "luckyBoxOfferShowInterval",
                     "grenadeSpawnFrequence", "obstacles"})) {
        using Goal = LevelDescription::Goal;
        level.goal = root["goal"].OneOf<Goal>({{"doll", Goal::Doll}, {"score", Goal::Score}}, Goal::Doll);
        // The goal decides which target is required. A doll level must give aimDollLevel, from 1
        // to 20, and may omit aimScore, which becomes 0; a score level must give aimScore, and
        // aimDollLevel falls back to 1.
        const bool dollGoal = level.goal == Goal::Doll;
        level.dollsAmount = root["dollsAmount"].Int(1, kMaxThrows);
        level.aimScore = dollGoal ? root["aimScore"].IntOr(0, 0, 1000000) : root["aimScore"].Int(0, 1000000);
        level.aimDollLevel = dollGoal ? root["aimDollLevel"].Int(1, kMaxDollGoal)
                                      : root["aimDollLevel"].IntOr(1, 1, kMaxDollGoal);
        // The field's own initial value serves as the default, so that number is kept only in the
        // struct.
        level.luckyBoxOfferShowInterval =
            root["luckyBoxOfferShowInterval"].IntOr(level.luckyBoxOfferShowInterval, -1, 1000);
        level.grenadeSpawnFrequence = root["grenadeSpawnFrequence"].IntOr(0, 0, 100);
        const engine::JsonValue obstacles = root["obstacles"];
        const size_t count = obstacles.Present() ? obstacles.Array(0, kMaxObstacles) : 0;
        // Stops at the first obstacle that leaves the reader with an error.
        for (size_t i = 0; i < count && reader.Ok(); ++i) {
            ObstacleDescription o;
            ReadObstacle(obstacles[i], o);
            level.obstacles.push_back(o);
        }
    }
    return reader.Result(std::move(level));
}

LevelSet LoadLevelDescriptions(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    // The error-code overloads report failure without throwing. An error ends the loop and is
    // tested right after it, so a folder that fails halfway is not taken for a shorter set.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("level_", 0) == 0 && it->path().extension() == ".json") files.push_back(it->path());
    }
    if (ec) return LevelSet::Failure(folder + ": cannot read the level folder (" + ec.message() + ")");
    // Directory order is unspecified, and play order follows the names. They compare as text, so
    // "level_10.json" sorts before "level_2.json"; numbers need leading zeros to the same width.
    std::sort(files.begin(), files.end());
    if (files.size() < kMinLevels)
        return LevelSet::Failure(folder + ": needs at least " + std::to_string(kMinLevels) +
                                 " level files (level_01.json …), found " + std::to_string(files.size()));
    if (files.size() > kMaxLevels)
        return LevelSet::Failure(folder + ": has " + std::to_string(files.size()) +
                                 " level files, more than the limit of " + std::to_string(kMaxLevels));
    std::vector<LevelDescription> levels;
    for (const auto& path : files) {
        const engine::LoadResult<std::string> text = engine::ReadRegularFile(path.string());
        if (!text) return LevelSet::Failure(text.error);
        engine::LoadResult<LevelDescription> one = ParseLevelDescription(text.value, path.string());
        if (!one) return LevelSet::Failure(one.error);
        levels.push_back(std::move(one.value));
    }
    return LevelSet::Success(std::move(levels));
}

}  // namespace dolljar
