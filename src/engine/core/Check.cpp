#include "engine/core/Check.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void CheckFailed(const char* condition, const char* fix, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  fix: %s\n", file, line, condition, fix);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
