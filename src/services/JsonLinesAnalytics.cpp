#include "services/JsonLinesAnalytics.h"

#include <chrono>
#include <fstream>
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
      _clock(clock ? std::move(clock) : WallClockSeconds) {}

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
    engine::LogInfo() << "analytics " << text;

    if (_path.empty()) return;
    // The data folder may not exist yet on a first run; analytics can be the first thing written there.
    std::error_code ignored;
    if (!_path.parent_path().empty()) std::filesystem::create_directories(_path.parent_path(), ignored);
    std::ofstream out(_path, std::ios::app | std::ios::binary);
    if (out) out << text << '\n';
    if (!out) {
        if (!_reportedWriteFailure)
            engine::LogError() << "analytics: cannot append to " << _path.string()
                               << "; its events only reach the log until it can be written";
        _reportedWriteFailure = true;
    } else {
        _reportedWriteFailure = false;  // a later failure is news again
    }
}

}  // namespace dolljar
