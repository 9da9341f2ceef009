/*
 * Converts events to newline-ended lines and back, and does the file steps that store such text.
 * Reading is split in two: readFileStart loads a bounded piece of a file, and readOutboxText
 * parses text line by line, counting what it leaves out. Writing either appends or swaps in a
 * whole new file. No state is kept between calls and nothing here locks, so callers must serialise
 * work on one path; two replaceFile calls at once would share the same ".new" file.
 */
#include "analytics/sdk/outbox_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <unistd.h>

namespace analyticssdk {

namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Must run before another system call can change errno. In the returns below, the message is built
// before the Fd destructor calls close.
bool diskError(std::string& error, std::string_view what, const std::string& path) {
    error = fmt::format("{} {}: {}", what, path, std::strerror(errno));
    return false;
}

// write may take part of the text: if 10 of 25 bytes go out, the loop goes on with the other 15.
// An interrupted call is repeated.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(size_t(n));
    }
    return true;
}

// The new name of a renamed file is only on the disk once its folder is.
void flushFolder(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

template <class Events>
std::string linesOf(const Events& events) {
    std::string out;
    for (const ProgressionEvent& e : events) {
        out += eventLine(e);
        out += '\n';
    }
    return out;
}

} // namespace

OutboxRead readOutboxText(std::string_view text, size_t maxEvents) {
    OutboxRead r;
    // Checked before the loop, which consumes the text down to empty.
    r.cutShort = !text.empty() && text.back() != '\n';
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the same last line would be read
        // forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        std::string why;
        if (auto e = parseEventLine(line, &why))
            r.events.push_back(std::move(*e));
        else if (++r.badLines == 1)
            r.firstBadLine = std::move(why);
    }
    // A cut that fell right after a line's closing brace lost nothing: that event is kept, and
    // only the missing '\n' (cutShort) says the file must be written anew before the next append.
    if (r.events.size() > maxEvents) {
        // With 1003 good events and a bound of 1000 this is 3, and the first three go. Bad lines
        // do not count towards the bound.
        r.overBound = r.events.size() - maxEvents;
        r.events.erase(r.events.begin(), r.events.begin() + std::ptrdiff_t(r.overBound));
    }
    return r;
}

std::string outboxText(const std::deque<ProgressionEvent>& events) {
    return linesOf(events);
}
std::string outboxText(const std::vector<ProgressionEvent>& events) {
    return linesOf(events);
}

bool appendToFile(const std::string& path, std::string_view text, bool flush, std::string& error) {
    Fd f(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (f.fd < 0) return diskError(error, "cannot open", path);
    if (!writeAll(f.fd, text)) return diskError(error, "cannot write", path);
    if (flush && ::fdatasync(f.fd) != 0) return diskError(error, "cannot flush", path);
    return true;
}

bool replaceFile(const std::string& path, std::string_view text, std::string& error) {
    const std::string tmp = path + ".new";
    {
        Fd f(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (f.fd < 0) return diskError(error, "cannot open", tmp);
        if (!writeAll(f.fd, text)) return diskError(error, "cannot write", tmp);
        // The flush must come before the rename, or a crash could leave the final name on
        // incomplete content.
        if (::fsync(f.fd) != 0) return diskError(error, "cannot flush", tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) return diskError(error, "cannot rename over", path);
    flushFolder(path);
    return true;
}

bool readFileStart(const std::string& path, size_t maxBytes, std::string& out, bool& truncated,
                   std::string& error) {
    out.clear();
    truncated = false;
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) {
        if (errno == ENOENT) return true;
        return diskError(error, "cannot open", path);
    }
    char buf[64 * 1024];
    while (out.size() < maxBytes) {
        const ssize_t n = ::read(f.fd, buf, std::min(sizeof buf, maxBytes - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return diskError(error, "cannot read", path);
        if (n == 0) return true;
        out.append(buf, size_t(n));
    }
    // The loop stops at exactly maxBytes, so one more byte tells a longer file from one that just
    // fits.
    char probe;
    truncated = ::read(f.fd, &probe, 1) > 0;
    return true;
}

} // namespace analyticssdk
