// fuzz_outbox: any bytes as the analytics outbox file (events waiting for the collector),
// through the reader the SDK runs when it starts (readOutboxText).
// Properties:
// - every event kept writes back to a line that reads back as the same event;
// - the kept events written as an outbox read back identical and clean (nothing left out);
// - the bound keeps the newest: a reader with a bound of 3 keeps the last 3 of what an
//   unbounded one keeps, and says how many it left out.
#include "support/check.h"

#include "analytics/sdk/outbox_file.h"

#include "engine/log/log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using analyticssdk::OutboxRead;
using analyticssdk::ProgressionEvent;

constexpr size_t kSmallBound = 3;
constexpr size_t kNoBound = size_t(-1);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hb::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const OutboxRead all = analyticssdk::readOutboxText(text, kNoBound);
    HB_FUZZ_CHECK(all.overBound == 0);

    for (const ProgressionEvent& e : all.events) {
        const std::string line = analyticssdk::eventLine(e);
        const auto back = analyticssdk::parseEventLine(line);
        HB_FUZZ_CHECK(back && *back == e, line);
    }

    const std::string rewritten = analyticssdk::outboxText(all.events);
    const OutboxRead again = analyticssdk::readOutboxText(rewritten, kNoBound);
    HB_FUZZ_CHECK(again.clean() && again.events == all.events, text, rewritten);
    HB_FUZZ_CHECK(analyticssdk::outboxText(again.events) == rewritten, rewritten);

    const OutboxRead small = analyticssdk::readOutboxText(text, kSmallBound);
    const size_t keep = all.events.size() < kSmallBound ? all.events.size() : kSmallBound;
    HB_FUZZ_CHECK(small.events.size() == keep && small.overBound == all.events.size() - keep, text);
    HB_FUZZ_CHECK(
        std::equal(small.events.begin(), small.events.end(), all.events.end() - std::ptrdiff_t(keep)), text);
    HB_FUZZ_CHECK(small.badLines == all.badLines && small.cutShort == all.cutShort, text);
    return 0;
}
