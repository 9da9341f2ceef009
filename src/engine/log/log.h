// log: leveled diagnostic lines for the whole game.
// Lines go to standard error and, when set, to a log file. Tests open a LogCapture to read
// what was logged. Depends on nothing but the standard library. Thread-safe.
#pragma once

#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogLine {
    LogLevel level;
    std::string text;
};

// Write one line. Lines below the minimum level (default Info) are dropped.
void logWrite(LogLevel level, std::string_view text);
void setLogMinLevel(LogLevel level);
// Mirror every line into FILE (appended). Returns false when the file cannot be opened.
bool setLogFile(const std::string& path);
// Standard error on or off (tests that expect noise keep it quiet).
void setLogToStderr(bool on);
// Writes TEXT as an error line to every sink, standard error included even when it is off, and
// aborts. For failed assertions (assert.h); nothing else should end the game this way.
[[noreturn]] void logFatal(std::string_view text);

template <class... A>
void logInfo(fmt::format_string<A...> f, A&&... a) {
    logWrite(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void logWarning(fmt::format_string<A...> f, A&&... a) {
    logWrite(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void logError(fmt::format_string<A...> f, A&&... a) {
    logWrite(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void logDebug(fmt::format_string<A...> f, A&&... a) {
    logWrite(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}

// Records every line written while it lives (captures nest; each sees all lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // True when some captured line contains TEXT.
    bool contains(std::string_view text) const;
    // Number of captured lines that contain TEXT.
    int count(std::string_view text) const;
    void clear();

private:
    friend void logWrite(LogLevel, std::string_view);
    friend void logFatal(std::string_view);
    std::vector<LogLine> lines_;
};

} // namespace hb
