// analytics/sdk/progression_event: one progression event of the analytics SDK and its text form,
// a single line of compact JSON. The same line is what the local event log holds, what the
// outbox file holds and what a batch sent to the collector carries, so a line can be checked by
// eye in any of the three places.
//
//   {"id":"5f0c2a9e1b7d4c3a","time":"2026-12-23T19:50:57.123Z","status":"complete",
//    "progression":["Cat Mode","Level3Completed"]}
//
//   id           16 lower-case hex digits, random per event: a collector that got a batch
//                twice (its answer was lost) can drop the copies
//   time         UTC when the game reported it, milliseconds
//   status       "start", "complete" or "fail" (the SDK numbers them 1, 2, 3)
//   progression  one or two texts, each 1 to kMaxProgressionText bytes of UTF-8
//
// Reading is strict, so that a damaged line is noticed rather than sent: every member above
// must be there with its type and range; members not listed are ignored.
// Depends on engine json.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analyticssdk {

// Status values as the SDK numbers them.
enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

inline constexpr size_t kMaxProgressionText = 256; // bytes per progression text
inline constexpr size_t kMaxEventLine = 4096;      // bytes of one line, newline excluded

struct ProgressionEvent {
    std::string id;
    std::string time;
    ProgressionStatus status = ProgressionStatus::Start;
    std::vector<std::string> progression;

    bool operator==(const ProgressionEvent&) const = default;
};

// "start", "complete", "fail".
std::string_view statusText(ProgressionStatus s);

// The event as one line of compact JSON, without the newline.
std::string eventLine(const ProgressionEvent& e);

// The event LINE holds; nullopt with WHY set when it is not one by the rules above.
std::optional<ProgressionEvent> parseEventLine(std::string_view line, std::string* why = nullptr);

// A new random event id, and the current UTC time in the format above.
std::string newEventId();
std::string utcNow();

} // namespace analyticssdk
