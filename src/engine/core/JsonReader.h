#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ContentFile.h"
#include "engine/core/LoadResult.h"

namespace engine {

class JsonReader;

// Longest text a data file may hold in one string unless the caller allows more.
inline constexpr size_t kMaxJsonText = 256;

// One value of a document being read, with its JSON path ("/obstacles/2/x"). Every check keeps the
// reader's first problem and returns a harmless fallback, so a loader reads straight through and
// reports once at the end. A field that is not there is "absent": reading it as required fails with
// "missing", the ...Or forms return their fallback.
class JsonValue {
public:
    const std::string& Path() const { return _path; }
    bool Present() const { return _json != nullptr; }
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNull() const;  // present and null
    // Entries of an array, 0 for anything else.
    size_t Size() const;
    // Keys of an object, in name order; empty for anything else.
    std::vector<std::string> Keys() const;

    // A field of an object or an entry of an array; absent when there is none (or this is no object/array).
    JsonValue operator[](std::string_view key) const;
    JsonValue operator[](size_t index) const;

    // An object whose keys are all among `known` (an unknown key is likely a typo); false if not.
    bool Object(std::initializer_list<std::string_view> known) const;
    // An array of `min` to `max` entries; its size, 0 on a problem.
    size_t Array(size_t min, size_t max) const;

    int Int(int lo, int hi) const;
    int IntOr(int fallback, int lo, int hi) const;
    float Float(float lo, float hi) const;
    float FloatOr(float fallback, float lo, float hi) const;
    // A whole number of 0 or more (seeds).
    uint64_t UnsignedOr(uint64_t fallback) const;
    bool Bool() const;
    bool BoolOr(bool fallback) const;
    // Text of 1 to `maxLength` bytes (0 allowed when `allowEmpty`).
    std::string Text(size_t maxLength = kMaxJsonText, bool allowEmpty = false) const;
    std::string TextOr(const std::string& fallback, size_t maxLength = kMaxJsonText) const;
    // Position of the text among `names`; -1 on a problem ("must be one of box, round").
    int OneOf(std::initializer_list<std::string_view> names) const;
    // The value paired with the text among `choices`, or `fallback` on a problem.
    template <class E>
    E OneOf(std::initializer_list<std::pair<std::string_view, E>> choices, E fallback) const;

    // Keeps `what` as the reader's problem at this path, unless one is kept already.
    void Fail(const std::string& what) const;
    bool Failed() const;

private:
    friend class JsonReader;
    JsonValue(JsonReader* reader, const nlohmann::json* json, std::string path)
        : _reader(reader), _json(json), _path(std::move(path)) {}
    // The number as a double if present and a number; a problem is kept otherwise.
    bool Number(double& out, bool whole) const;

    JsonReader* _reader;
    const nlohmann::json* _json;
    std::string _path;
};

// The one reader of outside JSON: data files, settings, translations. Parses (refusing numbers out of a
// double's range, nesting past a sane depth, files that are not regular or too large) and hands out the
// root; the first problem wins: "<file>: <JSON path>: <what>".
class JsonReader {
public:
    static constexpr int kMaxDepth = 32;

    // `file` names the source in messages.
    explicit JsonReader(std::string file);
    ~JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Reads the file named at construction.
    bool ParseFile(size_t maxBytes = kMaxDataFileBytes);
    bool Parse(std::string_view text);

    // The document's root (absent before a successful parse).
    JsonValue Root();
    const std::string& File() const { return _file; }
    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }
    // Keeps "<file>: <path>: <what>" unless a problem is kept already.
    void Fail(const std::string& path, const std::string& what);

    // `value` when nothing went wrong, else the first problem.
    template <class T>
    LoadResult<T> Result(T value) const {
        if (!Ok()) return LoadResult<T>::Failure(_error);
        return LoadResult<T>::Success(std::move(value));
    }
    LoadResult<> Result() const { return Ok() ? LoadResult<>::Success() : LoadResult<>::Failure(_error); }

private:
    std::string _file;
    std::string _error;
    std::unique_ptr<nlohmann::json> _root;
};

template <class E>
E JsonValue::OneOf(std::initializer_list<std::pair<std::string_view, E>> choices, E fallback) const {
    std::string names;
    if (IsString()) {
        const std::string text = Text(kMaxJsonText, true);
        for (const auto& choice : choices)
            if (choice.first == text) return choice.second;
    }
    for (const auto& choice : choices) names += (names.empty() ? "" : ", ") + std::string(choice.first);
    Fail(Present() ? "must be one of " + names : "missing");
    return fallback;
}

}  // namespace engine
