#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// The diagnostic log. Lines go to stderr unless a capture is active (tests silence expected lines).
// Debug lines (the game's running commentary: analytics events, per-merge notes, stored values) are
// printed only when verbose (--verbose); info lines are summaries, printed always.
class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static const char* LevelName(LogLevel level);
    static void SetVerbose(bool verbose);
    static bool Verbose();
};

// Streams one log line and writes it when it goes out of scope: LogWarning() << "bad index " << i;
class LogLine {
public:
    explicit LogLine(LogLevel level) : _level(level) {}
    ~LogLine() { Log::Write(_level, _stream.str()); }
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;
    template <class T>
    LogLine& operator<<(const T& value) {
        _stream << value;
        return *this;
    }

private:
    LogLevel _level;
    std::ostringstream _stream;
};

inline LogLine LogDebug() { return LogLine(LogLevel::Debug); }
inline LogLine LogInfo() { return LogLine(LogLevel::Info); }
inline LogLine LogWarning() { return LogLine(LogLevel::Warning); }
inline LogLine LogError() { return LogLine(LogLevel::Error); }

// While alive, every log line is collected here instead of being printed. Captures nest.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    size_t Count(LogLevel level) const;

private:
    friend class Log;
    std::vector<Line> _lines;
    LogCapture* _outer = nullptr;
};

}  // namespace engine
