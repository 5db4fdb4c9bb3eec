#pragma once
#include <string>

namespace engine {

// Opens `url` in the system browser. Only http and https links are opened (anything else is logged and
// refused); headless runs log the link instead of opening it. Returns whether it was handed on.
bool OpenUrl(const std::string& url);
// The last link asked for (tests), empty if none.
const std::string& LastOpenedUrl();

// True in a --headless run (offscreen video, dummy audio).
bool IsHeadless();
void SetHeadless(bool headless);

}  // namespace engine
