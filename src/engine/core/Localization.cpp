/*
 * Fills one term table per language from JSON and answers lookups from the current language's
 * table. A folder load passes each file to the single-file load, which reads it and hands the text
 * to the parser that merges its terms. Failures are logged where they are found and also returned.
 * A lookup that finds no table or term gives back the key.
 */
#include "engine/core/Localization.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr size_t kMaxTerms = 2000;        // terms in one language's table
constexpr size_t kMaxTranslation = 2048;  // bytes of one translated text

}  // namespace

Localization& Localization::Instance() {
    static Localization instance = [] {
        Localization l;
        // Set directly, since SetLanguage would warn here: no table is loaded yet.
        l._language = SystemLanguage();
        return l;
    }();
    return instance;
}

LoadResult<> Localization::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // If the folder cannot be opened, the iterator starts at its end, so the loop is skipped and
    // `ec` tells why.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        LoadResult<> failure =
            LoadResult<>::Failure(folder.string() + ": cannot list translations: " + ec.message());
        LogError() << failure.error;
        return failure;
    }
    LoadResult<> result;
    // A failing file does not stop the rest; only the first failure is kept. The file name without
    // its extension is the language: de.json fills "de".
    for (const auto& file : files) {
        LoadResult<> one = LoadFile(file.stem().string(), file);
        if (!one && result) result = std::move(one);
    }
    return result;
}

LoadResult<> Localization::LoadFile(const std::string& language, const std::filesystem::path& file) {
    LoadResult<std::string> text = ReadRegularFile(file.string());
    if (!text) {
        LogError() << text.error;
        return LoadResult<>::Failure(text.error);
    }
    return LoadText(language, text.value, file.string());
}

LoadResult<> Localization::LoadText(const std::string& language, std::string_view json,
                                    const std::string& source) {
    JsonReader reader(source);
    if (reader.Parse(json)) {
        const JsonValue root = reader.Root();
        const std::vector<std::string> keys = root.Keys();
        if (!root.IsObject()) {
            root.Fail("expected an object of term keys to texts");
        } else if (keys.size() > kMaxTerms) {
            root.Fail("has " + std::to_string(keys.size()) + " terms, more than the limit of " +
                      std::to_string(kMaxTerms));
        } else {
            // A bad term is reported and shows as its key; the good ones around it are kept.
            auto& table = _tables[language];
            for (const std::string& key : keys) {
                const JsonValue term = root[key];
                if (!term.IsString()) {
                    term.Fail("expected a string");
                    continue;
                }
                std::string text = term.Text(kMaxTranslation);
                // Text reports an empty string as a problem. An empty result is not stored, so a
                // text loaded earlier for this key stays.
                if (!text.empty()) table[key] = std::move(text);
            }
        }
    }
    // The reader keeps one problem, so several bad terms give one log line.
    if (!reader.Ok()) LogError() << reader.Error() << " (terms there show as their keys)";
    return reader.Result();
}

void Localization::SetLanguage(std::string language) {
    if (!HasLanguage(language))
        LogWarning() << "no translations for language '" << language << "'; terms show as keys";
    _language = std::move(language);
}

std::string Localization::Translate(std::string_view key) const {
    auto table = _tables.find(_language);
    if (table == _tables.end()) return std::string(key);
    auto term = table->second.find(key);
    return term == table->second.end() ? std::string(key) : term->second;
}

std::string Localization::SystemLanguage() {
    // The first variable that is set and not empty decides: LC_ALL=C gives "en" even when LANG is
    // de_DE.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string code;
        // Stops at the first non-letter: "pt_BR.UTF-8" gives "pt", "C.UTF-8" gives "c" and so the
        // default. The casts are needed because isalpha and tolower are undefined for negative
        // char values.
        for (const char* p = value; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (code.empty() || code == "c" || code == "posix") return kDefaultLanguage;
        return code;
    }
    return kDefaultLanguage;
}

}  // namespace engine
