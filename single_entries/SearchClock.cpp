/*
 * Turns the system clock into wrapping 32-bit millisecond stamps and measures the time between two
 * of them.
 */
#include "single_entries/SearchClock.h"

#include <chrono>

qint32 NowMsAt(qint64 secondsSince1970, int milliseconds) {
    qint64 seconds = secondsSince1970 % 1048576;
    if (seconds < 0)
        seconds += 1048576;
    return static_cast<qint32>(seconds * 1000 + milliseconds);
}

qint32 NowMs() {
    // The system clock counts from 1970 everywhere (timespec_get is missing from the C library MinGW uses).
    using namespace std::chrono;
    const qint64 ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return NowMsAt(ms / 1000, static_cast<int>(ms % 1000));
}

qint32 ElapsedMsBetween(qint32 start, qint32 now) {
    qint32 elapsed = now - start;
    // Negative when the clock wrapped in between: start 1048575900 and now 100 give -1048575800,
    // and adding the period gives 200 ms.
    if (elapsed < 0)
        elapsed += kSearchClockPeriodMs;
    return elapsed;
}

qint32 ElapsedMs(qint32 start) {
    return ElapsedMsBetween(start, NowMs());
}
