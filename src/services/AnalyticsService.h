#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace dolljar {

using AnalyticsValue = std::variant<int64_t, std::string>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

enum class ProgressionStatus { Start, Complete, Fail };

// The analytics services the game reports to, behind one seam: the install-attribution tracker, the
// progression service (level start, complete, fail) and the named-event service. Send and forget:
// nothing waits for or checks a result. Main thread only.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void InitializeTracker(const std::string& trackerKey) = 0;  // the key is a secret: never logged
    virtual void InitializeProgression() = 0;
    virtual void SendProgression(ProgressionStatus status, const std::string& progression) = 0;
    virtual void SendEvent(const std::string& name, const AnalyticsParams& params) = 0;
};

}  // namespace dolljar
