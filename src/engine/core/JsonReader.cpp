#include "engine/core/JsonReader.h"

#include <cmath>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

// One step of a JSON pointer: "~" and "/" inside a key are written "~0" and "~1".
std::string Step(std::string_view key) {
    std::string out = "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string Bounds(double lo, double hi) {
    std::ostringstream out;
    out << "from " << lo << " to " << hi;
    return out.str();
}

// Where the parser is while it reads, so a problem it meets mid-document (a number past a double's
// range, nesting too deep) is reported at its JSON path.
class PathTracker {
public:
    std::string Path() const {
        std::string path;
        for (const Frame& f : _frames) path += f.array ? "/" + std::to_string(f.index) : Step(f.key);
        return path.empty() ? "/" : path;
    }
    size_t Depth() const { return _frames.size(); }
    void Open(bool array) { _frames.push_back({array, 0, {}}); }
    void Close() {
        if (!_frames.empty()) _frames.pop_back();
        Done();
    }
    void Key(std::string key) {
        if (!_frames.empty()) _frames.back().key = std::move(key);
    }
    // One value finished: the array around it moves to its next entry.
    void Done() {
        if (!_frames.empty() && _frames.back().array) ++_frames.back().index;
    }

private:
    struct Frame {
        bool array;
        size_t index;
        std::string key;
    };
    std::vector<Frame> _frames;
};

struct TooDeep {};

}  // namespace

bool JsonValue::IsObject() const { return _json && _json->is_object(); }
bool JsonValue::IsArray() const { return _json && _json->is_array(); }
bool JsonValue::IsString() const { return _json && _json->is_string(); }
bool JsonValue::IsNull() const { return _json && _json->is_null(); }
size_t JsonValue::Size() const { return IsArray() ? _json->size() : 0; }

std::vector<std::string> JsonValue::Keys() const {
    std::vector<std::string> keys;
    if (IsObject())
        for (auto it = _json->begin(); it != _json->end(); ++it) keys.push_back(it.key());
    return keys;
}

JsonValue JsonValue::operator[](std::string_view key) const {
    const json* child = nullptr;
    if (IsObject()) {
        auto it = _json->find(std::string(key));
        if (it != _json->end()) child = &*it;
    }
    return JsonValue(_reader, child, (_path == "/" ? "" : _path) + Step(key));
}

JsonValue JsonValue::operator[](size_t index) const {
    const json* child = IsArray() && index < _json->size() ? &(*_json)[index] : nullptr;
    return JsonValue(_reader, child, (_path == "/" ? "" : _path) + "/" + std::to_string(index));
}

void JsonValue::Fail(const std::string& what) const { _reader->Fail(_path, what); }
bool JsonValue::Failed() const { return !_reader->Ok(); }

bool JsonValue::Object(std::initializer_list<std::string_view> known) const {
    if (!Present()) {
        Fail("missing");
        return false;
    }
    if (!IsObject()) {
        Fail("must be an object");
        return false;
    }
    for (auto it = _json->begin(); it != _json->end(); ++it) {
        bool listed = false;
        for (std::string_view k : known) listed = listed || k == it.key();
        if (!listed) {
            (*this)[it.key()].Fail("unknown field (a typo?)");
            return false;
        }
    }
    return true;
}

size_t JsonValue::Array(size_t min, size_t max) const {
    if (!Present()) {
        Fail("missing");
        return 0;
    }
    if (!IsArray()) {
        Fail("must be a list");
        return 0;
    }
    const size_t n = _json->size();
    if (n < min) {
        Fail(min == 1 ? "must be a non-empty array" : "needs at least " + std::to_string(min) + " entries");
        return 0;
    }
    if (n > max) {
        Fail("has " + std::to_string(n) + " entries, more than the limit of " + std::to_string(max));
        return 0;
    }
    return n;
}

bool JsonValue::Number(double& out, bool whole) const {
    if (!Present()) {
        Fail("missing");
        return false;
    }
    if (whole ? !_json->is_number_integer() : !_json->is_number()) {
        Fail(whole ? "must be a whole number" : "must be a number");
        return false;
    }
    out = _json->get<double>();
    return true;
}

int JsonValue::Int(int lo, int hi) const {
    double v = 0.0;
    if (!Number(v, true)) return lo;
    if (!(v >= lo && v <= hi)) {
        std::ostringstream what;
        what << "must be a whole number " << Bounds(lo, hi) << ", is " << _json->dump();
        Fail(what.str());
        return lo;
    }
    return static_cast<int>(v);
}

int JsonValue::IntOr(int fallback, int lo, int hi) const { return Present() ? Int(lo, hi) : fallback; }

float JsonValue::Float(float lo, float hi) const {
    double v = 0.0;
    if (!Number(v, false)) return lo;
    if (!(v >= lo && v <= hi)) {  // also refuses NaN
        Fail("must be a number " + Bounds(lo, hi) + ", is " + _json->dump());
        return lo;
    }
    return static_cast<float>(v);
}

float JsonValue::FloatOr(float fallback, float lo, float hi) const {
    return Present() ? Float(lo, hi) : fallback;
}

uint64_t JsonValue::UnsignedOr(uint64_t fallback) const {
    if (!Present()) return fallback;
    if (!_json->is_number_unsigned()) {
        Fail("must be a whole number of 0 or more");
        return fallback;
    }
    return _json->get<uint64_t>();
}

bool JsonValue::Bool() const {
    if (!Present()) {
        Fail("missing");
        return false;
    }
    if (!_json->is_boolean()) {
        Fail("must be true or false");
        return false;
    }
    return _json->get<bool>();
}

bool JsonValue::BoolOr(bool fallback) const { return Present() ? Bool() : fallback; }

std::string JsonValue::Text(size_t maxLength, bool allowEmpty) const {
    if (!Present()) {
        Fail("missing");
        return {};
    }
    if (!IsString()) {
        Fail("must be text");
        return {};
    }
    const std::string& text = _json->get_ref<const std::string&>();
    if (text.empty() && !allowEmpty) {
        Fail("must be a non-empty text");
        return {};
    }
    if (text.size() > maxLength) {
        Fail("is " + std::to_string(text.size()) + " bytes long, more than the limit of " +
             std::to_string(maxLength));
        return {};
    }
    return text;
}

std::string JsonValue::TextOr(const std::string& fallback, size_t maxLength) const {
    return Present() ? Text(maxLength, true) : fallback;
}

int JsonValue::OneOf(std::initializer_list<std::string_view> names) const {
    int index = 0;
    for (std::string_view name : names) {
        if (IsString() && _json->get_ref<const std::string&>() == name) return index;
        ++index;
    }
    std::string list;
    for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    Fail(Present() ? "must be one of " + list : "missing");
    return -1;
}

JsonReader::JsonReader(std::string file) : _file(std::move(file)) {}
JsonReader::~JsonReader() = default;

void JsonReader::Fail(const std::string& path, const std::string& what) {
    if (_error.empty()) _error = _file + ": " + (path.empty() ? "/" : path) + ": " + what;
}

bool JsonReader::ParseFile(size_t maxBytes) {
    LoadResult<std::string> text = ReadRegularFile(_file, maxBytes);
    if (!text) {
        if (_error.empty()) _error = text.error;
        return false;
    }
    return Parse(text.value);
}

bool JsonReader::Parse(std::string_view text) {
    PathTracker where;
    json::parser_callback_t track = [&where](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                if (where.Depth() >= static_cast<size_t>(kMaxDepth)) throw TooDeep{};
                where.Open(event == json::parse_event_t::array_start);
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                where.Close();
                break;
            case json::parse_event_t::key:
                where.Key(parsed.get<std::string>());
                break;
            case json::parse_event_t::value:
                where.Done();
                break;
        }
        return true;
    };
    try {
        _root = std::make_unique<json>(json::parse(text.begin(), text.end(), track));
    } catch (const TooDeep&) {
        Fail(where.Path(), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const json::out_of_range&) {
        Fail(where.Path(), "number out of range");
    } catch (const json::parse_error& e) {
        Fail("byte " + std::to_string(e.byte), std::string("not valid JSON (") + e.what() + ")");
    } catch (const json::exception& e) {
        Fail(where.Path(), std::string("cannot be read (") + e.what() + ")");
    }
    if (!Ok()) _root.reset();
    return Ok();
}

JsonValue JsonReader::Root() { return JsonValue(this, _root.get(), "/"); }

}  // namespace engine
