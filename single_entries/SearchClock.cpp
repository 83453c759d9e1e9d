#include "single_entries/SearchClock.h"

#include <ctime>

qint32 NowMsAt(qint64 secondsSince1970, int milliseconds) {
    qint64 seconds = secondsSince1970 % 1048576;
    if (seconds < 0)
        seconds += 1048576;
    return static_cast<qint32>(seconds * 1000 + milliseconds);
}

qint32 NowMs() {
    timespec now{};
    timespec_get(&now, TIME_UTC);
    return NowMsAt(static_cast<qint64>(now.tv_sec), static_cast<int>(now.tv_nsec / 1000000));
}

qint32 ElapsedMsBetween(qint32 start, qint32 now) {
    qint32 elapsed = now - start;
    if (elapsed < 0)
        elapsed += kSearchClockPeriodMs;
    return elapsed;
}

qint32 ElapsedMs(qint32 start) {
    return ElapsedMsBetween(start, NowMs());
}
