// log/assert: checks of programmer errors that stay on in every build the game ships or tests.
//
//   HB_ASSERT(index < slots.size());
//   HB_ASSERT_MSG(!stepping, "the physics world cannot change while Bullet steps it");
//
// Unlike assert(), these are kept when NDEBUG is defined (RelWithDebInfo and Release define it).
// A failed check writes one error line naming the file, the line, the condition and the message
// (to standard error even when the log's standard error output is off, and to the log file and
// any LogCapture), then aborts. The condition is evaluated exactly once.
//
// For mistakes in the code only: bad content, saves, settings or command lines are expected
// failures and get a status result and a log line instead (see CONVENTIONS.md).
// Depends on log.h.
#pragma once

namespace hb {

// Writes the failure line and aborts. MESSAGE may be null.
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace hb

#define HB_ASSERT(cond)                                                                                      \
    (__builtin_expect(static_cast<bool>(cond), 1) ? void(0)                                                  \
                                                  : ::hb::assertFailed(#cond, nullptr, __FILE__, __LINE__))
#define HB_ASSERT_MSG(cond, msg)                                                                             \
    (__builtin_expect(static_cast<bool>(cond), 1) ? void(0)                                                  \
                                                  : ::hb::assertFailed(#cond, msg, __FILE__, __LINE__))
