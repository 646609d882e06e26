#include "Runtime/Files/DateTime.h"

#include <cstdio>
#include <cstring>
#include <sys/time.h>

#include "Runtime/Core/EngineString.h"

namespace
{
constexpr int32_t kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int32_t kMonthLengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
constexpr int64_t kTicksPerMinute = 600000000;
constexpr int64_t kTicksPerHour = 36000000000;

struct CalendarParts
{
    int32_t year, month, day, hour, minute, second;
};

CalendarParts SplitTicks(int64_t ticks)
{
    CalendarParts parts;
    parts.second = static_cast<int32_t>(ticks / DateTime::kTicksPerSecond - (ticks / kTicksPerMinute) * 60);
    parts.minute = static_cast<int32_t>(ticks / kTicksPerMinute - (ticks / kTicksPerHour) * 60);
    const int64_t totalHours = ticks / kTicksPerHour;
    parts.hour = static_cast<int32_t>(totalHours % 24);
    int64_t days = totalHours / 24;

    const int64_t yearsBefore = (days * 400 + 97) / 146097;
    int32_t year = static_cast<int32_t>(yearsBefore + 1);
    days -= yearsBefore * 365 + yearsBefore / 4 - yearsBefore / 100 + yearsBefore / 400;

    // The year estimate can fall one short at a year's end; the walk then
    // runs past December and carries into the next year below.
    const int32_t* lengths = kMonthLengths[IsLeapYear(year) ? 1 : 0];
    int32_t monthIndex = 0;
    while (days >= lengths[monthIndex % 12])
    {
        days -= lengths[monthIndex % 12];
        ++monthIndex;
    }
    while (monthIndex > 11)
    {
        ++year;
        monthIndex -= 12;
    }
    parts.year = year;
    parts.month = monthIndex + 1;
    parts.day = static_cast<int32_t>(days + 1);
    return parts;
}
} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

DateTime DateTime::FromUnixSeconds(uint64_t seconds)
{
    return DateTime(static_cast<int64_t>(seconds * kTicksPerSecond + kUnixEpochTicks));
}

void DateTime::FromUnixSeconds(uint64_t seconds, DateTime& out)
{
    out = FromUnixSeconds(seconds);
}

DateTime DateTime::FromUnixMicroseconds(uint64_t microseconds)
{
    return DateTime(static_cast<int64_t>(microseconds * 10 + kUnixEpochTicks));
}

DateTime DateTime::Now()
{
    timeval now = {};
    gettimeofday(&now, nullptr);
    return DateTime(static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + static_cast<int64_t>(now.tv_usec) * 10 +
                    kUnixEpochTicks);
}

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                             int32_t fractionTicks)
{
    const int64_t yearsBefore = static_cast<int64_t>(year) - 1;
    // Months outside 1..12 have no table entry; they count as January so that
    // unchecked parts still add up without reading outside the table.
    const int32_t monthIndex = (month >= 1 && month <= 12) ? month - 1 : 0;
    const int64_t days = yearsBefore * 365 + yearsBefore / 4 - yearsBefore / 100 + yearsBefore / 400 +
                         kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][monthIndex] + day - 1;
    const int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    return DateTime(seconds * kTicksPerSecond + fractionTicks);
}

void DateTime::ToParts(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, int32_t& second,
                       int32_t& fractionTicks) const
{
    const CalendarParts parts = SplitTicks(ticks);
    year = parts.year;
    month = parts.month;
    day = parts.day;
    hour = parts.hour;
    minute = parts.minute;
    second = parts.second;
    fractionTicks = static_cast<int32_t>(ticks % kTicksPerSecond);
}

DateTime DateTime::ParseISO8601(const char* text)
{
    unsigned year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    char fraction[8] = {};
    if (text != nullptr)
        std::sscanf(text, "%4u-%2u-%2uT%2u:%2u:%2u.%7[0-9]", &year, &month, &day, &hour, &minute, &second, fraction);
    const size_t digits = std::strlen(fraction);
    for (size_t i = digits; i < 7; ++i)
        fraction[i] = '0';
    fraction[7] = '\0';
    int32_t fractionTicks = 0;
    for (int i = 0; i < 7; ++i)
        fractionTicks = fractionTicks * 10 + (fraction[i] - '0');
    return FromParts(static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day),
                     static_cast<int32_t>(hour), static_cast<int32_t>(minute), static_cast<int32_t>(second),
                     fractionTicks);
}

void DateTime::FormatISO8601(EngineString& out, int fractionDigits) const
{
    const CalendarParts parts = SplitTicks((ticks / kTicksPerSecond) * kTicksPerSecond);
    char text[64];
    int length = std::snprintf(text, sizeof(text), "%04i-%02i-%02iT%02i:%02i:%02i", parts.year, parts.month, parts.day,
                               parts.hour, parts.minute, parts.second);
    if (length < 0 || length > 40)
        length = 40;
    text[length] = '\0';
    const unsigned long fraction = static_cast<unsigned long>(ticks % kTicksPerSecond);
    if (fractionDigits > 0 || (fractionDigits < 0 && fraction != 0))
    {
        char withFraction[64];
        int full = std::snprintf(withFraction, sizeof(withFraction), "%s.%07lu", text, fraction);
        if (full < 0)
            full = 0;
        int keep = full;
        if (fractionDigits > 0)
        {
            const int wanted = 20 + (fractionDigits > 7 ? 7 : fractionDigits);
            if (wanted < keep)
                keep = wanted;
        }
        else
        {
            while (keep > 0 && withFraction[keep - 1] == '0')
                --keep;
        }
        withFraction[keep] = '\0';
        std::memcpy(text, withFraction, static_cast<size_t>(keep) + 1);
    }
    out = text;
    out += "Z";
}
