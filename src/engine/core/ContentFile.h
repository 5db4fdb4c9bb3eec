#pragma once
#include <cstddef>
#include <string>

#include "engine/core/LoadResult.h"

namespace engine {

// Largest data file (JSON) read: far above any level or table we ship, far below what would stall start-up.
inline constexpr size_t kMaxDataFileBytes = size_t{4} << 20;
// Largest sound or model file read.
inline constexpr size_t kMaxMediaFileBytes = size_t{64} << 20;

// Refuses anything but a regular file of at most `maxBytes`: a folder, a FIFO or a device
// (/dev/zero) is refused without blocking or reading it. The error names the file.
LoadResult<> CheckRegularFile(const std::string& path, size_t maxBytes);
// The whole text of a regular file of at most `maxBytes`, under the same checks.
LoadResult<std::string> ReadRegularFile(const std::string& path, size_t maxBytes = kMaxDataFileBytes);

}  // namespace engine
