#pragma once
// The file system's time stamp: 100-nanosecond ticks since 0001-01-01 00:00
// in the proleptic Gregorian calendar, without a time zone. Zero means "no time".
#include <cstdint>

class EngineString;

bool IsLeapYear(int year);

struct DateTime
{
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    int64_t ticks = 0;

    DateTime() = default;
    explicit constexpr DateTime(int64_t value) : ticks(value) {}

    static DateTime FromUnixSeconds(uint64_t seconds);
    static void FromUnixSeconds(uint64_t seconds, DateTime& out);
    static DateTime FromUnixMicroseconds(uint64_t microseconds);
    static DateTime Now();
    // Parts are not validated: out-of-range values simply add up.
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                              int32_t fractionTicks);
    // Reads as much of "YYYY-MM-DDThh:mm:ss.fffffff" as the text holds; the rest keeps its defaults.
    static DateTime ParseISO8601(const char* text);

    void ToParts(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, int32_t& second,
                 int32_t& fractionTicks) const;
    DateTime TruncateToSeconds() const { return DateTime((ticks / kTicksPerSecond) * kTicksPerSecond); }
    int64_t SecondsUntil(const DateTime& other) const { return (other.ticks - ticks) / kTicksPerSecond; }
    // fractionDigits -1 prints the fraction without trailing zeros, 0 none, 1 to 7 that many digits.
    void FormatISO8601(EngineString& out, int fractionDigits) const;

    bool operator<(const DateTime& other) const { return ticks < other.ticks; }
    bool operator==(const DateTime& other) const { return ticks == other.ticks; }
    bool operator!=(const DateTime& other) const { return ticks != other.ticks; }
};
