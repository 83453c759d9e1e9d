#pragma once

#include <QtGlobal>

// A millisecond clock that wraps every 1048576 seconds (about 12 days), small enough for a signed 32-bit value.
constexpr qint32 kSearchClockPeriodMs = 1048576000;

// (seconds since 1970 mod 1048576) * 1000 + milliseconds within the second, now.
qint32 NowMs();
// The same for a given moment; negative seconds are taken modulo the period as well.
qint32 NowMsAt(qint64 secondsSince1970, int milliseconds);

// Milliseconds from start until now, corrected once for a wrap of the clock.
qint32 ElapsedMs(qint32 start);
qint32 ElapsedMsBetween(qint32 start, qint32 now);
