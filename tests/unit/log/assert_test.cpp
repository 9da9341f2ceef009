// HB_ASSERT stays on in the build the tests are made in (RelWithDebInfo defines NDEBUG, which
// would remove a plain assert()).
#include "engine/log/assert.h"
#include "engine/log/log.h"

#include <gtest/gtest.h>

namespace {

TEST(AssertDeathTest, AFailedCheckNamesFileLineConditionAndMessageThenAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int slots = 3;
    EXPECT_DEATH(HB_ASSERT(slots > 4), "assertion failed at .*assert_test\\.cpp:[0-9]+: slots > 4");
    EXPECT_DEATH(HB_ASSERT_MSG(slots == 0, "every slot is free by now"),
                 "assert_test\\.cpp:[0-9]+: slots == 0 \\(every slot is free by now\\)");
    // The line reaches standard error even when the log keeps quiet there.
    EXPECT_DEATH(
        {
            hb::setLogToStderr(false);
            HB_ASSERT(slots < 0);
        },
        "slots < 0");
}

TEST(Assert, APassingCheckEvaluatesItsConditionOnceAndLogsNothing) {
    hb::LogCapture log;
    int calls = 0;
    HB_ASSERT(++calls == 1);
    HB_ASSERT_MSG(++calls == 2, "counted twice");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
