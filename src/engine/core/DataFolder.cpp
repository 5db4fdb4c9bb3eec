#include "engine/core/DataFolder.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex gMutex;  // screenshots and analytics may ask from their own threads
std::filesystem::path gFolder;
}  // namespace

void DataFolder::Set(const std::filesystem::path& folder) {
    std::lock_guard lock(gMutex);
    gFolder = folder;
}

std::filesystem::path DataFolder::Get() {
    std::lock_guard lock(gMutex);
    if (gFolder.empty()) gFolder = PlatformDefault();
    return gFolder;
}

std::filesystem::path DataFolder::PlatformDefault() {
#ifdef __EMSCRIPTEN__
    return "/data";
#else
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "dolljar";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "dolljar";
    return std::filesystem::current_path() / "dolljar-data";
#endif
}

bool DataFolder::Ensure() {
    const std::filesystem::path folder = Get();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        LogError() << "data folder '" << folder.string() << "' cannot be created"
                   << (ec ? ": " + ec.message() : std::string());
        return false;
    }
    return true;
}

}  // namespace engine
