/*
 * Tests translation tables from loading to look-up. Tables are loaded per language from text, a
 * file or a folder, then SetLanguage picks the one that Translate reads, and a key without an
 * entry comes back as itself. Damaged tables must report the place of the problem, both in the
 * result and in the log. The last test derives the system language from environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

using engine::Localization;

TEST(Localization, TranslatesInTheCurrentLanguageAndShowsUnknownKeysAsThemselves) {
    Localization l;
    ASSERT_TRUE(l.LoadText("en", R"({"Score:": "Score:", "DOLLS": "DOLLS"})", "en.json"));
    ASSERT_TRUE(l.LoadText("de", R"({"Score:": "Punkte:", "DOLLS": "PUPPEN"})", "de.json"));
    EXPECT_EQ(l.Translate("Score:"), "Score:");
    l.SetLanguage("de");
    EXPECT_EQ(l.Translate("Score:"), "Punkte:");
    EXPECT_EQ(l.Translate("Goal:"), "Goal:");
    engine::LogCapture capture;
    // No table is loaded for this language; the change is logged by name and look-ups go on
    // working.
    l.SetLanguage("fr");
    EXPECT_TRUE(capture.Contains("'fr'"));
    EXPECT_EQ(l.Translate("DOLLS"), "DOLLS");
}

TEST(Localization, MalformedTablesNameTheFileAndPathAndKeepWhatIsGood) {
    struct Case {
        const char* text;
        const char* where;  // expected in the message
        const char* goodKey;
    };
    // Places are written as JSON Pointers, where "/" inside a key becomes ~1 and "~" becomes ~0,
    // so "a/b~" reads a~1b~0. The last text is 18 bytes long and ends too early, hence byte 19.
    // The first two cases lose one entry and keep the others; the last two have no usable table.
    const Case cases[] = {
        {R"({"Level": "Stufe", "Goal:": 3})", "de.json: /Goal:: expected a string", "Level"},
        {R"({"Level": "Stufe", "a/b~": null})", "de.json: /a~1b~0: expected a string", "Level"},
        {R"(["Level"])", "de.json: /: expected an object", nullptr},
        {R"({"Level": "Stufe",)", "de.json: byte 19: not valid JSON", nullptr},
    };
    for (const Case& c : cases) {
        Localization l;
        // The language is chosen before any table for it exists, so a table loaded later must be
        // picked up.
        l.SetLanguage("de");
        engine::LogCapture capture;
        engine::LoadResult result = l.LoadText("de", c.text, "content/translations/de.json");
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.where), std::string::npos) << result.error;
        EXPECT_TRUE(capture.Contains(c.where));
        // Holds in all four cases: the number given for this key in the first one must not become
        // a translation.
        EXPECT_EQ(l.Translate("Goal:"), "Goal:");
        if (c.goodKey) {
            EXPECT_EQ(l.Translate(c.goodKey), "Stufe");
        }
    }
}

TEST(Localization, LoadsEveryLanguageFileOfAFolder) {
    testing_support::TempDir dir;
    std::ofstream(dir / "en.json") << R"({"Level": "Level"})";
    std::ofstream(dir / "de.json") << R"({"Level": "Stufe"})";
    // Must be passed over: taken for a table, it would make LoadFolder fail.
    std::ofstream(dir / "notes.txt") << "not a table";
    Localization l;
    ASSERT_TRUE(l.LoadFolder(dir.path()));
    EXPECT_TRUE(l.HasLanguage("en"));
    l.SetLanguage("de");
    EXPECT_EQ(l.Translate("Level"), "Stufe");

    engine::LogCapture capture;
    EXPECT_FALSE(l.LoadFolder(dir / "missing"));
    EXPECT_FALSE(l.LoadFile("xx", dir / "xx.json"));
}

TEST(Localization, ShippedTablesCarryTheGameTerms) {
    // The fallback is a relative path, so without the variable the test depends on the working
    // directory.
    const char* content = std::getenv("DOLLJAR_CONTENT");
    Localization l;
    ASSERT_TRUE(l.LoadFolder(std::filesystem::path(content ? content : "content") / "translations"));
    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(l.HasLanguage(language));
        l.SetLanguage(language);
        for (const char* key : {"Level", "Score:", "Goal:", "DOLLS"}) EXPECT_FALSE(l.Translate(key).empty());
    }
}

TEST(Localization, SystemLanguageComesFromTheLocaleVariables) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    // LC_ALL wins over LANG, as "fr" shows; an empty LC_ALL counts as unset, as "pt" shows. "C" or
    // nothing at all gives "en".
    const Case cases[] = {{nullptr, "de_DE.UTF-8", "de"},
                          {"fr_FR", "de_DE", "fr"},
                          {nullptr, "C", "en"},
                          {nullptr, nullptr, "en"},
                          {"", "pt_BR", "pt"}};
    for (const Case& c : cases) {
        // A null value removes the variable, which is a different case from setting it to an empty
        // text.
        auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("LC_ALL", c.lcAll);
        // POSIX ranks this variable between the two under test, so a value from the developer's
        // shell could change the result.
        unsetenv("LC_MESSAGES");
        set("LANG", c.lang);
        EXPECT_EQ(Localization::SystemLanguage(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
}

}  // namespace
