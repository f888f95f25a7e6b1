/*
 * Checks the text RunTimer makes of an elapsed time, set directly or measured.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/RunTimer.h"

namespace {

TEST(RunTimer, RoundsHalvesUpAndWritesHMMSS) {
    // 59,500 ms rounds up to 60 seconds and carries into the minutes, while 3,599,499 ms stays at
    // 59:59.
    const struct {
        long long ms;
        const char* text;
    } rows[] = {
        {0, "0:00:00"},       {499, "0:00:00"},       {500, "0:00:01"},    {59'000, "0:00:59"},
        {59'500, "0:01:00"},  {3'725'000, "1:02:05"}, {36'000'000, "10:00:00"}, {3'599'499, "0:59:59"},
    };
    for (const auto& row : rows) {
        RunTimer timer;
        timer.setElapsedMilliseconds(row.ms);
        EXPECT_EQ(std::string(timer.elapsedText().view()), row.text) << row.ms;
    }
}

// Holds as long as the measured time is below 500 ms.
TEST(RunTimer, StartAndStopMeasureAShortRunAsZero) {
    RunTimer timer;
    timer.start();
    timer.stop();
    EXPECT_EQ(std::string(timer.elapsedText().view()), "0:00:00");
}

}  // namespace
