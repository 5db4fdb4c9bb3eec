/*
 * Checks loading of the service settings from JSON: the shipped file against the built-in
 * defaults, single spoiled fields, unusable files and partial ones. Most cases write a file into a
 * temporary directory, load it, and look at either the error text or the resulting values. The
 * shipped file is also the base for the spoiled variants, so it has to load correctly for their
 * results to mean anything.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "services/ServiceSettings.h"
#include "support/TempDir.h"

namespace {

using dolljar::LoadServiceSettings;
using nlohmann::json;

// DOLLJAR_CONTENT names the content directory when set; otherwise the path is relative to the
// working directory the tests are started from.
std::filesystem::path ShippedSettings() {
    const char* content = std::getenv("DOLLJAR_CONTENT");
    return std::filesystem::path(content ? content : "content") / "settings.json";
}

// The defaults in code and the shipped file must be edited together, or the comparisons below
// fail.
TEST(ServiceSettings, TheShippedFileLoadsAndMatchesTheBuiltInDefaults) {
    const auto result = LoadServiceSettings(ShippedSettings());
    ASSERT_TRUE(result.Ok()) << result.error;
    const dolljar::ServiceSettings defaults;
    EXPECT_EQ(result.value.sdkKey, defaults.sdkKey);
    EXPECT_EQ(result.value.rewardedAdUnitId, defaults.rewardedAdUnitId);
    EXPECT_EQ(result.value.trackerKey, defaults.trackerKey);
    EXPECT_EQ(result.value.storePageUrl, defaults.storePageUrl);
    EXPECT_FLOAT_EQ(result.value.localNetwork.fillRate, defaults.localNetwork.fillRate);
}

TEST(ServiceSettings, AFieldOfTheWrongFormIsNamedWithoutItsValue) {
    struct Case {
        const char* pointer;  // JSON pointer of the field to spoil
        json value;
        const char* path;  // as the error names it
    };
    // 10 characters plus 70 '#' make 80, so this value is long where the next case is short.
    const std::string badKey = "not-a-key-" + std::string(70, '#');
    const Case cases[] = {
        {"/ads/sdkKey", badKey, "/ads/sdkKey"},
        {"/ads/sdkKey", "short", "/ads/sdkKey"},
        {"/ads/bannerAdUnitId", "00000000000000AB", "/ads/bannerAdUnitId"},  // upper case
        {"/ads/rewardedAdUnitId", 12, "/ads/rewardedAdUnitId"},
        {"/analytics/trackerKey", "1234567890123456789x", "/analytics/trackerKey"},
        {"/ads/localNetwork/fillRate", 1.5, "/ads/localNetwork/fillRate"},
        {"/ads/localNetwork/loadDelayMaxSeconds", 0.1, "/ads/localNetwork/loadDelayMaxSeconds"},  // < min
        {"/ads/retry/firstDelaySeconds", "soon", "/ads/retry/firstDelaySeconds"},
        {"/ads/localNetwork", json::array(), "/ads/localNetwork"},
        {"/review/storePageUrl", "file:///etc/passwd", "/review/storePageUrl"},
    };
    testing_support::TempDir dir;
    json shipped;
    std::ifstream(ShippedSettings()) >> shipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        // A fresh copy for each case keeps one field wrong at a time, so the error can be tied to
        // that field.
        json spoiled = shipped;
        spoiled[json::json_pointer(c.pointer)] = c.value;
        const auto file = dir / "settings.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Opening it also truncates the file of the previous case.
        std::ofstream(file) << spoiled.dump(2);
        const auto result = LoadServiceSettings(file);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.error.find(file.string()), std::string::npos) << result.error;
        // The colon pins the exact field: "/ads/localNetwork:" does not match an error about
        // "/ads/localNetwork/fillRate:".
        EXPECT_NE(result.error.find(std::string(c.path) + ":"), std::string::npos) << result.error;
        if (c.value.is_string()) {
            // The rejected text must not be echoed anywhere in the message. For the value "short"
            // this also rules out wording such as "too short".
            EXPECT_EQ(result.error.find(c.value.get<std::string>()), std::string::npos);
        }
    }
}

TEST(ServiceSettings, MissingOrMalformedFilesAreErrorsAndAbsentFieldsKeepDefaults) {
    testing_support::TempDir dir;
    EXPECT_FALSE(LoadServiceSettings(dir / "absent.json").Ok());

    // The JSON stops in the middle of an object, so parsing fails, and the error must still name
    // the file.
    std::ofstream(dir / "broken.json") << R"({"ads": {"sdkKey": )";
    const auto broken = LoadServiceSettings(dir / "broken.json");
    EXPECT_FALSE(broken.Ok());
    EXPECT_NE(broken.error.find("broken.json"), std::string::npos);

    // Sets one nested field only: fillRate must become 0.25 while sdkKey, absent from the file,
    // keeps its default.
    std::ofstream(dir / "partial.json") << R"({"ads": {"localNetwork": {"fillRate": 0.25}}})";
    const auto partial = LoadServiceSettings(dir / "partial.json");
    ASSERT_TRUE(partial.Ok()) << partial.error;
    EXPECT_FLOAT_EQ(partial.value.localNetwork.fillRate, 0.25f);
    EXPECT_EQ(partial.value.sdkKey, dolljar::ServiceSettings{}.sdkKey);
}

}  // namespace
