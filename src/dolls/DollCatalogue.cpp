/*
 * Reads doll levels and skins from two JSON texts and checks every value on the way into a
 * DollCatalogue. LoadDollCatalogue fetches the files and passes them to ParseDollCatalogue, which
 * runs ReadLevels and then ReadSkins; both walk their array through EachEntry. A problem is
 * recorded with Fail while reading carries on with fallback values, so the code tests Failed()
 * before going further. The caller gets either the complete catalogue or an error, not a partly
 * filled one.
 */
#include "dolls/DollCatalogue.h"

#include "engine/core/ContentPath.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace dolljar {
namespace {

constexpr size_t kMinLevels = 2;   // a merge needs a level to grow into
constexpr size_t kMaxLevels = 32;  // doll levels; each is bigger than the last
constexpr size_t kMaxSkins = 64;
constexpr int kMaxScorePoints = 100000;

// `n` numbers from 0 to 1.
std::vector<float> Color(const engine::JsonValue& value, size_t n) {
    // The result has n entries even on failure, so callers may index it without checking; the
    // fallback is all ones.
    std::vector<float> out(n, 1.0f);
    if (!value.IsArray() || value.Size() != n) {
        value.Fail(value.Present() ? "must be an array of " + std::to_string(n) + " numbers from 0 to 1"
                                   : "missing");
        return out;
    }
    for (size_t i = 0; i < n; ++i) out[i] = value[i].Float(0.0f, 1.0f);
    return out;
}

// Calls `read(entry, position)` for each object of the array `key`, stopping at the first problem.
// `position` must also be the entry's own numbering field `indexKey`.
template <class Read>
void EachEntry(const engine::JsonValue& root, const char* key, const char* indexKey, size_t min, size_t max,
               Read&& read) {
    const engine::JsonValue entries = root[key];
    // The lower bound here is 1 rather than `min`, leaving the shortage of levels to the clearer
    // message after the loop.
    const size_t n = entries.Array(1, max);
    for (size_t i = 0; i < n && !root.Failed(); ++i) {
        const engine::JsonValue e = entries[i];
        if (!e.IsObject()) {
            e.Fail("must be an object");
            return;
        }
        const int index = e[indexKey].Int(0, static_cast<int>(max));
        // The position is compared only if nothing has failed yet, so an index that was itself
        // unreadable is not reported twice. The third level, for example, must say "level": 2.
        if (!root.Failed() && index != static_cast<int>(i))
            e[indexKey].Fail("must equal the entry's position " + std::to_string(i));
        // This also runs for an entry whose index was just refused. What it adds does no harm,
        // since ParseDollCatalogue drops the whole catalogue on failure.
        read(e, index);
    }
    // Checked after the entries, so a fault inside one is reported first. A single level gives n =
    // 1, below kMinLevels, and fails here.
    if (!root.Failed() && n < min) entries.Fail("needs at least " + std::to_string(min) + " doll levels");
}

void ReadLevels(const engine::JsonValue& root, DollCatalogue& out) {
    if (!root.IsObject()) return root.Fail("the top level must be an object");
    out.scaleStep = root["scaleStep"].Float(0.0f, 0.3f);
    EachEntry(root, "levels", "level", kMinLevels, kMaxLevels, [&](const engine::JsonValue& e, int index) {
        DollView view;
        view.level = index;
        view.scorePoints = e["scorePoints"].Int(1, kMaxScorePoints);
        // Points must rise strictly: after a level worth 10, the next needs at least 11. The first
        // level has nothing to compare with, and a failed entry is skipped because its points may
        // be a fallback.
        if (!e.Failed() && !out.levels.empty() && view.scorePoints <= out.levels.back().scorePoints)
            e["scorePoints"].Fail("must be more than the level below's");
        const auto c = Color(e["color"], 4);
        view.color = {c[0], c[1], c[2], c[3]};
        view.type = e["type"].OneOf<DollType>({{"Fat", DollType::Fat}, {"Normal", DollType::Normal}},
                                              DollType::Normal);
        out.levels.push_back(view);
    });
}

void ReadSkins(const engine::JsonValue& root, DollCatalogue& out) {
    if (!root.IsObject()) return root.Fail("the top level must be an object");
    EachEntry(root, "skins", "index", 1, kMaxSkins, [&](const engine::JsonValue& e, int index) {
        DollSkinDescription s;
        s.index = index;
        s.name = e["name"].Text();
        // Reads a word that must be one of `names`. OneOf gives its position, or a negative number
        // when there is no match, which becomes an empty string. The word is copied into a string
        // of its own.
        const auto one = [&](const char* key, std::initializer_list<std::string_view> names) {
            const int i = e[key].OneOf(names);
            return i < 0 ? std::string() : std::string(names.begin()[i]);
        };
        s.hair = one("hair", {"none", "bob", "pigtails", "bun", "spiky"});
        s.hat = one("hat", {"none", "cap", "crown", "beanie", "bow"});
        s.face = one("face", {"smile", "wink", "surprised", "sleepy"});
        s.accessory = one("accessory", {"none", "scarf", "glasses", "backpack", "necklace"});
        // Both colours are required even when the hair or hat is "none", because Color reports a
        // missing array as an error.
        const auto hair = Color(e["hairColor"], 3);
        s.hairColor = {hair[0], hair[1], hair[2]};
        const auto hat = Color(e["hatColor"], 3);
        s.hatColor = {hat[0], hat[1], hat[2]};
        s.sprite = e["sprite"].Text();
        out.skins.push_back(s);
    });
}

}  // namespace

engine::LoadResult<DollCatalogue> ParseDollCatalogue(const std::string& levelsText,
                                                     const std::string& levelsFile,
                                                     const std::string& skinsText,
                                                     const std::string& skinsFile) {
    DollCatalogue out;
    engine::JsonReader levels(levelsFile);
    if (levels.Parse(levelsText)) ReadLevels(levels.Root(), out);
    // Skins are not parsed once the levels have failed, so only the first file's error is
    // reported. An empty catalogue is passed on in place of the partly filled `out`.
    if (!levels.Ok()) return levels.Result(DollCatalogue{});
    engine::JsonReader skins(skinsFile);
    if (skins.Parse(skinsText)) ReadSkins(skins.Root(), out);
    if (!skins.Ok()) return skins.Result(DollCatalogue{});
    return engine::LoadResult<DollCatalogue>::Success(std::move(out));
}

engine::LoadResult<DollCatalogue> LoadDollCatalogue(const std::string& folder) {
    const std::string levelsFile = folder + "/levels.json";
    const std::string skinsFile = folder + "/skins.json";
    const engine::LoadResult<std::string> levelsText = engine::ReadRegularFile(levelsFile);
    if (!levelsText) return engine::LoadResult<DollCatalogue>::Failure(levelsText.error);
    // Both files are read before either is parsed, so an unreadable skins.json is reported ahead
    // of any mistake inside levels.json.
    const engine::LoadResult<std::string> skinsText = engine::ReadRegularFile(skinsFile);
    if (!skinsText) return engine::LoadResult<DollCatalogue>::Failure(skinsText.error);
    return ParseDollCatalogue(levelsText.value, levelsFile, skinsText.value, skinsFile);
}

const engine::LoadResult<DollCatalogue>& ShippedDollCatalogue() {
    // The first call loads and later calls return the same object. A failure is kept too: it is
    // logged once and not retried until the program restarts.
    static const engine::LoadResult<DollCatalogue> catalogue = [] {
        engine::LoadResult<DollCatalogue> c = LoadDollCatalogue(engine::ContentPath("dolls"));
        if (!c) engine::LogError() << "doll catalogue: " << c.error;
        return c;
    }();
    return catalogue;
}

}  // namespace dolljar
