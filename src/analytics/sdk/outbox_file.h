// analytics/sdk/outbox_file: the file of events waiting for the collector ("the outbox"), and
// the two ways it is written so that a crash at any moment leaves a file that reads back.
//
// Format: one event line (analytics/sdk/progression_event.h) per event, each ended by '\n', the
// oldest first; empty lines are skipped. Sample:
//   {"id":"5f0c2a9e1b7d4c3a","time":"2026-12-23T19:50:57.123Z","status":"start","progression":["Cat
//   Mode","GameplayStartWithLevel3"]}
//   {"id":"0c94d2e7a1f35b68","time":"2026-12-23T19:52:10.004Z","status":"fail","progression":["Cat
//   Mode","Level3Failed"]}
//
// Durability: new events are appended and flushed to the disk (fdatasync) before they count as
// kept; taking sent events out, or dropping the oldest at the bound, writes the whole file anew
// beside it, flushes it and renames it over the old one (then flushes the folder), so a reader
// sees the old file or the new one, never a mix. A crash during an append can leave a last
// line cut short: the reader drops it (with every other line that is not an event) and keeps the
// rest, and the game then writes the file anew before appending to it again.
// Depends on analytics/sdk/progression_event.
#pragma once

#include "analytics/sdk/progression_event.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace analyticssdk {

// Bytes of an outbox file that are read at most; what lies beyond is not read (a file of this
// size holds far more events than any bound the game uses).
inline constexpr size_t kMaxOutboxFileBytes = 8 * 1024 * 1024;

struct OutboxRead {
    std::vector<ProgressionEvent> events; // oldest first, at most the bound asked for
    size_t badLines = 0;                  // lines that were not an event, left out
    std::string firstBadLine;             // why the first of them was refused
    bool cutShort = false;                // the last line had no '\n' (an append the crash cut)
    size_t overBound = 0;                 // the oldest good events left out to stay within the bound
    bool clean() const { return badLines == 0 && !cutShort && overBound == 0; }
};

// Reads TEXT as an outbox, keeping at most MAXEVENTS (the newest). Never fails: what is not an
// event is counted and left out.
OutboxRead readOutboxText(std::string_view text, size_t maxEvents);

// The outbox text of EVENTS, oldest first.
std::string outboxText(const std::deque<ProgressionEvent>& events);
std::string outboxText(const std::vector<ProgressionEvent>& events);

// File steps; each returns false with ERROR set (naming PATH) when the disk refused.
// Appends TEXT and flushes it to the disk; FLUSH false leaves the flush to the system.
bool appendToFile(const std::string& path, std::string_view text, bool flush, std::string& error);
// Replaces PATH by TEXT through a flushed file beside it and a rename.
bool replaceFile(const std::string& path, std::string_view text, std::string& error);
// Reads up to MAXBYTES of PATH into OUT; a missing file reads as empty. TRUNCATED says whether
// the file was longer.
bool readFileStart(const std::string& path, size_t maxBytes, std::string& out, bool& truncated,
                   std::string& error);

} // namespace analyticssdk
