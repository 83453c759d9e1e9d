#include "platform/LocalTime.h"

#ifdef _WIN32

#include <QDate>
#include <array>
#include <mutex>
#include <windows.h>

namespace {

constexpr qint64 kSecondsFrom1601 = 11644473600; // to 1970-01-01
constexpr qint64 kTicksPerSecond = 10000000;     // FILETIME counts 100 ns

bool ToSystemTime(qint64 seconds, SYSTEMTIME& out) {
    if (seconds < -kSecondsFrom1601 || seconds > qint64(1) << 40)
        return false;
    const quint64 ticks = quint64(seconds + kSecondsFrom1601) * kTicksPerSecond;
    const FILETIME time{DWORD(ticks & 0xffffffffu), DWORD(ticks >> 32)};
    return FileTimeToSystemTime(&time, &out) != 0;
}

bool ToSeconds(const SYSTEMTIME& time, qint64& seconds) {
    FILETIME file{};
    if (!SystemTimeToFileTime(&time, &file))
        return false;
    const quint64 ticks = (quint64(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    seconds = qint64(ticks / kTicksPerSecond) - kSecondsFrom1601;
    return true;
}

// The zone's rules of one year. The system reads them from its zone data on every call, so the years a message time
// can have are kept; the zone is the one the program started in, as the C runtime keeps it.
class ZoneRules {
public:
    ZoneRules() {
        if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
            zone = DYNAMIC_TIME_ZONE_INFORMATION{};
    }

    bool ForYear(int year, TIME_ZONE_INFORMATION& rules) {
        if (year < kFirstYear || year > kLastYear)
            return Read(year, rules);
        Year& cached = years[size_t(year - kFirstYear)];
        std::call_once(cached.once, [&] { cached.ok = Read(year, cached.rules); });
        rules = cached.rules;
        return cached.ok;
    }

private:
    bool Read(int year, TIME_ZONE_INFORMATION& rules) {
        if (year < 1601 || year > 30827 || !GetTimeZoneInformationForYear(USHORT(year), &zone, &rules))
            return false;
        // "Adjust for daylight saving time automatically" turned off: standard time all year.
        if (zone.DynamicDaylightTimeDisabled) {
            rules.StandardDate.wMonth = 0;
            rules.DaylightDate.wMonth = 0;
        }
        return true;
    }
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2200;
    struct Year {
        std::once_flag once;
        TIME_ZONE_INFORMATION rules{};
        bool ok = false;
    };
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    std::array<Year, kLastYear - kFirstYear + 1> years;
};

ZoneRules& Zone() {
    static ZoneRules zone;
    return zone;
}

} // namespace

bool LocalTimeAt(qint64 seconds, std::tm& local) {
    SYSTEMTIME utc{};
    TIME_ZONE_INFORMATION rules{};
    SYSTEMTIME time{};
    qint64 localSeconds = 0;
    // The rules of the local year, as MomentOfLocalTime takes them: near New Year the UTC year is the other one, and
    // in a year whose rules changed that can be an hour off. The UTC year's rules give the local year first.
    if (!ToSystemTime(seconds, utc) || !Zone().ForYear(utc.wYear, rules) ||
        !SystemTimeToTzSpecificLocalTime(&rules, &utc, &time))
        return false;
    if (time.wYear != utc.wYear &&
        (!Zone().ForYear(time.wYear, rules) || !SystemTimeToTzSpecificLocalTime(&rules, &utc, &time)))
        return false;
    if (!ToSeconds(time, localSeconds))
        return false;
    const QDate date(time.wYear, time.wMonth, time.wDay);
    local = std::tm{};
    local.tm_year = time.wYear - 1900;
    local.tm_mon = time.wMonth - 1;
    local.tm_mday = time.wDay;
    local.tm_hour = time.wHour;
    local.tm_min = time.wMinute;
    local.tm_sec = time.wSecond;
    local.tm_wday = date.dayOfWeek() % 7;
    local.tm_yday = date.dayOfYear() - 1;
    // Bias is minutes west of UTC.
    local.tm_isdst = localSeconds - seconds != -qint64(rules.Bias + rules.StandardBias) * 60;
    return true;
}

qint64 MomentOfLocalTime(const std::tm& local) {
    const int year = local.tm_year + 1900;
    if (year < 1601 || year > 30827 || !QDate(year, local.tm_mon + 1, local.tm_mday).isValid() || local.tm_hour < 0 ||
        local.tm_hour > 23 || local.tm_min < 0 || local.tm_min > 59 || local.tm_sec < 0 || local.tm_sec > 59)
        return -1;
    SYSTEMTIME time{};
    time.wYear = WORD(year);
    time.wMonth = WORD(local.tm_mon + 1);
    time.wDay = WORD(local.tm_mday);
    time.wHour = WORD(local.tm_hour);
    time.wMinute = WORD(local.tm_min);
    time.wSecond = WORD(local.tm_sec);
    TIME_ZONE_INFORMATION rules{};
    SYSTEMTIME utc{};
    qint64 seconds = 0;
    // The rules of the local year.
    if (!Zone().ForYear(year, rules) || !TzSpecificLocalTimeToSystemTime(&rules, &time, &utc) ||
        !ToSeconds(utc, seconds))
        return -1;
    return seconds;
}

#else

bool LocalTimeAt(qint64 seconds, std::tm& local) {
    const std::time_t time = std::time_t(seconds);
    return localtime_r(&time, &local) != nullptr;
}

qint64 MomentOfLocalTime(const std::tm& local) {
    std::tm fields = local;
    fields.tm_isdst = -1;
    return qint64(std::mktime(&fields));
}

#endif
