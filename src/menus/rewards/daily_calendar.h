// menus/rewards/daily_calendar: the rules of the daily-reward calendar, apart from any screen.
//
// Seven days in a row, claimed one at a time. Day 1 may be claimed at once; each later day falls
// due 24 hours after the claim before it, and after day 7 the week starts again at day 1. All of
// it runs on UTC seconds, never on the device's local time, so:
//   - a claim just before midnight and another just after pays once (a day is 24 hours, not a
//     date);
//   - a time-zone or daylight-saving change moves nothing (UTC does not change with them);
//   - setting the clock back makes nothing due again (the next claim waits for the clock to pass
//     the last claim + 24 h);
//   - jumping the clock a year forward makes one claim due, the next day in the row: days that
//     were missed are not paid, and the row is not reset either.
// A clock that was wrong forward when a day was claimed keeps the next one until real time
// passes that claim + 24 h; that is the price of not letting a clock set back re-open a day.
//
// Stored under the store key "DailyReward" as compact JSON:
//   {"Claimed": 3, "LastClaimUtc": 1766448000}
// Claimed: days claimed in the current week, 0..7; LastClaimUtc: UTC seconds of the latest claim
// (0: never claimed; then Claimed is 0). parseCalendar refuses anything else with the reason.
// Depends on the standard library and the engine's json.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rewards {

constexpr int kCalendarDays = 7;
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// Latest claim time a stored record may hold: the end of the year 9999.
constexpr int64_t kLatestClaimUtc = 253402300799;

struct CalendarRecord {
    int Claimed = 0;          // days claimed in the current week, 0..7
    int64_t LastClaimUtc = 0; // UTC seconds of the latest claim; 0: none yet
    bool operator==(const CalendarRecord&) const = default;
};

// What the calendar looks like at NOW (UTC seconds).
struct CalendarView {
    int claimable = -1;       // day index 0..6 that may be claimed now; -1 when none is due
    int shownClaimed = 0;     // days to show as claimed (a finished week shows fresh once day 1 is due)
    int64_t dueAtUtc = 0;     // when the next day falls due (== LastClaimUtc + 24 h; 0 when due at once)
    int64_t waitSeconds = 0;  // seconds from NOW to dueAtUtc; 0 when a day is claimable
    bool clockBehind = false; // NOW is earlier than the last claim (the clock was set back)
};

CalendarView viewAt(const CalendarRecord& r, int64_t nowUtc);
// The record after claiming at NOW; nullopt when nothing is due.
std::optional<CalendarRecord> claimAt(const CalendarRecord& r, int64_t nowUtc);

std::string formatCalendar(const CalendarRecord& r);
// The stored text as a record, or nullopt with WHY (one phrase: "not JSON", "Claimed is 9, not
// 0..7", ...).
std::optional<CalendarRecord> parseCalendar(std::string_view text, std::string& why);

// "23 h 59 min", "5 min", "under a minute".
std::string waitText(int64_t seconds);

} // namespace rewards
