// fuzz_daily_calendar: any bytes as the stored "DailyReward" calendar record.
// Properties:
// - a record that reads back is in range (0..7 days claimed, a claim time between 1970 and 9999,
//   "never claimed" only with no days) and writes to text that reads back as the same record;
// - whatever the clock says, at most one day is claimable, a claim is the next day in the row,
//   a second claim at the same moment pays nothing, and the claimed record is sound again.
#include "support/check.h"

#include "menus/rewards/daily_calendar.h"

#include "engine/log/log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string describe(const rewards::CalendarRecord& r) {
    return rewards::formatCalendar(r);
}

void checkRecord(const rewards::CalendarRecord& r) {
    HB_FUZZ_CHECK(r.Claimed >= 0 && r.Claimed <= rewards::kCalendarDays, describe(r));
    HB_FUZZ_CHECK(r.LastClaimUtc >= 0 && r.LastClaimUtc <= rewards::kLatestClaimUtc, describe(r));
    HB_FUZZ_CHECK((r.Claimed == 0) == (r.LastClaimUtc == 0), describe(r));
    std::string why;
    const auto again = rewards::parseCalendar(rewards::formatCalendar(r), why);
    HB_FUZZ_CHECK(again && *again == r, describe(r), why);
}

void checkClaims(const rewards::CalendarRecord& r, int64_t now) {
    const rewards::CalendarView v = rewards::viewAt(r, now);
    HB_FUZZ_CHECK(v.claimable >= -1 && v.claimable < rewards::kCalendarDays, describe(r));
    HB_FUZZ_CHECK((v.claimable >= 0) == (v.waitSeconds == 0), describe(r));
    const auto claimed = rewards::claimAt(r, now);
    HB_FUZZ_CHECK(claimed.has_value() == (v.claimable >= 0), describe(r));
    if (!claimed) return;
    HB_FUZZ_CHECK(claimed->Claimed == v.claimable + 1, describe(r), describe(*claimed));
    HB_FUZZ_CHECK(!rewards::claimAt(*claimed, now), describe(*claimed));
    if (now >= 0 && now <= rewards::kLatestClaimUtc) checkRecord(*claimed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hb::setLogToStderr(false);
    return 0;
}

// The first 8 bytes (when there are more) are the clock; the rest is the stored text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int64_t now = 1766491200;
    if (size > 8) {
        uint64_t raw = 0;
        std::memcpy(&raw, data, 8);
        now = int64_t(raw % uint64_t(rewards::kLatestClaimUtc + 1)); // clocks the device could have
    }
    for (const size_t skip : {size_t(0), size > 8 ? size_t(8) : size_t(0)}) {
        const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);
        std::string why;
        const auto r = rewards::parseCalendar(text, why);
        if (!r) {
            HB_FUZZ_CHECK(!why.empty(), std::string(text));
            continue;
        }
        checkRecord(*r);
        checkClaims(*r, now);
        checkClaims(*r, r->LastClaimUtc);
        checkClaims(*r, r->LastClaimUtc + rewards::kSecondsPerDay);
    }
    return 0;
}
