#include "services/ServiceHooks.h"

#include <set>
#include <string>

#include "engine/core/Log.h"

namespace dolljar {

namespace {
std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}
}  // namespace

ServiceHooks& ServiceHooks::Get() {
    static ServiceHooks hooks;
    return hooks;
}

void ServiceHooks::Reset() {
    Get() = ServiceHooks{};
    Reported().clear();
}

void ServiceHooks::ReportMissing(const char* service, const char* hook, const char* skipped) {
    // A wiring fault shows up once, not every frame it would have mattered.
    if (!Reported().insert(hook).second) return;
    engine::LogWarning() << service << ": ServiceHooks." << hook << " is not set; " << skipped;
}

}  // namespace dolljar
