#pragma once
#include <string>
#include <utility>

namespace engine {

// The outcome of reading outside data (a file, a table, a setting, the command line): the value read,
// or the first problem, naming the file and the place in it, ready for the log:
// "content/levels/level_03.json: /obstacles/2/x: must be a number from -4.5 to 4.5, is 9".
template <class T = void>
struct [[nodiscard]] LoadResult {
    T value{};
    std::string error;  // empty on success

    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }

    static LoadResult Success(T v) { return {std::move(v), {}}; }
    static LoadResult Failure(std::string message) { return {T{}, std::move(message)}; }
};

// A load that yields nothing but success or the first problem.
template <>
struct [[nodiscard]] LoadResult<void> {
    std::string error;

    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }

    static LoadResult Success() { return {}; }
    static LoadResult Failure(std::string message) { return {std::move(message)}; }
};

}  // namespace engine
