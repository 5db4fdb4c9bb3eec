#pragma once
#include <string>
#include <utility>

namespace engine {

// The outcome of reading outside data (a file, a table, a setting). On failure `error` names the file and
// the field, ready for the log: "content/translations/de.json: /Level: expected a string".
struct [[nodiscard]] LoadResult {
    bool ok = true;
    std::string error;

    static LoadResult Success() { return {}; }
    static LoadResult Failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace engine
