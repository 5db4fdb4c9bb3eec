#include "engine/core/Localization.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// JSON pointer escaping (RFC 6901), so a key such as "Score:" or "a/b" names its field unambiguously.
std::string PointerTo(const std::string& key) {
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

// Finds where a text stops being JSON without exceptions (the browser build has them off).
struct ErrorFinder : nlohmann::json::json_sax_t {
    size_t byte = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&) override {
        byte = position;
        return false;
    }
};

}  // namespace

Localization& Localization::Instance() {
    static Localization instance = [] {
        Localization l;
        l._language = SystemLanguage();
        return l;
    }();
    return instance;
}

LoadResult Localization::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        LoadResult failure = LoadResult::Failure(folder.string() + ": cannot list translations: " + ec.message());
        LogError() << failure.error;
        return failure;
    }
    LoadResult result;
    for (const auto& file : files) {
        LoadResult one = LoadFile(file.stem().string(), file);
        if (!one && result) result = std::move(one);
    }
    return result;
}

LoadResult Localization::LoadFile(const std::string& language, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LoadResult failure = LoadResult::Failure(file.string() + ": cannot be read");
        LogError() << failure.error;
        return failure;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(language, text.str(), file.string());
}

LoadResult Localization::LoadText(const std::string& language, std::string_view json, const std::string& source) {
    auto fail = [&source](const std::string& where, const std::string& what) {
        LoadResult failure = LoadResult::Failure(source + ": " + where + ": " + what);
        LogError() << failure.error << " (terms there show as their keys)";
        return failure;
    };
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) {
        ErrorFinder finder;
        nlohmann::json::sax_parse(json.begin(), json.end(), &finder, nlohmann::json::input_format_t::json, false);
        return fail("byte " + std::to_string(finder.byte), "not valid JSON");
    }
    if (!doc.is_object()) return fail("/", "expected an object of term keys to texts");
    auto& table = _tables[language];
    LoadResult result;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            LoadResult failure = fail(PointerTo(it.key()), "expected a string");
            if (result) result = std::move(failure);
            continue;
        }
        table[it.key()] = it.value().get<std::string>();
    }
    return result;
}

void Localization::SetLanguage(std::string language) {
    if (!HasLanguage(language)) LogWarning() << "no translations for language '" << language << "'; terms show as keys";
    _language = std::move(language);
}

std::string Localization::Translate(std::string_view key) const {
    auto table = _tables.find(_language);
    if (table == _tables.end()) return std::string(key);
    auto term = table->second.find(key);
    return term == table->second.end() ? std::string(key) : term->second;
}

std::string Localization::SystemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string code;
        for (const char* p = value; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (code.empty() || code == "c" || code == "posix") return kDefaultLanguage;
        return code;
    }
    return kDefaultLanguage;
}

}  // namespace engine
