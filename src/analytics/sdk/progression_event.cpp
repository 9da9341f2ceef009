/*
 * Turns a progression event into one line of JSON and back, and makes the id and time text that
 * such an event carries. parseEventLine checks size first, then JSON, then each member in turn,
 * and gives up at the first refusal, so the reason it reports is about the earliest problem. The
 * random generator behind newEventId is the one piece of shared state, and a mutex guards it.
 */
#include "analytics/sdk/progression_event.h"

#include "engine/json/json.h"

#include <chrono>
#include <ctime>
#include <fmt/format.h>
#include <mutex>
#include <random>

namespace analyticssdk {

namespace {

constexpr size_t kIdDigits = 16;
// utcNow writes 24 characters for a four-digit year, so its texts fit well within this.
constexpr size_t kMaxTimeText = 40;

// True for an empty text, so the caller checks the length as well.
bool isLowerHex(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Returns false so that a check can set the reason and leave in one statement; a null why drops
// the reason.
bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

bool readStatus(const hb::Json& doc, ProgressionStatus& out, std::string* why) {
    std::string s;
    if (!hb::readString(doc, "status", s)) return fail(why, "no text member \"status\"");
    for (ProgressionStatus st :
         {ProgressionStatus::Start, ProgressionStatus::Complete, ProgressionStatus::Fail})
        if (s == statusText(st)) {
            out = st;
            return true;
        }
    return fail(why, "status \"" + s.substr(0, 32) + "\" is not start, complete or fail");
}

bool readProgression(const hb::Json& doc, std::vector<std::string>& out, std::string* why) {
    const auto it = doc.find("progression");
    // The array test comes before the size tests because a JSON string or number also answers
    // size(), with 1.
    if (it == doc.end() || !it->is_array() || it->empty() || it->size() > 2)
        return fail(why, "\"progression\" is not a list of one or two texts");
    for (const hb::Json& t : *it) {
        if (!t.is_string()) return fail(why, "a progression text is not text");
        const std::string& s = t.get_ref<const std::string&>();
        if (s.empty() || s.size() > kMaxProgressionText)
            return fail(
                why, fmt::format("a progression text is empty or longer than {} bytes", kMaxProgressionText));
        // Texts accepted before a later one is refused stay in out; parseEventLine then discards
        // the whole event.
        out.push_back(s);
    }
    return true;
}

} // namespace

std::string_view statusText(ProgressionStatus s) {
    switch (s) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    // Reached for a value outside the three enumerators, which a cast can produce.
    return "start";
}

std::string eventLine(const ProgressionEvent& e) {
    // Members in the order a person reads them; a bad UTF-8 byte becomes U+FFFD, as in saves.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["id"] = e.id;
    doc["time"] = e.time;
    doc["status"] = std::string(statusText(e.status));
    doc["progression"] = e.progression;
    // Indent -1 keeps the output on one line, and a newline inside a text is escaped, so splitting
    // a file at '\n' cannot cut an event. The default error handler would throw on bad UTF-8.
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<ProgressionEvent> parseEventLine(std::string_view line, std::string* why) {
    if (line.size() > kMaxEventLine) {
        fail(why, fmt::format("longer than {} bytes", kMaxEventLine));
        return std::nullopt;
    }
    hb::JsonParse parsed = hb::parseJson(line);
    if (!parsed.ok()) {
        fail(why, "not JSON: " + parsed.error);
        return std::nullopt;
    }
    const hb::Json& doc = *parsed.value;
    if (!doc.is_object()) {
        fail(why, "not a JSON object");
        return std::nullopt;
    }
    ProgressionEvent e;
    if (!hb::readString(doc, "id", e.id) || e.id.size() != kIdDigits || !isLowerHex(e.id)) {
        fail(why, fmt::format("\"id\" is not {} lower-case hex digits", kIdDigits));
        return std::nullopt;
    }
    if (!hb::readString(doc, "time", e.time) || e.time.empty() || e.time.size() > kMaxTimeText) {
        fail(why, "\"time\" is not a time text");
        return std::nullopt;
    }
    if (!readStatus(doc, e.status, why) || !readProgression(doc, e.progression, why)) return std::nullopt;
    return e;
}

std::string newEventId() {
    // Ids only tell events apart; they must not take numbers from the game's seeded stream,
    // which would change what a seeded run plays.
    static std::mutex m;
    // Seeded once, on the first call, then shared by all threads; the engine is not thread-safe,
    // hence the lock.
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard lock(m);
    // Zero padding keeps the length parseEventLine demands: 255 becomes 00000000000000ff.
    return fmt::format("{:016x}", rng());
}

std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts cannot disagree across a
    // second boundary. A count ending in 57123 gives 123.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would use a buffer shared between threads. Its
    // months start at 0, so December is 11 and prints as 12.
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

} // namespace analyticssdk
