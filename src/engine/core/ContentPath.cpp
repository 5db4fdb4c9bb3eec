#include "engine/core/ContentPath.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct State {
    std::string executable;
    std::string root;
    bool resolved = false;
};
State& S() {
    static State state;
    return state;
}

std::string FindRoot() {
    if (const char* env = std::getenv("DOLLJAR_CONTENT"); env && *env) return env;
    std::error_code ec;
    if (!S().executable.empty()) {
        fs::path dir = fs::absolute(fs::path(S().executable), ec).parent_path();
        for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
            if (fs::is_directory(dir / "content", ec)) return (dir / "content").string();
            if (dir == dir.parent_path()) break;
        }
    }
    return "content";
}
}  // namespace

void SetExecutablePath(const std::string& argv0) {
    S().executable = argv0;
    S().resolved = false;
}

const std::string& ContentRoot() {
    if (!S().resolved) {
        S().root = FindRoot();
        S().resolved = true;
    }
    return S().root;
}

void SetContentRoot(std::string root) {
    S().root = std::move(root);
    S().resolved = true;
}

std::string ContentPath(const std::string& relative) {
    fs::path p(relative);
    if (p.is_absolute()) return relative;
    // Content names come from data files; one that climbs out of the folder is refused rather than read.
    for (const fs::path& part : p)
        if (part == "..") {
            LogWarning() << "Content path \"" << relative << "\" leaves the content folder; refused";
            return {};
        }
    return (fs::path(ContentRoot()) / p).string();
}

}  // namespace engine
