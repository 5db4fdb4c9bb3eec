#include "dolls/DollCatalogue.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/ContentPath.h"

namespace dolljar {
namespace {

using nlohmann::json;

constexpr int kMinLevels = 2;      // a merge needs a level to grow into
constexpr int kMaxScorePoints = 100000;

// Keeps the first problem, with its file and JSON path; later checks stop once one is found.
class Reader {
public:
    explicit Reader(std::string file, std::string& error) : _file(std::move(file)), _error(error) {}
    bool Failed() const { return !_error.empty(); }
    void Fail(const std::string& path, const std::string& what) {
        if (_error.empty()) _error = _file + ": " + path + ": " + what;
    }

    const json* Field(const json& object, const std::string& path, const char* key) {
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(path + "/" + key, "missing");
            return nullptr;
        }
        return &*it;
    }
    int Int(const json& object, const std::string& path, const char* key, int lo, int hi) {
        const json* v = Field(object, path, key);
        if (!v) return lo;
        if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi) {
            std::ostringstream what;
            what << "must be a whole number from " << lo << " to " << hi;
            Fail(path + "/" + key, what.str());
            return lo;
        }
        return v->get<int>();
    }
    float Float(const json& object, const std::string& path, const char* key, float lo, float hi) {
        const json* v = Field(object, path, key);
        if (!v) return lo;
        if (!v->is_number() || v->get<double>() < lo || v->get<double>() > hi) {
            std::ostringstream what;
            what << "must be a number from " << lo << " to " << hi;
            Fail(path + "/" + key, what.str());
            return lo;
        }
        return v->get<float>();
    }
    std::string OneOf(const json& object, const std::string& path, const char* key,
                      const std::set<std::string>& allowed) {
        const json* v = Field(object, path, key);
        if (!v) return {};
        if (!v->is_string() || !allowed.count(v->get<std::string>())) {
            std::string list;
            for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
            Fail(path + "/" + key, "must be one of " + list);
            return {};
        }
        return v->get<std::string>();
    }
    std::string Text(const json& object, const std::string& path, const char* key) {
        const json* v = Field(object, path, key);
        if (!v) return {};
        if (!v->is_string() || v->get<std::string>().empty()) {
            Fail(path + "/" + key, "must be a non-empty text");
            return {};
        }
        return v->get<std::string>();
    }
    // An array of `n` numbers in 0..1.
    std::vector<float> Color(const json& object, const std::string& path, const char* key, size_t n) {
        const json* v = Field(object, path, key);
        std::vector<float> out(n, 1.0f);
        if (!v) return out;
        if (!v->is_array() || v->size() != n) {
            Fail(path + "/" + key, "must be an array of " + std::to_string(n) + " numbers from 0 to 1");
            return out;
        }
        for (size_t i = 0; i < n; ++i) {
            const json& c = (*v)[i];
            if (!c.is_number() || c.get<double>() < 0.0 || c.get<double>() > 1.0) {
                Fail(path + "/" + key + "/" + std::to_string(i), "must be a number from 0 to 1");
                return out;
            }
            out[i] = c.get<float>();
        }
        return out;
    }
    const json* Array(const json& object, const std::string& path, const char* key) {
        const json* v = Field(object, path, key);
        if (v && (!v->is_array() || v->empty())) {
            Fail(path + "/" + key, "must be a non-empty array");
            return nullptr;
        }
        return v;
    }

private:
    std::string _file;
    std::string& _error;
};

bool ParseJson(const std::string& text, const std::string& file, json& out, std::string& error) {
    try {
        out = json::parse(text);
    } catch (const json::parse_error& e) {
        error = file + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    if (!out.is_object()) {
        error = file + ": the top level must be an object";
        return false;
    }
    return true;
}

// Calls `read(entry, path, position)` for each object of the array `key`, stopping at the first problem.
// `position` must also be the entry's own numbering field `indexKey`.
template <class Read>
void EachEntry(const json& root, Reader& r, const char* key, const char* indexKey, Read&& read) {
    const json* entries = r.Array(root, "", key);
    if (!entries) return;
    for (size_t i = 0; i < entries->size() && !r.Failed(); ++i) {
        const json& e = (*entries)[i];
        const std::string path = "/" + std::string(key) + "/" + std::to_string(i);
        if (!e.is_object()) {
            r.Fail(path, "must be an object");
            return;
        }
        const int index = r.Int(e, path, indexKey, 0, 1000);
        if (!r.Failed() && index != static_cast<int>(i))
            r.Fail(path + "/" + indexKey, "must equal the entry's position " + std::to_string(i));
        read(e, path, index);
    }
}

void ReadLevels(const json& root, Reader& r, DollCatalogue& out) {
    out.scaleStep = r.Float(root, "", "scaleStep", 0.0f, 0.3f);
    EachEntry(root, r, "levels", "level", [&](const json& e, const std::string& path, int index) {
        DollView view;
        view.level = index;
        view.scorePoints = r.Int(e, path, "scorePoints", 1, kMaxScorePoints);
        if (!r.Failed() && !out.levels.empty() && view.scorePoints <= out.levels.back().scorePoints)
            r.Fail(path + "/scorePoints", "must be more than the level below's");
        const auto c = r.Color(e, path, "color", 4);
        view.color = {c[0], c[1], c[2], c[3]};
        view.type = r.OneOf(e, path, "type", {"Normal", "Fat"}) == "Fat" ? DollType::Fat : DollType::Normal;
        out.levels.push_back(view);
    });
    if (!r.Failed() && out.levels.size() < static_cast<size_t>(kMinLevels))
        r.Fail("/levels", "needs at least " + std::to_string(kMinLevels) + " doll levels");
}

void ReadSkins(const json& root, Reader& r, DollCatalogue& out) {
    EachEntry(root, r, "skins", "index", [&](const json& e, const std::string& path, int index) {
        DollSkinDescription s;
        s.index = index;
        s.name = r.Text(e, path, "name");
        s.hair = r.OneOf(e, path, "hair", {"none", "bob", "pigtails", "bun", "spiky"});
        s.hat = r.OneOf(e, path, "hat", {"none", "cap", "crown", "beanie", "bow"});
        s.face = r.OneOf(e, path, "face", {"smile", "wink", "surprised", "sleepy"});
        s.accessory = r.OneOf(e, path, "accessory", {"none", "scarf", "glasses", "backpack", "necklace"});
        const auto hair = r.Color(e, path, "hairColor", 3);
        s.hairColor = {hair[0], hair[1], hair[2]};
        const auto hat = r.Color(e, path, "hatColor", 3);
        s.hatColor = {hat[0], hat[1], hat[2]};
        s.sprite = r.Text(e, path, "sprite");
        out.skins.push_back(s);
    });
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

DollCatalogue ParseDollCatalogue(const std::string& levelsText, const std::string& levelsFile,
                                 const std::string& skinsText, const std::string& skinsFile) {
    DollCatalogue out;
    json levels, skins;
    if (!ParseJson(levelsText, levelsFile, levels, out.error)) return out;
    if (!ParseJson(skinsText, skinsFile, skins, out.error)) return out;
    Reader levelReader(levelsFile, out.error);
    ReadLevels(levels, levelReader, out);
    Reader skinReader(skinsFile, out.error);
    if (out.Ok()) ReadSkins(skins, skinReader, out);
    if (!out.Ok()) {
        out.levels.clear();
        out.skins.clear();
    }
    return out;
}

DollCatalogue LoadDollCatalogue(const std::string& folder) {
    const std::string levelsFile = folder + "/levels.json";
    const std::string skinsFile = folder + "/skins.json";
    std::string levelsText, skinsText;
    DollCatalogue out;
    if (!ReadFile(levelsFile, levelsText)) {
        out.error = levelsFile + ": cannot be read";
        return out;
    }
    if (!ReadFile(skinsFile, skinsText)) {
        out.error = skinsFile + ": cannot be read";
        return out;
    }
    return ParseDollCatalogue(levelsText, levelsFile, skinsText, skinsFile);
}

const DollCatalogue& ShippedDollCatalogue() {
    static const DollCatalogue catalogue = [] {
        DollCatalogue c = LoadDollCatalogue(engine::ContentPath("dolls"));
        if (!c.Ok()) engine::LogError() << "doll catalogue: " << c.error;
        return c;
    }();
    return catalogue;
}

}  // namespace dolljar
