#include "services/JsonLinesAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace dolljar {

namespace {

double WallClockSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

const char* StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "unknown";
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path dataFolder, std::function<double()> clock)
    : _path(dataFolder.empty() ? std::filesystem::path{} : dataFolder / kFileName),
      _clock(clock ? std::move(clock) : WallClockSeconds),
      _write(::write) {}

void JsonLinesAnalytics::InitializeTracker(const std::string&) {
    // The key stays out of the file and the log: both are readable by anyone holding the device.
    Append("tracker", "initialize", {});
}

void JsonLinesAnalytics::InitializeProgression() { Append("progression", "initialize", {}); }

void JsonLinesAnalytics::SendProgression(ProgressionStatus status, const std::string& progression) {
    Append("progression", progression, {{"status", std::string(StatusName(status))}});
}

void JsonLinesAnalytics::SendEvent(const std::string& name, const AnalyticsParams& params) {
    Append("events", name, params);
}

void JsonLinesAnalytics::Append(const char* service, const std::string& event,
                                const AnalyticsParams& params) {
    nlohmann::ordered_json line;
    line["t"] = _clock();
    line["service"] = service;
    line["event"] = event;
    line["params"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params)
        std::visit([&line, &key = key](const auto& v) { line["params"][key] = v; }, value);
    const std::string text = line.dump();
    engine::LogDebug() << "analytics " << text;

    if (_path.empty()) return;
    // The data folder may not exist yet on a first run; analytics can be the first thing written there.
    std::error_code ignored;
    if (!_path.parent_path().empty()) std::filesystem::create_directories(_path.parent_path(), ignored);
    std::string error;
    if (AppendLine(text, error)) {
        _reportedWriteFailure = false;  // a later failure is news again
        return;
    }
    if (!_reportedWriteFailure)
        engine::LogError() << "analytics: cannot append to " << _path.string() << " (" << error
                           << "); its events only reach the log until it can be written";
    _reportedWriteFailure = true;
}

// One event is one whole line or nothing: a short write (a full disk) is cut back off the file, and if
// even that fails the next event starts on a fresh line, so a reader never sees two events glued.
bool JsonLinesAnalytics::AppendLine(const std::string& text, std::string& error) {
    const int fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    const std::string line = (_startOnFreshLine ? "\n" : "") + text + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = _write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing was written";
            break;
        }
        done += static_cast<size_t>(n);
    }
    const bool whole = done == line.size();
    if (!whole && done > 0) _startOnFreshLine = !(sized && ::ftruncate(fd, before.st_size) == 0);
    if (whole) _startOnFreshLine = false;
    ::close(fd);
    return whole;
}

}  // namespace dolljar
