/*
 * Checks the wrapping millisecond clock with fixed inputs whose results are known, and only
 * loosely with the real time.
 */
#include "single_entries/SearchClock.h"

#include <gtest/gtest.h>

TEST(SearchClock, NowMsWrapsEvery1048576Seconds) {
    EXPECT_EQ(NowMsAt(0, 0), 0);
    // 1048575 * 1000 + 999 is the largest value; one second later the count restarts at 0.
    EXPECT_EQ(NowMsAt(1048575, 999), 1048575999);
    EXPECT_EQ(NowMsAt(1048576, 5), 5);
    EXPECT_EQ(NowMsAt(1700000000, 123), (1700000000 % 1048576) * 1000 + 123);
    const qint32 now = NowMs();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, kSearchClockPeriodMs);
}

TEST(SearchClock, ElapsedMsAcrossTheWrap) {
    struct Case {
        qint32 start, now, elapsed;
    } const cases[] = {
        {100, 600, 500},    {1048575900, 50, 150}, // the clock wrapped from its largest value back to 0
        {1048575999, 0, 1}, {0, 1048575999, 1048575999}, {777, 777, 0},
    };
    // From 1048575900 it is 100 ms to the wrap, then 50 more: 150.
    for (const Case& c : cases)
        EXPECT_EQ(ElapsedMsBetween(c.start, c.now), c.elapsed) << c.start << " -> " << c.now;
    EXPECT_GE(ElapsedMs(NowMs()), 0);
}
