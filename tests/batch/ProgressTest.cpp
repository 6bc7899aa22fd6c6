/*
 * Checks the text of the progress line and of the clock time in it, with the elapsed seconds
 * passed in so that no real clock is needed.
 */
#include "batch/Progress.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(Progress, Lines) {
    // With nothing done, or after a mere 0.01 s, no rate or time left is shown. In the last case 1
    // station in 0.5 s gives 2.0 per second, and the 100000 left take 50000 s, or 13:53:20.
    const struct {
        std::int64_t done, total;
        double seconds;
        std::string line;
    } cases[] = {
        {0, 1000, 0.0, "0 of 1000 stations"},
        {0, 1000, 3.0, "0 of 1000 stations"},
        {5, 1000, 0.01, "5 of 1000 stations"},
        {500, 1000, 10.0, "500 of 1000 stations  50.0 stations/s  0:10 left"},
        {1000, 1000, 12.5, "1000 of 1000 stations  80.0 stations/s  0:00 left"},
        {1, 100001, 0.5, "1 of 100001 stations  2.0 stations/s  13:53:20 left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressLine(c.done, c.total, c.seconds), c.line);
}

TEST(Progress, ClockText) {
    EXPECT_EQ(clockText(0.0), "0:00");
    EXPECT_EQ(clockText(59.4), "0:59");
    EXPECT_EQ(clockText(59.6), "1:00");
    EXPECT_EQ(clockText(3599.0), "59:59");
    EXPECT_EQ(clockText(3600.0), "1:00:00");
    EXPECT_EQ(clockText(-5.0), "0:00");
}

}  // namespace
}  // namespace korvel
