/*
 * Turns the command line into a LaunchOptions value, or into one message naming the option and
 * what was wrong with it. Parse walks the arguments once, filling a local copy through small
 * helpers that check number, size and scale values, then tests the rules that span several
 * options. The caller's options are written only when everything passes, so a failure or --help
 * leaves them as they were. Current holds the process-wide instance, which Parse doesn't touch by
 * itself.
 */
#include "engine/platform/LaunchOptions.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace engine {

namespace {

// Accepts a whole decimal number within min and max, both included, and leaves `out` alone
// otherwise. errno is cleared first because strtoll sets it on overflow but never resets it. The
// check on *end refuses trailing text, so "120x" fails although strtoll reads 120 from it.
bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Why `text` is no whole number from `min` to `max`, for the message.
std::string WhyNot(const std::string& text, long long min, long long max) {
    // Parses again to find which check failed. On overflow strtoll returns the nearest limit, so
    // the sign of v tells too large from too small. For --fps, "2000" gives "2000 is too large (at
    // most 1000)" and "0" gives "0 is too small (at least 1)".
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0') return "\"" + text + "\" is not a whole number";
    if ((errno == ERANGE && v > 0) || v > max)
        return text + " is too large (at most " + std::to_string(max) + ")";
    if (errno == ERANGE || v < min) return text + " is too small (at least " + std::to_string(min) + ")";
    // Reached only if the text is a valid number in range, so it is a fallback for callers that
    // refuse a value on other grounds.
    return "\"" + text + "\" is not usable";
}

bool ParseSize(const std::string& text, glm::ivec2& out) {
    // Splits at the first x: "800x600" becomes 800 and 600, while "800x600x2" fails because
    // "600x2" is no whole number. `out` changes only when both sides pass.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!ParseInt(text.substr(0, x), 16, 16384, w) || !ParseInt(text.substr(x + 1), 16, 16384, h))
        return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// "auto" -> 0 (adaptive), else a number from 0.25 to 1.
bool ParseScale(const std::string& text, float& out) {
    // Zero is the stored mark for adaptive scaling. It can't be typed as a number, since "0" falls
    // below the 0.25 minimum.
    if (text == "auto") {
        out = 0.0f;
        return true;
    }
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // Written as a negated range test so that "nan", which strtof accepts, is refused too: every
    // comparison with NaN is false.
    if (*end != '\0' || !(v >= 0.25f && v <= 1.0f)) return false;
    out = v;
    return true;
}

}  // namespace

LaunchOptions& LaunchOptions::Current() {
    static LaunchOptions options;
    return options;
}

LaunchOptions::ParseResult LaunchOptions::Parse(const std::vector<std::string>& args, LaunchOptions& out) {
    ParseResult result;
    // Collects the values here, starting from the defaults, so an error halfway through can't
    // leave `out` partly filled.
    LaunchOptions o;
    // Reported like a bad data file: where (the command line, the option), then what.
    auto fail = [&](const std::string& option, const std::string& what) {
        result.error = "command line: " + option + ": " + what;
        return result;
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options with a value take it as the next argument or after '=' (--frames=120).
        std::string name = a, value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, and at the first '=', so the value may
        // itself contain one: "--data-dir=a=b" gives the value "a=b".
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        // Fetches the option's value. Taking it from the next argument also advances i, so the
        // loop doesn't read that argument as an option. An inline value may be empty ("--scene="),
        // which still returns true; text options therefore test v.empty() as well.
        auto next = [&](std::string& v) {
            if (inlineValue) {
                v = value;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        // Switches a plain option on, refusing forms such as "--headless=1".
        auto flag = [&](bool& target) {
            if (inlineValue) return false;
            target = true;
            return true;
        };
        std::string v;
        long long n = 0;
        // Returns at once, so arguments after --help are not checked, while a bad one before it
        // has already been reported.
        if (name == "--help" || name == "-h") {
            result.showHelp = true;
            return result;
        } else if (name == "--headless") {
            if (!flag(o.headless)) return fail("--headless", "takes no value");
        } else if (name == "--verbose") {
            if (!flag(o.verbose)) return fail("--verbose", "takes no value");
        } else if (name == "--autoplay") {
            if (!flag(o.autoplay)) return fail("--autoplay", "takes no value");
        } else if (name == "--fullscreen") {
            if (!flag(o.fullscreen)) return fail("--fullscreen", "takes no value");
        } else if (name == "--no-vsync") {
            // This option clears its field, so it can't use `flag`, which only sets true.
            if (inlineValue) return fail("--no-vsync", "takes no value");
            o.vsync = false;
        } else if (name == "--frames") {
            // If the value is missing, v stays empty and WhyNot reports "" as not a whole number.
            // The upper limit also keeps the cast to int below from overflowing.
            if (!next(v) || !ParseInt(v, 1, 100000000, n))
                return fail("--frames", "needs a number of frames: " + WhyNot(v, 1, 100000000));
            o.frames = static_cast<int>(n);
        } else if (name == "--fps") {
            if (!next(v) || !ParseInt(v, 1, 1000, n))
                return fail("--fps", "needs a frame rate: " + WhyNot(v, 1, 1000));
            o.targetFps = static_cast<int>(n);
        } else if (name == "--screenshot") {
            if (!next(v) || v.empty())
                return fail("--screenshot", "needs a file name, e.g. --screenshot out.png");
            o.screenshot = v;
        } else if (name == "--screenshot-at") {
            if (!next(v) || !ParseInt(v, 1, 100000000, n))
                return fail("--screenshot-at", "needs a frame number: " + WhyNot(v, 1, 100000000));
            o.screenshotAt = static_cast<int>(n);
        } else if (name == "--seed") {
            if (!next(v) || !ParseInt(v, 0, INT64_MAX, n))
                return fail("--seed", "needs a seed: " + WhyNot(v, 0, INT64_MAX));
            o.seed = static_cast<uint64_t>(n);
            // Kept separately because 0 is a valid seed and also the field's default.
            o.hasSeed = true;
        } else if (name == "--data-dir") {
            if (!next(v) || v.empty()) return fail("--data-dir", "needs a folder");
            o.dataDir = v;
        } else if (name == "--ragdoll-report") {
            if (!next(v) || v.empty())
                return fail("--ragdoll-report",
                            "needs a model file, e.g. --ragdoll-report characters/humanoid.glb");
            o.ragdollReport = v;
        } else if (name == "--json") {
            if (!flag(o.json)) return fail("--json", "takes no value");
        } else if (name == "--physics-debug") {
            if (!flag(o.physicsDebug)) return fail("--physics-debug", "takes no value");
        } else if (name == "--scene") {
            if (!next(v) || v.empty()) return fail("--scene", "needs a scene name");
            o.scene = v;
        } else if (name == "--render-scale") {
            if (!next(v) || !ParseScale(v, o.renderScale))
                return fail("--render-scale",
                            "needs \"auto\" or a share of the screen from 0.25 to 1 (got \"" + v + "\")");
        } else if (name == "--size") {
            if (!next(v) || !ParseSize(v, o.size))
                return fail("--size", "needs WIDTHxHEIGHT in pixels, 16 to 16384 each (got \"" + v + "\")");
        } else {
            return fail(a, "unknown option (see --help)");
        }
    }
    // Checks between options wait until the loop has ended, so the order in which they were typed
    // doesn't matter.
    if (o.json && o.ragdollReport.empty()) return fail("--json", "goes with --ragdoll-report MODEL");
    if (o.screenshotAt > 0 && o.screenshot.empty())
        return fail("--screenshot-at", "needs --screenshot FILE.png as well");
    // Applies only when both numbers were given, since frames 0 means no end: --frames 100 with
    // --screenshot-at 120 fails, and 100 with 100 passes.
    if (o.screenshotAt > 0 && o.frames > 0 && o.screenshotAt > o.frames)
        return fail("--screenshot-at", std::to_string(o.screenshotAt) +
                                           " is after the last frame (--frames " + std::to_string(o.frames) +
                                           ")");
    out = o;
    return result;
}

std::string LaunchOptions::Usage(const std::string& program) {
    std::ostringstream s;
    // The defaults shown here are plain text, so a changed default in the struct must be repeated
    // by hand.
    s << "Usage: " << program << " [options]\n"
      << "  --size WxH          window size in pixels (default 540x960)\n"
      << "  --fullscreen        start fullscreen (F11 toggles)\n"
      << "  --fps N             target frame rate (default 60)\n"
      << "  --no-vsync          do not wait for the display\n"
      << "  --headless          no window: offscreen GL, silent audio, fixed 1/60 s frames\n"
      << "  --frames N          run N frames, then quit\n"
      << "  --screenshot FILE   write the last frame to FILE (PNG)\n"
      << "  --screenshot-at K   write frame K instead of the last\n"
      << "  --seed S            seed the game's random numbers\n"
      << "  --data-dir DIR      keep saved progress in DIR\n"
      << "  --scene NAME        start with scene NAME\n"
      << "  --render-scale S    draw the 3D scene at S (0.25-1) of the screen's pixels, or auto\n"
      << "  --autoplay          let the bot play\n"
      << "  --ragdoll-report M  print the ragdoll built from humanoid model M (bodies, joints, warnings)\n"
      << "  --json              with --ragdoll-report: as JSON\n"
      << "  --verbose           also print the game's running commentary (debug lines)\n"
      << "  --physics-debug     draw bodies, contacts and joint frames over the scene (P toggles it)\n"
      << "  --help              show this text\n";
    return s.str();
}

}  // namespace engine
