#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "services/AnalyticsService.h"

namespace dolljar {

// The local analytics sink: every event becomes one JSON line in `analytics.jsonl` in the data folder,
//   {"t":1766466000.25,"service":"events","event":"ADS Rewarded watched","params":{"Placement":"Lucky Box"}}
// and one info line in the log. "service" is "tracker", "progression" or "events"; a progression line
// carries its status in params ("status": "start" | "complete" | "fail").
class JsonLinesAnalytics : public AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // `clock` gives "t" in seconds; by default the wall clock since the Unix epoch.
    explicit JsonLinesAnalytics(std::filesystem::path dataFolder, std::function<double()> clock = {});

    const std::filesystem::path& FilePath() const { return _path; }

    // The system call that writes the file; tests put a failing one in to play a full disk.
    using WriteCall = std::function<long(int fd, const void* bytes, size_t count)>;
    void SetWriteCallForTesting(WriteCall write) { _write = std::move(write); }

    void InitializeTracker(const std::string& trackerKey) override;
    void InitializeProgression() override;
    void SendProgression(ProgressionStatus status, const std::string& progression) override;
    void SendEvent(const std::string& name, const AnalyticsParams& params) override;

private:
    void Append(const char* service, const std::string& event, const AnalyticsParams& params);
    bool AppendLine(const std::string& text, std::string& error);

    std::filesystem::path _path;
    std::function<double()> _clock;
    WriteCall _write;
    bool _startOnFreshLine = false;      // the file may end in a cut line that could not be removed
    bool _reportedWriteFailure = false;  // a full or read-only disk is logged once per outage, not per event
};

}  // namespace dolljar
