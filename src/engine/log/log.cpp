/*
 * Sends each line to the live captures first, then to standard error and the log file if its level
 * reaches the minimum, so captures also see lines the sinks drop. A fatal line skips the level
 * check. One shared state holds the level, the sinks and the list of captures. Its single mutex
 * also guards the lines inside each capture, so writing, reading and registering cannot
 * interleave.
 */
#include "engine/log/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace hb {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel minLevel = LogLevel::Info;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::vector<LogCapture*> captures;
};

// Built on first use, so a log call from another file's static initializer finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

const char* levelTag(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

// One line to standard error (when TO_STDERR) and the log file. The caller holds the mutex.
void emit(LogState& s, LogLevel level, std::string_view text, bool toStderr) {
    if (toStderr) std::fprintf(stderr, "[%s] %.*s\n", levelTag(level), int(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", levelTag(level), int(text.size()), text.data());
        // Flushed line by line, because std::abort need not flush open streams and the last lines
        // would be lost.
        std::fflush(s.file);
    }
}

} // namespace

void logWrite(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    for (LogCapture* c : s.captures)
        c->lines_.push_back({level, std::string(text)});
    if (level < s.minLevel) return;
    emit(s, level, text, s.toStderr);
}

void logFatal(std::string_view text) {
    LogState& s = state();
    {
        std::lock_guard lock(s.mutex);
        for (LogCapture* c : s.captures)
            c->lines_.push_back({LogLevel::Error, std::string(text)});
        emit(s, LogLevel::Error, text, true);
        std::fflush(stderr);
    }
    std::abort();
}

void setLogMinLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().minLevel = level;
}

bool setLogFile(const std::string& path) {
    // Opened before the old file is closed, so a failed open leaves the current log in use.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    std::lock_guard lock(state().mutex);
    if (state().file) std::fclose(state().file);
    state().file = f;
    return true;
}

void setLogToStderr(bool on) {
    std::lock_guard lock(state().mutex);
    state().toStderr = on;
}

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    auto& v = state().captures;
    // The list holds raw pointers, so a capture must leave it before its lines_ are destroyed.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state().mutex);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    // Takes no lock itself: count() locks the mutex, which is not recursive.
    return count(text) > 0;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(state().mutex);
    return int(std::count_if(lines_.begin(), lines_.end(),
                             [&](const LogLine& l) { return l.text.find(text) != std::string::npos; }));
}

void LogCapture::clear() {
    std::lock_guard lock(state().mutex);
    lines_.clear();
}

} // namespace hb
