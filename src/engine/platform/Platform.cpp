/*
 * Hands web links to the system browser and keeps two pieces of process-wide state: the last link
 * asked for and whether the run is headless. SetHeadless has to come before OpenUrl for a link to
 * be logged rather than opened.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::string& LastUrl() {
    static std::string url;
    return url;
}
bool& Headless() {
    static bool headless = false;
    return headless;
}
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool OpenUrl(const std::string& url) {
    // Recorded before any check, so LastOpenedUrl also reports links that were refused or failed
    // to open.
    LastUrl() = url;
    // The link comes from a settings file; only web links may reach the system's opener.
    if (!StartsWith(url, "https://") && !StartsWith(url, "http://")) {
        LogWarning() << "OpenUrl: \"" << url << "\" is not an http(s) link; not opened";
        return false;
    }
    // Comes after the scheme check, so headless runs refuse the same links as windowed ones.
    if (Headless()) {
        LogDebug() << "OpenUrl (headless, not opened): " << url;
        return true;
    }
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (SDL_OpenURL(url.c_str()) != 0) {
        LogWarning() << "OpenUrl: " << url << " could not be opened: " << SDL_GetError();
        return false;
    }
    return true;
#else
    LogWarning() << "OpenUrl: this SDL cannot open links; " << url;
    return false;
#endif
}

const std::string& LastOpenedUrl() { return LastUrl(); }
bool IsHeadless() { return Headless(); }
void SetHeadless(bool headless) { Headless() = headless; }

}  // namespace engine
