/*
 * Checks how level files become LevelDescription values and how bad ones are refused. Some tests
 * load the levels shipped with the game and hold them to design rules, such as when grenades and
 * each obstacle kind first appear. Others parse small JSON texts to pin down fields, defaults and
 * error messages, or fill a temporary folder to check the rules for a whole set. Results carry
 * either a value or an error, so the tests ask Ok() before they index into a value.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "game/LevelDescription.h"
#include "support/TempDir.h"

namespace dolljar {
namespace {

// The environment variable wins; without it the folder is taken relative to the working directory,
// so the tests must then be started from the folder that holds "content".
std::string ContentFolder() {
    const char* env = std::getenv("DOLLJAR_CONTENT");
    return env ? env : "content";
}

TEST(LevelDescription, ShippedLevelsLoadWithAGentleStartAndGrenadesLater) {
    LevelSet set = LoadLevelDescriptions(ContentFolder() + "/levels");
    // Must be an ASSERT: the lines below index into the set, which is empty after a failed load.
    ASSERT_TRUE(set.Ok()) << set.error;
    ASSERT_GE(set.value.size(), 12u);
    EXPECT_EQ(set.value[0].goal, LevelDescription::Goal::Doll);
    EXPECT_EQ(set.value[0].grenadeSpawnFrequence, 0);
    EXPECT_TRUE(set.value[0].obstacles.empty());
    // These collect over the whole set: somewhere in it there must be a doll goal, a score goal
    // and an obstacle, in whichever levels.
    bool doll = false, score = false, obstacles = false;
    for (size_t i = 0; i < set.value.size(); ++i) {
        const LevelDescription& level = set.value[i];
        doll |= level.goal == LevelDescription::Goal::Doll;
        score |= level.goal == LevelDescription::Goal::Score;
        obstacles |= !level.obstacles.empty();
        // Compares two truths, so it works both ways: indexes 0 to 2 must have no grenades, and
        // every level from index 3 on must have some.
        EXPECT_EQ(level.grenadeSpawnFrequence > 0, i >= 3) << level.file;  // grenades from level 4 on
    }
    EXPECT_TRUE(doll && score && obstacles);
}

TEST(LevelDescription, ParsesEveryField) {
    const auto set = ParseLevelDescription(R"({"goal": "score", "dollsAmount": 7, "aimScore": 55,
        "luckyBoxOfferShowInterval": -1, "grenadeSpawnFrequence": 12,
        "obstacles": [{"shape": "round", "x": -1.5, "y": 4, "width": 0.8, "reward": false},
                      {"shape": "box", "x": 2, "y": 3, "width": 1.2, "height": 0.3, "angle": 30}]})",
                                           "level_x.json");
    // The error text is printed on failure, which tells the reader which field was refused.
    ASSERT_TRUE(set.Ok()) << set.error;
    const LevelDescription& level = set.value;
    EXPECT_EQ(level.goal, LevelDescription::Goal::Score);
    EXPECT_EQ(level.dollsAmount, 7);
    EXPECT_EQ(level.aimScore, 55);
    EXPECT_EQ(level.luckyBoxOfferShowInterval, -1);
    EXPECT_EQ(level.grenadeSpawnFrequence, 12);
    ASSERT_EQ(level.obstacles.size(), 2u);
    EXPECT_EQ(level.obstacles[0].shape, ObstacleDescription::Shape::Round);
    EXPECT_FLOAT_EQ(level.obstacles[0].size.y, 0.8f);  // a round bumper is as tall as it is wide
    EXPECT_FALSE(level.obstacles[0].reward);
    EXPECT_FLOAT_EQ(level.obstacles[1].angle, 30.0f);
    // The second obstacle names neither a kind nor a reward and still pays, because an obstacle
    // without a kind is a bumper and bumpers pay by default.
    EXPECT_TRUE(level.obstacles[1].reward);
}

TEST(LevelDescription, ReadsEachObstacleKindWithItsOwnFields) {
    using Kind = ObstacleDescription::Kind;
    // One obstacle of each kind except the bumper, each leaving out some fields, so the checks
    // below cover values read from the text as well as defaults filled in.
    engine::LoadResult<LevelDescription> set =
        ParseLevelDescription(R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3, "obstacles": [
        {"kind": "mill", "x": 0, "y": 5, "width": 3, "arms": 3, "speed": -40},
        {"kind": "saw", "x": 3, "y": 4, "width": 1.2},
        {"kind": "platform", "x": 0, "y": 3, "width": 2.5, "height": 0.4, "reward": true},
        {"kind": "petal", "x": -4, "y": 3, "width": 1.8, "angle": -25, "hitAngle": -30, "hitCooldown": 0.2},
        {"kind": "pikes", "x": 4.2, "y": 5, "width": 2, "angle": 90},
        {"kind": "fan", "x": -3, "y": 0.2, "width": 1.6, "windForce": 90, "reach": 4},
        {"kind": "spring", "x": 3, "y": 0.1, "width": 1.5, "constant": true, "fireStrenght": 1.8}]})",
                              "level_x.json");
    ASSERT_TRUE(set.Ok()) << set.error;
    const auto& o = set.value.obstacles;
    // The exact count guards the fixed indexes below and shows that no entry was dropped.
    ASSERT_EQ(o.size(), 7u);
    EXPECT_EQ(o[0].kind, Kind::Mill);
    EXPECT_EQ(o[0].arms, 3);
    EXPECT_FLOAT_EQ(o[0].speed, -40.0f);
    EXPECT_FALSE(o[0].reward) << "only bumpers pay unless the file says so";
    EXPECT_EQ(o[1].kind, Kind::Saw);
    EXPECT_FLOAT_EQ(o[1].speed, 240.0f) << "a saw spins by default";
    EXPECT_TRUE(o[2].reward);
    EXPECT_FLOAT_EQ(o[3].hitAngle, -30.0f);
    EXPECT_FLOAT_EQ(o[3].hitCooldown, 0.2f);
    // The text gives no hitSpeed for the petal, so this is the default; the two fields before it
    // come from the text.
    EXPECT_FLOAT_EQ(o[3].hitSpeed, 0.15f);
    EXPECT_FLOAT_EQ(o[4].angle, 90.0f);
    EXPECT_FLOAT_EQ(o[5].windForce, 90.0f);
    EXPECT_FLOAT_EQ(o[5].reach, 4.0f);
    EXPECT_TRUE(o[6].constant);
    // The JSON key and the field share this spelling. It is part of the file format, and unknown
    // keys are refused.
    EXPECT_FLOAT_EQ(o[6].fireStrenght, 1.8f);
    EXPECT_FLOAT_EQ(o[6].fireDelay, 0.1f);
}

// The shipped levels bring in one obstacle kind at a time, in the order a player learns them.
TEST(LevelDescription, ShippedLevelsTeachObstaclesOneAtATime) {
    using Kind = ObstacleDescription::Kind;
    LevelSet set = LoadLevelDescriptions(ContentFolder() + "/levels");
    ASSERT_TRUE(set.Ok()) << set.error;
    const Kind order[] = {Kind::Bumper, Kind::Mill,  Kind::Spring, Kind::Saw,
                          Kind::Fan,    Kind::Petal, Kind::Pikes};
    // Lies below every valid index, so the first kind in the order may appear in any level.
    int previous = -1;
    for (Kind kind : order) {
        int first = -1;
        // The `first < 0` condition ends the search at the earliest level that has the kind.
        // Further matches within that level only write the same index again.
        for (size_t i = 0; i < set.value.size() && first < 0; ++i)
            for (const ObstacleDescription& o : set.value[i].obstacles)
                if (o.kind == kind) first = static_cast<int>(i);
        ASSERT_GE(first, 0) << "kind " << static_cast<int>(kind) << " is in no level";
        // Strictly greater, so two kinds cannot make their first appearance in the same level: if
        // both came in at index 4, the second would fail.
        EXPECT_GT(first, previous) << "kind " << static_cast<int>(kind)
                                   << " comes in before the one taught before it";
        previous = first;
    }
}

// Each bad file must be refused with a message that names the file and the JSON path of the field.
TEST(LevelDescription, RefusesBadFilesNamingFileAndField) {
    struct Case {
        const char* text;
        // The JSON path expected in the message. Array positions count from zero, so
        // "/obstacles/1/shape" means the second obstacle.
        const char* field;
    };
    // The cases cover missing fields, wrong types, values out of range and keys that do not
    // belong. A count of 2.5 is refused, not rounded, and 1 does not pass for true. A key valid
    // for one kind is refused on another, as hitAngle is on a mill. An unknown top-level key such
    // as "throws" is refused as well, which catches misspelled names.
    const Case cases[] = {
        {R"({"dollsAmount": 5, "aimDollLevel": 3})", "/goal"},
        {R"({"goal": "lives", "dollsAmount": 5})", "/goal"},
        {R"({"goal": "doll", "aimDollLevel": 3})", "/dollsAmount"},
        {R"({"goal": "doll", "dollsAmount": 0, "aimDollLevel": 3})", "/dollsAmount"},
        {R"({"goal": "doll", "dollsAmount": 2.5, "aimDollLevel": 3})", "/dollsAmount"},
        {R"({"goal": "doll", "dollsAmount": 5})", "/aimDollLevel"},
        {R"({"goal": "score", "dollsAmount": 5})", "/aimScore"},
        {R"({"goal": "score", "dollsAmount": 5, "aimScore": "ten"})", "/aimScore"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3, "grenadeSpawnFrequence": 101})",
         "/grenadeSpawnFrequence"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3, "luckyBoxOfferShowInterval": -2})",
         "/luckyBoxOfferShowInterval"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3, "throws": 5})", "/throws"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3, "obstacles": {}})", "/obstacles"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"shape": "box", "x": 0, "y": 2, "width": 1, "height": 0.2},
                           {"shape": "star", "x": 0, "y": 2, "width": 1}]})",
         "/obstacles/1/shape"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"shape": "round", "x": 9, "y": 2, "width": 1}]})",
         "/obstacles/0/x"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"shape": "box", "x": 0, "y": 2, "width": 1}]})",
         "/obstacles/0/height"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"kind": "cannon", "x": 0, "y": 2, "width": 1}]})",
         "/obstacles/0/kind"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"kind": 3, "x": 0, "y": 2, "width": 1}]})",
         "/obstacles/0/kind"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"kind": "mill", "x": 0, "y": 5, "width": 3, "hitAngle": 20}]})",
         "/obstacles/0/hitAngle"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"kind": "petal", "x": -4, "y": 3, "width": 2, "hitSpeed": 0}]})",
         "/obstacles/0/hitSpeed"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"kind": "spring", "x": 0, "y": 11, "width": 1.5}]})",
         "/obstacles/0/y"},
        {R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3,
             "obstacles": [{"kind": "spring", "x": 0, "y": 0, "width": 1.5, "constant": 1}]})",
         "/obstacles/0/constant"},
    };
    for (const Case& c : cases) {
        const auto set = ParseLevelDescription(c.text, "level_07.json");
        EXPECT_FALSE(set.Ok()) << c.text;
        EXPECT_TRUE(set.value.file.empty()) << "a refused file hands out no half-read level";
        EXPECT_NE(set.error.find("level_07.json"), std::string::npos) << set.error;
        // The colon marks the end of the path. Without it, "/obstacles" would also be found inside
        // "/obstacles/1/shape", and an error on the wrong field could pass.
        EXPECT_NE(set.error.find(std::string(c.field) + ":"), std::string::npos)
            << "expected field " << c.field << " in: " << set.error;
    }
}

TEST(LevelDescription, BrokenJsonNamesTheFile) {
    // The text breaks off after a comma, so there is no field to blame and only the file name can
    // be expected.
    const auto set = ParseLevelDescription("{\"goal\": \"doll\",", "level_02.json");
    EXPECT_FALSE(set.Ok());
    EXPECT_NE(set.error.find("level_02.json"), std::string::npos);
}

// One bad file among good ones stops the whole set, so start-up never runs with a hole in the list.
TEST(LevelDescription, FolderStopsAtTheFirstBadFileAndNeedsFiveLevels) {
    testing_support::TempDir dir;
    const std::string good = R"({"goal": "doll", "dollsAmount": 5, "aimDollLevel": 3})";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the folder is read. Writing an existing name replaces that file.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; };
    // Four good files, one short of the minimum, so only the count can be the reason for the
    // refusal.
    for (int i = 1; i <= 4; ++i) write("level_0" + std::to_string(i) + ".json", good);
    LevelSet tooFew = LoadLevelDescriptions(dir.path().string());
    EXPECT_FALSE(tooFew.Ok());
    EXPECT_NE(tooFew.error.find("at least 5"), std::string::npos) << tooFew.error;

    write("level_05.json", good);
    // A file that is no level must be passed over: it neither fails the load nor adds to the count
    // of five.
    write("notes.txt", "not a level");
    LevelSet five = LoadLevelDescriptions(dir.path().string());
    ASSERT_TRUE(five.Ok()) << five.error;
    EXPECT_EQ(five.value.size(), 5u);
    EXPECT_NE(five.value[4].file.find("level_05.json"), std::string::npos);  // name order

    // Replaces a file in the middle of the list, so two good levels come before the bad one and
    // must still not be handed out.
    write("level_03.json", R"({"goal": "doll", "dollsAmount": -1, "aimDollLevel": 3})");
    LevelSet bad = LoadLevelDescriptions(dir.path().string());
    EXPECT_FALSE(bad.Ok());
    EXPECT_TRUE(bad.value.empty());
    // The file name and the path stand together in one message, so a designer can go straight to
    // the field.
    EXPECT_NE(bad.error.find("level_03.json: /dollsAmount"), std::string::npos) << bad.error;

    // A folder that is not there is an error too, not an empty set that loads.
    EXPECT_FALSE(LoadLevelDescriptions((dir / "missing").string()).Ok());
}

}  // namespace
}  // namespace dolljar
