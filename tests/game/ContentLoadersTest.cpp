/*
 * Feeds damaged content to the four loaders and checks the error text that comes back. For each
 * case a temporary folder is filled with good files and loaded once to prove it is accepted; then
 * one file is replaced and the folder is loaded again. The second error must name the file,
 * contain the expected reason and stay on one line. The case table holds the variations, and small
 * helpers hide how each loader is called and what its folder contains.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "dolls/DollCatalogue.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "game/LevelDescription.h"
#include "services/ServiceSettings.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Without the environment variable the path is relative to the working directory. The null check
// is needed because a std::string can't be built from a null pointer.
std::string Content(const std::string& relative) {
    const char* root = std::getenv("DOLLJAR_CONTENT");
    return std::string(root ? root : "content") + "/" + relative;
}

// Joins copies with commas and no trailing one, as a JSON array needs: "a" three times gives
// "a,a,a".
std::string Repeat(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
}

const std::string kGoodLevel = R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3})";
// A valid obstacle. It serves as the good neighbour before a bad entry, and in bulk to exceed the
// obstacle limit.
const std::string kBox = R"({"shape": "box", "x": 0, "y": 2, "width": 1, "height": 0.2})";

// The loaders of the game's outside data, each run on a folder of good files with one file replaced.
enum class Loader { Levels, Catalogue, Settings, Translations };
// What takes the file's place.
enum class Put { Text, Fifo, Folder, DevZero, Huge };

struct Case {
    const char* name;
    Loader loader;
    // This must be a name that WriteGoodFiles creates for the same loader, or the case would add a
    // file instead of replacing one.
    const char* file;  // the file replaced, in the loader's folder
    Put put;
    std::string text;      // for Put::Text
    std::string expected;  // after "<folder>/<file>: "
};

// Gives the loaders one shape: an empty string means success, anything else is the error. Levels
// and the catalogue are loaded from a folder, settings and translations from a single file in it.
std::string Load(Loader loader, const fs::path& dir) {
    switch (loader) {
        case Loader::Levels:
            return dolljar::LoadLevelDescriptions(dir.string()).error;
        case Loader::Catalogue:
            return dolljar::LoadDollCatalogue(dir.string()).error;
        case Loader::Settings:
            return dolljar::LoadServiceSettings(dir / "settings.json").error;
        // The braces give the table its own scope, which C++ requires when a case declares an
        // initialised variable and other labels could follow. A new table per call keeps terms
        // from an earlier load out.
        case Loader::Translations: {
            engine::Localization table;
            return table.LoadFile("de", dir / "de.json").error;
        }
    }
    return {};
}

void WriteGoodFiles(Loader loader, const fs::path& dir) {
    switch (loader) {
        case Loader::Levels:
            for (int i = 1; i <= 5; ++i)
                std::ofstream(dir / ("level_0" + std::to_string(i) + ".json")) << kGoodLevel;
            break;
        case Loader::Catalogue:
            // These are the game's own files, so the first load in each catalogue or settings case
            // also checks that the real content is accepted.
            fs::copy_file(Content("dolls/levels.json"), dir / "levels.json");
            fs::copy_file(Content("dolls/skins.json"), dir / "skins.json");
            break;
        case Loader::Settings:
            fs::copy_file(Content("settings.json"), dir / "settings.json");
            break;
        case Loader::Translations:
            std::ofstream(dir / "de.json") << R"({"Level": "Stufe"})";
            break;
    }
}

void Replace(const fs::path& file, Put put, const std::string& text) {
    // The name has to be free first: mkfifo, create_directory and create_symlink don't replace an
    // existing regular file.
    fs::remove(file);
    switch (put) {
        case Put::Text:
            std::ofstream(file) << text;
            break;
        case Put::Fifo:
            // A failed ASSERT returns only from this function, not from the test that called it.
            // It also needs the function to return void.
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            break;
        case Put::Folder:
            fs::create_directory(file);
            break;
        case Put::DevZero:
            // The link itself is harmless to open by name, but it leads to a device that never
            // reports an end of file.
            fs::create_symlink("/dev/zero", file);
            break;
        case Put::Huge:
            // 5 << 20 is 5,242,880 spaces, which puts the file over the 4 MB limit. The braces
            // keep it well-formed JSON, so size is what must be refused, not syntax.
            std::ofstream(file) << "{" << std::string(5 << 20, ' ') << "}";
            break;
    }
}

// Out-of-range numbers, counts past their limits, files too large or not regular files at all: every
// loader refuses each with one line naming the file and, inside it, the JSON path. None crashes, none
// blocks (a FIFO without a writer), none reads without end (/dev/zero).
TEST(ContentLoaders, RefuseBadContentWithOneMessageNamingFileAndPath) {
    // The array is left open here; each case that uses this adds its entries and then closes the
    // array and the object.
    const std::string levels = R"({"scaleStep": 0.1, "levels": [)";
    const std::string level = R"({"level": %, "scorePoints": %, "color": [1, 0, 0, 1], "type": "Normal"})";
    auto levelEntries = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            std::string e = level;
            // The order matters: find returns the first "%", so the level goes in first and the
            // score then takes the one that remains. Entry 0 becomes level 0 with 1 point, entry 1
            // level 1 with 2 points.
            e.replace(e.find('%'), 1, std::to_string(i));
            e.replace(e.find('%'), 1, std::to_string(i + 1));
            out += (i ? "," : "") + e;
        }
        return out;
    };
    // Paths count from zero, so a bad entry after one good one is number 1, as in
    // "/obstacles/1/x". The bad catalogue field repeats "scaleStep" after a valid value, so the
    // loader has to notice the later one.
    const Case cases[] = {
        // A field of the wrong form: the same shape from each loader.
        {"bad level field", Loader::Levels, "level_03.json", Put::Text,
         R"({"goal": "doll", "dollsAmount": "ten", "aimDollLevel": 3})",
         "/dollsAmount: must be a whole number"},
        {"bad catalogue field", Loader::Catalogue, "levels.json", Put::Text,
         levels + levelEntries(2) + R"(], "scaleStep": "big"})", "/scaleStep: must be a number"},
        {"bad service setting", Loader::Settings, "settings.json", Put::Text,
         R"({"ads": {"localNetwork": {"fillRate": "often"}}})",
         "/ads/localNetwork/fillRate: must be a number"},
        {"bad translation", Loader::Translations, "de.json", Put::Text, R"({"Level": 3})",
         "/Level: expected a string"},
        // Numbers past a double's range.
        {"1e400 in a level", Loader::Levels, "level_03.json", Put::Text,
         R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3, "obstacles": [)" + kBox +
             R"(, {"shape": "round", "x": 1e400, "y": 2, "width": 1}]})",
         "/obstacles/1/x: number out of range"},
        {"1e309 in the doll levels", Loader::Catalogue, "levels.json", Put::Text,
         levels + levelEntries(1) + R"(, {"level": 1, "scorePoints": 5, "color": [1, 1e309, 0, 1]}]})",
         "/levels/1/color/1: number out of range"},
        {"-1e400 in the skins", Loader::Catalogue, "skins.json", Put::Text,
         R"({"skins": [{"index": 0, "hairColor": [-1e400, 0, 0]}]})",
         "/skins/0/hairColor/0: number out of range"},
        {"1e400 in a setting", Loader::Settings, "settings.json", Put::Text,
         R"({"ads": {"retry": {"firstDelaySeconds": 1e400}}})",
         "/ads/retry/firstDelaySeconds: number out of range"},
        {"1e400 in a translation", Loader::Translations, "de.json", Put::Text, R"({"Level": 1e400})",
         "/Level: number out of range"},
        // Counts past their limits.
        {"too many obstacles", Loader::Levels, "level_03.json", Put::Text,
         R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3, "obstacles": [)" + Repeat(kBox, 10000) +
             "]}",
         "/obstacles: has 10000 entries, more than the limit of 64"},
        {"too many throws", Loader::Levels, "level_03.json", Put::Text,
         R"({"goal": "doll", "dollsAmount": 100000, "aimDollLevel": 3})",
         "/dollsAmount: must be a whole number from 1 to 60"},
        {"too many doll levels", Loader::Catalogue, "levels.json", Put::Text,
         levels + levelEntries(40) + "]}", "/levels: has 40 entries, more than the limit of 32"},
        {"a skin name too long", Loader::Catalogue, "skins.json", Put::Text,
         R"({"skins": [{"index": 0, "name": ")" + std::string(300, 'a') + R"("}]})",
         "/skins/0/name: is 300 bytes long, more than the limit of 256"},
        {"too many terms", Loader::Translations, "de.json", Put::Text,
         "{" +
             [] {
                 std::string terms;
                 // Names run from t0 to t2000, one term over the limit, and are distinct so that
                 // none can merge as a repeated key.
                 for (int i = 0; i < 2001; ++i)
                     terms += (i ? "," : "") + ("\"t" + std::to_string(i) + "\": \"x\"");
                 return terms;
             }() +
             "}",
         "/: has 2001 terms, more than the limit of 2000"},
        {"nesting too deep", Loader::Settings, "settings.json", Put::Text,
         std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 32 levels"},
        // Files too large, or not regular files.
        {"a 5 MB level", Loader::Levels, "level_03.json", Put::Huge, "", "larger than the 4 MB"},
        {"a 5 MB skin table", Loader::Catalogue, "skins.json", Put::Huge, "", "larger than the 4 MB"},
        {"a 5 MB settings file", Loader::Settings, "settings.json", Put::Huge, "", "larger than the 4 MB"},
        {"a 5 MB translation", Loader::Translations, "de.json", Put::Huge, "", "larger than the 4 MB"},
        {"a FIFO for a level", Loader::Levels, "level_03.json", Put::Fifo, "", "not a regular file"},
        {"a FIFO for the doll levels", Loader::Catalogue, "levels.json", Put::Fifo, "", "not a regular file"},
        {"/dev/zero for the settings", Loader::Settings, "settings.json", Put::DevZero, "",
         "not a regular file"},
        {"/dev/zero for a translation", Loader::Translations, "de.json", Put::DevZero, "",
         "not a regular file"},
        {"a folder for a level", Loader::Levels, "level_03.json", Put::Folder, "", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        WriteGoodFiles(c.loader, dir.path());
        // If this fails, the second error would prove nothing about the replaced file. It ends the
        // whole test, so later cases don't run.
        ASSERT_EQ(Load(c.loader, dir.path()), "") << "the good files load";
        Replace(dir / c.file, c.put, c.text);
        engine::LogCapture quiet;
        const std::string error = Load(c.loader, dir.path());
        // The path and the reason are looked for separately, so text may stand between them, such
        // as the start of a longer message.
        EXPECT_NE(error.find((dir / c.file).string() + ": "), std::string::npos) << error;
        // The printed error is cut to 300 characters, so a loader that echoes a huge input doesn't
        // flood the test output.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error.substr(0, 300);
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
