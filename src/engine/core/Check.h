#pragma once

// DOLLJAR_CHECK(condition, fix): a rule of the code that must hold, checked where it would be broken.
// On in the dev preset (-DDOLLJAR_CHECKS=ON); a broken rule stops the program with the file, the line,
// the condition and `fix`, which says what to do instead. Off, it costs nothing and evaluates nothing.
#if defined(DOLLJAR_CHECKS) && DOLLJAR_CHECKS
#define DOLLJAR_CHECK(condition, fix) \
    ((condition) ? static_cast<void>(0) : ::engine::CheckFailed(#condition, fix, __FILE__, __LINE__))
#else
#define DOLLJAR_CHECK(condition, fix) static_cast<void>(0)
#endif

namespace engine {

[[noreturn]] void CheckFailed(const char* condition, const char* fix, const char* file, int line);

}  // namespace engine
