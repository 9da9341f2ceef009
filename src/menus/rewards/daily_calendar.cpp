/*
 * Works out the state of the reward week from a record and a UTC time, with no clock or store
 * access of its own. viewAt decides what is due, and claimAt builds the next record from that same
 * view, so the day on show and the day claimed agree. formatCalendar and parseCalendar carry a
 * record to text and back, and parsing refuses values the rules could not have produced.
 */
#include "menus/rewards/daily_calendar.h"

#include "engine/json/json.h"

namespace rewards {

namespace {

bool due(const CalendarRecord& r, int64_t nowUtc) {
    if (r.LastClaimUtc == 0) return true;
    // The bound is inclusive: a claim at 1000 makes the next day due at exactly 87400.
    return nowUtc >= r.LastClaimUtc + kSecondsPerDay;
}

} // namespace

CalendarView viewAt(const CalendarRecord& r, int64_t nowUtc) {
    CalendarView v;
    v.clockBehind = r.LastClaimUtc != 0 && nowUtc < r.LastClaimUtc;
    v.shownClaimed = r.Claimed;
    if (due(r, nowUtc)) {
        // A finished week stays on show until day 1 of the next one falls due.
        v.claimable = r.Claimed >= kCalendarDays ? 0 : r.Claimed;
        // With Claimed 3, index 3 (day 4) is claimable and three days show as claimed; with
        // Claimed 7, index 0 is claimable and none do.
        if (r.Claimed >= kCalendarDays) v.shownClaimed = 0;
        return v;
    }
    // Here claimable stays -1 and the wait is at least 1 s. A clock set back makes it longer than
    // a day: last claim 100000 and now 90000 give 96400 s.
    v.dueAtUtc = r.LastClaimUtc + kSecondsPerDay;
    v.waitSeconds = v.dueAtUtc - nowUtc;
    return v;
}

std::optional<CalendarRecord> claimAt(const CalendarRecord& r, int64_t nowUtc) {
    const CalendarView v = viewAt(r, nowUtc);
    if (v.claimable < 0) return std::nullopt;
    CalendarRecord next;
    // From a 0-based index to a count: index 6 gives 7, and the claim after a full week gives 1.
    next.Claimed = v.claimable + 1;
    // A clock before 1970 still counts as a claim; 1 s keeps "never claimed" apart.
    next.LastClaimUtc = nowUtc > 0 ? nowUtc : 1;
    return next;
}

std::string formatCalendar(const CalendarRecord& r) {
    hb::Json j = hb::Json::object();
    j["Claimed"] = r.Claimed;
    j["LastClaimUtc"] = r.LastClaimUtc;
    return hb::dumpCompact(j);
}

std::optional<CalendarRecord> parseCalendar(std::string_view text, std::string& why) {
    const hb::JsonParse doc = hb::parseJson(text);
    if (!doc.ok()) {
        why = "not JSON (" + doc.error + ")";
        return std::nullopt;
    }
    const hb::Json& j = *doc.value;
    if (!j.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    CalendarRecord r;
    if (!hb::readInt(j, "Claimed", r.Claimed)) {
        why = "Claimed is missing or not a whole number";
        return std::nullopt;
    }
    const auto last = j.find("LastClaimUtc");
    if (last == j.end() || !last->is_number_integer()) {
        why = "LastClaimUtc is missing or not a whole number";
        return std::nullopt;
    }
    // Compared as unsigned first, because a number above the int64_t range would not survive the
    // conversion below.
    if (last->is_number_unsigned() && last->get<uint64_t>() > uint64_t(kLatestClaimUtc)) {
        why = "LastClaimUtc is past the year 9999";
        return std::nullopt;
    }
    r.LastClaimUtc = last->get<int64_t>();
    if (r.Claimed < 0 || r.Claimed > kCalendarDays) {
        why = "Claimed is " + std::to_string(r.Claimed) + ", not 0.." + std::to_string(kCalendarDays);
        return std::nullopt;
    }
    if (r.LastClaimUtc < 0 || r.LastClaimUtc > kLatestClaimUtc) {
        why = "LastClaimUtc " + std::to_string(r.LastClaimUtc) + " is not a time between 1970 and 9999";
        return std::nullopt;
    }
    // Both are zero or neither is. A record such as Claimed 3 with time 0 would otherwise count as
    // due at once.
    if ((r.Claimed == 0) != (r.LastClaimUtc == 0)) {
        why = "Claimed " + std::to_string(r.Claimed) + " does not go with LastClaimUtc " +
              std::to_string(r.LastClaimUtc);
        return std::nullopt;
    }
    return r;
}

std::string waitText(int64_t seconds) {
    if (seconds < 60) return "under a minute";
    // Rounds up: 61 s gives 2 min, and 3541 s gives 60 minutes, shown as "1 h".
    const int64_t minutes = (seconds + 59) / 60; // never shows 0 min while something is left
    const int64_t h = minutes / 60, m = minutes % 60;
    if (h == 0) return std::to_string(m) + " min";
    if (m == 0) return std::to_string(h) + " h";
    return std::to_string(h) + " h " + std::to_string(m) + " min";
}

} // namespace rewards
