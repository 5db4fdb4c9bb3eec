/*
 * Checks that a JSON mapping overrules the bones already assigned to a humanoid. The first two
 * tests call ApplyMappingJson directly on small descriptions built by hand, once with valid
 * entries and once with faulty ones. The last goes through LoadCharacter and finds the mapping by
 * its place beside the model, so there the files on disk are the shared state and the order of
 * writing and loading matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Character.h"
#include "engine/anim/HumanoidMapping.h"
#include "engine/core/ContentPath.h"
#include "support/TempDir.h"

namespace {

using engine::HumanBone;

// Builds a single line of bones, each the child of the one before and 0.1 higher. The size is read
// before the new bone is added: the first gets parent -1 and height 0, the third parent 1 and
// height 0.2.
std::vector<engine::SkeletonBone> Chain(std::initializer_list<const char*> names) {
    std::vector<engine::SkeletonBone> out;
    for (const char* n : names)
        out.push_back(
            {n, static_cast<int>(out.size()) - 1, glm::vec3(0, 0.1f * static_cast<float>(out.size()), 0)});
    return out;
}

TEST(MappingFile, OverridesTheGuessUnmapsAndCarriesLimits) {
    const auto skeleton = Chain({"Hips", "Spine", "Chest", "arm_a", "arm_b"});
    engine::HumanDescription d;
    // Each record lists the skeleton's bone name first, then the humanoid name, then the limits,
    // here left at their defaults.
    d.human = {
        {"Hips", "Hips", {}}, {"Spine", "Spine", {}}, {"Chest", "Chest", {}}, {"arm_b", "LeftUpperArm", {}}};
    engine::MappingReport report;
    // Covers the three forms an entry can take: a string reassigns the bone, null removes it, and
    // an object names the bone together with its limits.
    const engine::LoadResult<> r = engine::ApplyMappingJson(
        R"({"bones": {"LeftUpperArm": "arm_a", "Chest": null,
                      "Spine": {"bone": "Spine", "min": [-5, -6, -7], "max": [5, 6, 7]}}})",
        "hero.humanoid.json", skeleton, d, &report);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(d.BoneName(HumanBone::LeftUpperArm), "arm_a");
    EXPECT_EQ(d.Find(HumanBone::Chest), nullptr);
    ASSERT_NE(d.Find(HumanBone::Spine), nullptr);
    EXPECT_FALSE(d.Find(HumanBone::Spine)->limit.useDefaultValues);
    EXPECT_EQ(d.Find(HumanBone::Spine)->limit.min, glm::vec3(-5, -6, -7));
    EXPECT_EQ(d.Find(HumanBone::Spine)->limit.max, glm::vec3(5, 6, 7));
    EXPECT_TRUE(d.Find(HumanBone::LeftUpperArm)->limit.useDefaultValues);
    // Four records less the removed Chest. This is an assertion because the next lines index into
    // the list.
    ASSERT_EQ(d.human.size(), 3u);
    EXPECT_EQ(d.human[0].humanName, "Hips");  // still in humanoid bone order
    EXPECT_EQ(d.human[2].humanName, "LeftUpperArm");
    const std::string text = report.Text();
    EXPECT_NE(text.find("LeftUpperArm = arm_a (from hero.humanoid.json)"), std::string::npos) << text;
    EXPECT_NE(text.find("Chest: unmapped by hero.humanoid.json"), std::string::npos) << text;
}

TEST(MappingFile, BadEntriesNameTheFieldAndChangeNothing) {
    const auto skeleton = Chain({"Hips", "Spine"});
    struct Case {
        const char* json;
        const char* error;
    };
    // Messages give the file name, then the path to the faulty field, then the reason; "/max/2" is
    // the third component of max. The entry with Hips set to null pairs a valid change with a bad
    // one, so its Hips record survives only if nothing is applied before the whole file is
    // accepted.
    const Case cases[] = {
        {"{not json", "m.json: byte 3: not valid JSON"},
        {R"({"bone": {}})", "m.json: /bone: unknown field"},
        {R"({"bones": []})", "m.json: /bones: must be an object of humanoid bone names"},
        {R"({"bones": {"Tail": "Spine"}})", "m.json: /bones/Tail: not a humanoid bone name"},
        {R"({"bones": {"Spine": "spine_01"}})",
         "m.json: /bones/Spine: the skeleton has no bone \"spine_01\""},
        {R"({"bones": {"Spine": {"bone": "Spine", "min": [0, 0, 9], "max": [1, 1, 1]}}})",
         "m.json: /bones/Spine: min is above max"},
        {R"({"bones": {"Spine": {"bone": "Spine", "min": [0, 0]}}})",
         "m.json: /bones/Spine: min and max come together"},
        {R"({"bones": {"Spine": 3}})", "m.json: /bones/Spine: must be a bone name, an object or null"},
        {R"({"bones": {"Hips": null, "Spine": "nope"}})", "m.json: /bones/Spine: the skeleton has no bone"},
        {R"({"bones": {"Spine": {"bone": "Spine", "min": [0, 0, 0], "max": [1, 1, 900]}}})",
         "m.json: /bones/Spine/max/2: must be a number from -180 to 180"},
    };
    for (const Case& c : cases) {
        engine::HumanDescription d;
        d.human = {{"Hips", "Hips", {}}, {"Spine", "Spine", {}}};
        const engine::LoadResult<> r = engine::ApplyMappingJson(c.json, "m.json", skeleton, d);
        EXPECT_FALSE(r) << c.json;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test, and an expected text may stop before the end of the message.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
        EXPECT_EQ(d.human.size(), 2u) << "a bad file changes nothing: " << c.json;
    }
}

// A mapping file beside the model wins over the automatic guess and the file's own humanoid data.
TEST(MappingFile, BesideTheModelOverridesTheGuessWhenLoaded) {
    testing_support::TempDir dir;
    const std::filesystem::path model = dir / "hero.glb";
    // Working on a copy lets the test put a mapping file beside the model without touching the
    // shared content folder.
    std::filesystem::copy_file(engine::ContentPath("characters/humanoid_separated_names.glb"), model);
    {
        // The baseline has to be loaded before any mapping file exists; it shows which bone and
        // limits the model gives on its own.
        const engine::CharacterLoadResult plain = engine::LoadCharacter(model.string());
        ASSERT_TRUE(plain) << plain.error;
        const engine::HumanBoneRecord* arm = plain.character->description->Find(HumanBone::LeftUpperArm);
        ASSERT_NE(arm, nullptr);
        EXPECT_EQ(arm->boneName, "DEF-upper_arm.L");
        // The file's humanoid extension carries explicit limits for this bone.
        EXPECT_FALSE(arm->limit.useDefaultValues);
        EXPECT_EQ(arm->limit.min, glm::vec3(-60, -30, -80));
        EXPECT_EQ(arm->limit.max, glm::vec3(60, 100, 80));
        EXPECT_TRUE(plain.character->description->Find(HumanBone::LeftLowerArm)->limit.useDefaultValues);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before LoadCharacter reads it. The name matches the stem of hero.glb.
    std::ofstream(dir / "hero.humanoid.json")
        << R"({"bones": {"LeftUpperArm": "DEF-upper_arm_twist.L", "Neck": null}})";
    const engine::CharacterLoadResult loaded = engine::LoadCharacter(model.string());
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.character->description->BoneName(HumanBone::LeftUpperArm), "DEF-upper_arm_twist.L");
    EXPECT_EQ(loaded.character->description->Find(HumanBone::Neck), nullptr);
    EXPECT_FALSE(loaded.character->description->Find(HumanBone::LeftUpperArm)->limit.useDefaultValues)
        << "a file that only renames keeps the limits it had";

    // Opening the stream again truncates the file, so the earlier overrides are gone and only the
    // removal of the hips remains.
    std::ofstream(dir / "hero.humanoid.json") << R"({"bones": {"Hips": null}})";
    const engine::CharacterLoadResult unusable = engine::LoadCharacter(model.string());
    // Without hips the character cannot be used, so loading fails, and the error must carry the
    // report line that points to the mapping file as the cause.
    EXPECT_FALSE(unusable);
    EXPECT_NE(unusable.error.find("not a humanoid skeleton"), std::string::npos) << unusable.error;
    EXPECT_NE(unusable.error.find("Hips: unmapped by"), std::string::npos) << unusable.error;
}

}  // namespace
