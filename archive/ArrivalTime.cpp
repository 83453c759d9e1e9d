/*
 * Turns the fixed-layout text of a UTC time into seconds since 1970. Length and punctuation are
 * checked first, then the digit groups and their ranges, then whatever follows the seconds. The
 * result is written only once all of it has passed, so a failed parse leaves the caller's value
 * untouched.
 */
#include "archive/ArrivalTime.h"

namespace {

// Reads count digits at text[at]; -1 when any is not a digit.
int Digits(const char* text, size_t at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + size_t(i)];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
qint64 DaysFromCivil(qint64 year, int month, int day) {
    // Years are counted from March, so a leap day comes last in its year: 1970-01-01 becomes year
    // 1969, era 4, year 369 of that era, day 306, and 584388 + 135080 - 719468 gives 0.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

bool ParseArrivalTime(const char* text, size_t length, qint64* seconds) {
    // YYYY-MM-DDTHH:MM:SS
    if (length < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return false;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // A group with a non-digit arrives as -1 and fails here. Second 60 passes and gives the same
    // value as second 0 of the next minute.
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0))
        return false;
    size_t at = 19;
    if (at < length && text[at] == '.') {
        // The fraction is checked but dropped: 30.609 counts as 30.
        const size_t first = ++at;
        while (at < length && text[at] >= '0' && text[at] <= '9')
            ++at;
        if (at == first || at - first > 7)
            return false;
    }
    if (at < length && text[at] == 'Z')
        ++at;
    if (at != length)
        return false;
    *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}
