/*
 * Sends each log line either to stderr or to the innermost active capture. One mutex covers
 * writing, the verbose flag and the switching of captures, so lines from several threads do not
 * mix. Nested captures form a chain through `_outer`.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex gLogMutex;
LogCapture* gCapture = nullptr;
bool gVerbose = false;
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(gLogMutex);
    // Comes before the verbose test, so a capture also collects debug lines that would not be
    // printed.
    if (gCapture) {
        gCapture->_lines.push_back({level, std::string(message)});
        return;
    }
    if (level == LogLevel::Debug && !gVerbose) return;
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

void Log::SetVerbose(bool verbose) {
    std::lock_guard lock(gLogMutex);
    gVerbose = verbose;
}

bool Log::Verbose() {
    std::lock_guard lock(gLogMutex);
    return gVerbose;
}

LogCapture::LogCapture() {
    std::lock_guard lock(gLogMutex);
    _outer = gCapture;
    gCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gLogMutex);
    // Captures must end in the reverse order of their creation; otherwise this could restore a
    // pointer to one that is already gone.
    gCapture = _outer;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(gLogMutex);
    for (const Line& line : _lines)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(gLogMutex);
    size_t n = 0;
    for (const Line& line : _lines) n += line.level == level;
    return n;
}

}  // namespace engine
