#pragma once
#include <filesystem>

namespace engine {

// Where the game keeps what it writes: preferences, screenshots, analytics. `--data-dir DIR` sets it;
// otherwise it is the platform's per-user data folder ($XDG_DATA_HOME/dolljar, else
// ~/.local/share/dolljar; /data in the browser, the persisted file system the page mounts).
class DataFolder {
public:
    static void Set(const std::filesystem::path& folder);
    static std::filesystem::path Get();
    // Creates the folder (and its parents). False, with a logged line naming it, when that fails.
    static bool Ensure();
    // The platform default, ignoring Set.
    static std::filesystem::path PlatformDefault();
};

}  // namespace engine
