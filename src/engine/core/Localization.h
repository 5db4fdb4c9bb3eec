#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/LoadResult.h"

namespace engine {

// Term key -> text in the current language. Tables are JSON objects of strings, one file per language
// named after its code (content/translations/en.json, de.json, ...). A key the current language lacks
// shows as the key itself, so a missing translation reads as English-ish rather than as a blank.
class Localization {
public:
    static constexpr const char* kDefaultLanguage = "en";

    // The game's shared table; its language starts from the system locale (English if unset).
    static Localization& Instance();

    // Reads every <code>.json in `folder`. Bad files are reported (file and JSON path) and their valid
    // terms kept; the result is the first failure.
    LoadResult<> LoadFolder(const std::filesystem::path& folder);
    LoadResult<> LoadFile(const std::string& language, const std::filesystem::path& file);
    // `source` names the text in error messages.
    LoadResult<> LoadText(const std::string& language, std::string_view json, const std::string& source);

    void SetLanguage(std::string language);
    const std::string& Language() const { return _language; }
    bool HasLanguage(const std::string& language) const { return _tables.count(language) != 0; }

    // The text for `key` in the current language, or `key` itself.
    std::string Translate(std::string_view key) const;

    // "de" from LC_ALL / LC_MESSAGES / LANG such as "de_DE.UTF-8"; kDefaultLanguage when unset or "C".
    static std::string SystemLanguage();

private:
    std::map<std::string, std::map<std::string, std::string, std::less<>>> _tables;
    std::string _language = kDefaultLanguage;
};

}  // namespace engine
