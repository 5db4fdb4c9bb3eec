#include "game/LevelDescription.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace dolljar {
namespace {

using nlohmann::json;

constexpr int kMaxThrows = 60;
constexpr int kMaxDollGoal = 20;       // the catalogue has fewer levels; cross-checked when built
constexpr float kJarHalfWidth = 4.5f;  // obstacles must lie inside the jar (9 units wide), units
constexpr float kJarHeight = 10.5f;    // and below its limit line
constexpr size_t kMinLevels = 5;

// Collects the first problem with its file and JSON path; later checks are skipped once one is found.
class Reader {
public:
    explicit Reader(std::string file) : _file(std::move(file)) {}

    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

    void Fail(const std::string& path, const std::string& what) {
        if (_error.empty()) _error = _file + ": " + path + ": " + what;
    }

    int Int(const json& object, const std::string& parent, const char* key, int lo, int hi, bool required,
            int fallback) {
        return Number<int, long long>(object, parent, key, lo, hi, required, fallback);
    }

    float Float(const json& object, const std::string& parent, const char* key, float lo, float hi,
                bool required, float fallback) {
        return Number<float, double>(object, parent, key, lo, hi, required, fallback);
    }

    void OnlyKnownKeys(const json& object, const std::string& path, const std::set<std::string>& known) {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!known.count(it.key())) Fail(path + "/" + it.key(), "unknown field (a typo?)");
    }

private:
    // A number in [lo, hi] read as `Wide` (so an out-of-range value is reported, not wrapped).
    template <class T, class Wide>
    T Number(const json& object, const std::string& parent, const char* key, T lo, T hi, bool required,
             T fallback) {
        const std::string path = parent + "/" + key;
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) Fail(path, "missing");
            return fallback;
        }
        const bool whole = std::is_integral_v<T>;
        if (whole ? !it->is_number_integer() : !it->is_number()) {
            Fail(path, whole ? "must be a whole number" : "must be a number");
            return fallback;
        }
        const Wide value = it->template get<Wide>();
        if (!(value >= static_cast<Wide>(lo) && value <= static_cast<Wide>(hi))) {  // also rejects NaN
            std::ostringstream what;
            what << "must be from " << lo << " to " << hi << ", is " << value;
            Fail(path, what.str());
            return fallback;
        }
        return static_cast<T>(value);
    }

    std::string _file;
    std::string _error;
};

void ReadObstacle(Reader& reader, const json& item, const std::string& path, ObstacleDescription& out) {
    if (!item.is_object()) {
        reader.Fail(path, "must be an object");
        return;
    }
    reader.OnlyKnownKeys(item, path, {"shape", "x", "y", "width", "height", "angle", "reward"});
    auto shape = item.find("shape");
    if (shape == item.end()) {
        reader.Fail(path + "/shape", "missing");
    } else if (*shape == "box") {
        out.shape = ObstacleDescription::Shape::Box;
    } else if (*shape == "round") {
        out.shape = ObstacleDescription::Shape::Round;
    } else {
        reader.Fail(path + "/shape", "must be \"box\" or \"round\"");
    }
    out.position.x = reader.Float(item, path, "x", -kJarHalfWidth, kJarHalfWidth, true, 0.0f);
    out.position.y = reader.Float(item, path, "y", 0.0f, kJarHeight, true, 0.0f);
    out.size.x = reader.Float(item, path, "width", 0.1f, 2.0f * kJarHalfWidth, true, 1.0f);
    out.size.y = out.shape == ObstacleDescription::Shape::Round
                     ? out.size.x
                     : reader.Float(item, path, "height", 0.1f, 2.0f, true, 0.3f);
    out.angle = reader.Float(item, path, "angle", -180.0f, 180.0f, false, 0.0f);
    auto reward = item.find("reward");
    if (reward != item.end()) {
        if (!reward->is_boolean())
            reader.Fail(path + "/reward", "must be true or false");
        else
            out.reward = reward->get<bool>();
    }
}

}  // namespace

LevelSet ParseLevelDescription(const std::string& text, const std::string& file) {
    LevelSet result;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        result.error = file + ": not valid JSON (" + e.what() + ")";
        return result;
    }
    Reader reader(file);
    if (!root.is_object()) {
        reader.Fail("/", "must be an object");
        result.error = reader.Error();
        return result;
    }
    reader.OnlyKnownKeys(root, "",
                         {"goal", "dollsAmount", "aimScore", "aimDollLevel", "luckyBoxOfferShowInterval",
                          "grenadeSpawnFrequence", "obstacles"});
    LevelDescription level;
    level.file = file;
    auto goal = root.find("goal");
    if (goal == root.end()) {
        reader.Fail("/goal", "missing");
    } else if (*goal == "doll") {
        level.goal = LevelDescription::Goal::Doll;
    } else if (*goal == "score") {
        level.goal = LevelDescription::Goal::Score;
    } else {
        reader.Fail("/goal", "must be \"doll\" or \"score\"");
    }
    const bool dollGoal = level.goal == LevelDescription::Goal::Doll;
    level.dollsAmount = reader.Int(root, "", "dollsAmount", 1, kMaxThrows, true, level.dollsAmount);
    level.aimScore = reader.Int(root, "", "aimScore", 0, 1000000, !dollGoal, 0);
    level.aimDollLevel = reader.Int(root, "", "aimDollLevel", 1, kMaxDollGoal, dollGoal, 1);
    level.luckyBoxOfferShowInterval =
        reader.Int(root, "", "luckyBoxOfferShowInterval", -1, 1000, false, level.luckyBoxOfferShowInterval);
    level.grenadeSpawnFrequence = reader.Int(root, "", "grenadeSpawnFrequence", 0, 100, false, 0);
    auto obstacles = root.find("obstacles");
    if (obstacles != root.end()) {
        if (!obstacles->is_array()) {
            reader.Fail("/obstacles", "must be a list");
        } else {
            for (size_t i = 0; i < obstacles->size() && !reader.Failed(); ++i) {
                ObstacleDescription o;
                ReadObstacle(reader, (*obstacles)[i], "/obstacles/" + std::to_string(i), o);
                level.obstacles.push_back(o);
            }
        }
    }
    if (reader.Failed()) {
        result.error = reader.Error();
        return result;
    }
    result.levels.push_back(std::move(level));
    return result;
}

LevelSet LoadLevelDescriptions(const std::string& folder) {
    namespace fs = std::filesystem;
    LevelSet result;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("level_", 0) == 0 && it->path().extension() == ".json") files.push_back(it->path());
    }
    if (ec) {
        result.error = folder + ": cannot read the level folder (" + ec.message() + ")";
        return result;
    }
    std::sort(files.begin(), files.end());
    if (files.size() < kMinLevels) {
        result.error = folder + ": needs at least " + std::to_string(kMinLevels) +
                       " level files (level_01.json …), found " + std::to_string(files.size());
        return result;
    }
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            result.error = path.string() + ": cannot be opened";
            result.levels.clear();
            return result;
        }
        std::stringstream text;
        text << in.rdbuf();
        LevelSet one = ParseLevelDescription(text.str(), path.string());
        if (!one.Ok()) {
            result.error = one.error;
            result.levels.clear();
            return result;
        }
        result.levels.push_back(std::move(one.levels.front()));
    }
    return result;
}

}  // namespace dolljar
