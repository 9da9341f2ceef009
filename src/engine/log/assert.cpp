/*
 * Turns a failed check into one line, with the message added only when it is not null, and hands
 * it to logFatal, which aborts.
 */
#include "engine/log/assert.h"

#include "engine/log/log.h"

#include <cstdlib>

namespace hb {

void assertFailed(const char* condition, const char* message, const char* file, int line) {
    if (message)
        logFatal(fmt::format("assertion failed at {}:{}: {} ({})", file, line, condition, message));
    else
        logFatal(fmt::format("assertion failed at {}:{}: {}", file, line, condition));
}

} // namespace hb
