#pragma once
#include <string>

namespace engine {

// The content folder, the data beside the code: $DOLLJAR_CONTENT if set, else "content" beside the
// executable or one or two folders up from it (build/<preset>/bin), else ./content.
const std::string& ContentRoot();
// Overrides the root (tests, the browser build's preloaded folder).
void SetContentRoot(std::string root);
// Joins a content-relative path ("sounds/tap.wav") to the root; absolute paths are kept as they are.
// A relative path that climbs out of the root ("../x") is refused: the result is empty and it is logged.
std::string ContentPath(const std::string& relative);

// Called once by the app with argv[0] so the root can be found beside the executable.
void SetExecutablePath(const std::string& argv0);

}  // namespace engine
