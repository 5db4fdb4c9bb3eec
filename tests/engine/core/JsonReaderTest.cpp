#include <gtest/gtest.h>

#include "engine/core/JsonReader.h"

namespace {

using engine::JsonReader;
using engine::JsonValue;

// A small table reader in the shape of the game's loaders: a named list of sized items.
void ReadTable(const JsonValue& root) {
    if (!root.Object({"name", "kind", "items", "seed"})) return;
    (void)root["name"].Text(8);
    (void)root["kind"].OneOf({"box", "round"});
    (void)root["seed"].UnsignedOr(1);
    const JsonValue items = root["items"];
    const size_t n = items.Array(1, 3);
    for (size_t i = 0; i < n; ++i) {
        const JsonValue item = items[i];
        if (!item.Object({"size", "tags", "on"})) continue;
        (void)item["size"].Float(0.0f, 10.0f);
        (void)item["on"].BoolOr(true);
        const JsonValue tags = item["tags"];
        for (size_t t = 0; t < tags.Size(); ++t) (void)tags[t].Int(0, 9);
    }
}

// The first problem wins and names the place it was found, whether the parser met it (a number out of
// a double's range, nesting past the limit, broken text) or a check did.
TEST(JsonReader, KeepsTheFirstProblemWithItsJsonPath) {
    struct Case {
        const char* text;
        const char* expected;  // the message after "t.json: " (a parse error adds the parser's words)
    };
    const Case cases[] = {
        {R"({"name": "a", "kind": "box", "items": [{"size": 1}]})", ""},
        {R"({"name": "a", "kind": "box", "items": [{"size": 1}, {"size": 2, "tags": [1, 1e400]}]})",
         "/items/1/tags/1: number out of range"},
        {R"({"name": "a", "kind": "box", "items": [{"size": -1e400}]})",
         "/items/0/size: number out of range"},
        {R"({"a~b/c": 1e309})", "/a~0b~1c: number out of range"},
        {R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])",
         "/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than 32 levels"},
        {R"({"name": "a",)", "byte 14: not valid JSON"},
        {R"({"name": "a", "kind": "box", "items": [{"size": 1}], "colour": 1})",
         "/colour: unknown field (a typo?)"},
        {R"({"name": "a", "kind": "star", "items": [{"size": 1}]})", "/kind: must be one of box, round"},
        {R"({"name": "abcdefghi", "kind": "box", "items": [{"size": 1}]})",
         "/name: is 9 bytes long, more than the limit of 8"},
        {R"({"name": "", "kind": "box", "items": [{"size": 1}]})", "/name: must be a non-empty text"},
        {R"({"kind": "box", "items": [{"size": 1}]})", "/name: missing"},
        {R"({"name": "a", "kind": "box", "items": []})", "/items: must be a non-empty array"},
        {R"({"name": "a", "kind": "box", "items": [{"size": 1}, {"size": 1}, {"size": 1}, {"size": 1}]})",
         "/items: has 4 entries, more than the limit of 3"},
        {R"({"name": "a", "kind": "box", "items": {"size": 1}})", "/items: must be a list"},
        // Two problems: the first is the one told.
        {R"({"name": "a", "kind": "box", "items": [{"size": 11, "on": 1}, {"size": "big"}]})",
         "/items/0/size: must be a number from 0 to 10, is 11"},
        {R"({"name": "a", "kind": "box", "items": [{"size": 1, "tags": [2.5]}]})",
         "/items/0/tags/0: must be a whole number"},
        {R"({"name": "a", "kind": "box", "items": [{"size": 1, "on": "yes"}]})",
         "/items/0/on: must be true or false"},
        {R"({"name": "a", "kind": "box", "items": [{"size": 1}], "seed": -3})",
         "/seed: must be a whole number of 0 or more"},
        {R"(7)", "/: must be an object"},
    };
    for (const Case& c : cases) {
        JsonReader reader("t.json");
        if (reader.Parse(c.text)) ReadTable(reader.Root());
        const std::string expected = *c.expected ? std::string("t.json: ") + c.expected : "";
        EXPECT_EQ(reader.Ok(), expected.empty()) << c.text;
        EXPECT_EQ(reader.Error().substr(0, expected.size()), expected) << reader.Error();
    }
}

}  // namespace
