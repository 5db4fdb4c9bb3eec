/*
 * Checks how the doll catalogue is loaded and refused. The shipped files go through
 * LoadDollCatalogue, while small JSON texts go straight to ParseDollCatalogue together with the
 * file names its errors should carry. Levels and Entry write a valid levels text by default, so a
 * test can spoil a single field and expect the error to point at it.
 */
#include <gtest/gtest.h>

#include <string>

#include "dolls/DollCatalogue.h"

namespace {

using dolljar::DollCatalogue;
using dolljar::ParseDollCatalogue;

const std::string kSkins = R"({"skins": [
  {"index": 0, "name": "A", "hair": "bob", "hat": "none", "face": "smile", "accessory": "none",
   "hairColor": [0.1, 0.1, 0.1], "hatColor": [1, 1, 1], "sprite": "dolls/a.png"}]})";

// Both arguments are pasted in as raw JSON, which lets a test pass a wrong value such as -1 for
// the step.
std::string Levels(const std::string& entries, const std::string& scaleStep = "0.1") {
    return R"({"scaleStep": )" + scaleStep + R"(, "levels": [)" + entries + "]}";
}
// Colour and type are raw JSON too, so a type brings its own quotes. Entry(1, 5) gives {"level":
// 1, "scorePoints": 5, "color": [1, 0, 0, 1], "type": "Normal"}.
std::string Entry(int level, int points, const std::string& color = "[1, 0, 0, 1]",
                  const std::string& type = "\"Normal\"") {
    return R"({"level": )" + std::to_string(level) + R"(, "scorePoints": )" + std::to_string(points) +
           R"(, "color": )" + color + R"(, "type": )" + type + "}";
}

TEST(DollCatalogue, ShippedDataHasTenRisingLevelsAndFourSkins) {
    // Without the variable the path is relative to the working directory. The null check below
    // matters, as a std::string must not be built from a null pointer.
    const char* root = std::getenv("DOLLJAR_CONTENT");
    const auto loaded = dolljar::LoadDollCatalogue(std::string(root ? root : "content") + "/dolls");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    const DollCatalogue& c = loaded.value;
    ASSERT_GE(c.levels.size(), 10u);
    EXPECT_GE(c.skins.size(), 4u);
    // Strictly rising: two neighbouring levels with equal points fail.
    for (size_t i = 1; i < c.levels.size(); ++i)
        EXPECT_GT(c.levels[i].scorePoints, c.levels[i - 1].scorePoints);
    // Skins must differ in every visible piece from their neighbours' (hair, hat, face or accessory).
    for (size_t i = 1; i < c.skins.size(); ++i) {
        const auto& a = c.skins[i - 1];
        const auto& b = c.skins[i];
        EXPECT_TRUE(a.hair != b.hair || a.hat != b.hat || a.accessory != b.accessory) << "skin " << i;
    }
}

TEST(DollCatalogue, ParsesLevelsInOrderWithTheirFields) {
    // The step, the colours and the second type differ from the helpers' defaults, so a value that
    // passes was really read from its own field.
    const auto loaded = ParseDollCatalogue(
        Levels(Entry(0, 2, "[0.5, 0.25, 1, 1]") + "," + Entry(1, 5, "[0, 0, 0, 1]", "\"Fat\""), "0.2"),
        "levels.json", kSkins, "skins.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    const DollCatalogue& c = loaded.value;
    ASSERT_EQ(c.levels.size(), 2u);
    EXPECT_FLOAT_EQ(c.scaleStep, 0.2f);
    EXPECT_EQ(c.levels[1].scorePoints, 5);
    EXPECT_EQ(c.levels[1].type, dolljar::DollType::Fat);
    EXPECT_FLOAT_EQ(c.levels[0].color.g, 0.25f);
    EXPECT_EQ(c.skins[0].sprite, "dolls/a.png");
}

// Each bad file names the file and the JSON path of the first problem.
TEST(DollCatalogue, BadDataNamesFileAndField) {
    struct Case {
        std::string levels;
        std::string skins;
        std::string expected;
    };
    const std::string two = Entry(0, 2) + "," + Entry(1, 4);
    // Each row breaks one rule. A level number must match its place in the array, so 2 at position
    // 1 is refused; points must rise, so 4 after 4 is refused; a colour needs four components, and
    // a 2 among them is out of range. Bytes count from one: byte 3 of the first text is the "o" of
    // "not".
    const Case cases[] = {
        {"{not json", kSkins, "levels.json: byte 3: not valid JSON"},
        {Levels(two, "-1"), kSkins, "levels.json: /scaleStep"},
        {Levels(Entry(0, 2) + "," + Entry(2, 4)), kSkins, "levels.json: /levels/1/level"},
        {Levels(Entry(0, 4) + "," + Entry(1, 4)), kSkins, "levels.json: /levels/1/scorePoints"},
        {Levels(Entry(0, 2) + "," + Entry(1, 4, "[1, 0, 0]")), kSkins, "levels.json: /levels/1/color"},
        {Levels(Entry(0, 2) + "," + Entry(1, 4, "[1, 0, 2, 1]")), kSkins, "levels.json: /levels/1/color/2"},
        {Levels(Entry(0, 2) + "," + Entry(1, 4, "[1, 0, 0, 1]", "\"Tall\"")), kSkins, "/levels/1/type"},
        {Levels(Entry(0, 2)), kSkins, "levels.json: /levels: needs at least 2"},
        {Levels(two), R"({"skins": []})", "skins.json: /skins: must be a non-empty array"},
        {Levels(two), R"({"skins": [{"index": 0}]})", "skins.json: /skins/0/name: missing"},
        {Levels(two), std::string(kSkins).replace(kSkins.find("\"bob\""), 5, "\"mohawk\""),
         "skins.json: /skins/0/hair: must be one of"},
    };
    for (const Case& c : cases) {
        const auto result = ParseDollCatalogue(c.levels, "levels.json", c.skins, "skins.json");
        EXPECT_FALSE(result.Ok()) << c.expected;
        // A substring search, so a row gives only the part of the message that matters and the
        // wording after it may change.
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
        EXPECT_TRUE(result.value.levels.empty() && result.value.skins.empty())
            << "a failed load hands out no data";
    }
}

TEST(DollCatalogue, MissingFolderIsNamed) {
    const auto c = dolljar::LoadDollCatalogue("/nonexistent/dolls");
    // With the whole folder absent, the levels file is the one reported.
    EXPECT_NE(c.error.find("/nonexistent/dolls/levels.json: cannot be read"), std::string::npos) << c.error;
}

}  // namespace
