#include "Runtime/Files/DateTime.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"

namespace
{
std::string Format(const DateTime& value, int digits)
{
    EngineString text;
    value.FormatISO8601(text, digits);
    return std::string(text.c_str(), text.size());
}

TEST(DateTime, UnixConversionsCountFromTheEpochTick)
{
    EXPECT_EQ(DateTime::FromUnixSeconds(0).ticks, 621355968000000000);
    DateTime out;
    DateTime::FromUnixSeconds(2, out);
    EXPECT_EQ(out.ticks, 621355968000000000 + 20000000);
    EXPECT_EQ(DateTime::FromUnixMicroseconds(3).ticks, 621355968000000030);
    EXPECT_EQ(DateTime().ticks, 0);
    const DateTime now = DateTime::Now();
    EXPECT_GT(now.ticks, DateTime::FromParts(2020, 1, 1, 0, 0, 0, 0).ticks);
}

struct FormatCase
{
    int64_t ticks;
    int digits;
    const char* expected;
};

TEST(DateTime, FormatISO8601ByFractionDigits)
{
    const int64_t epoch = DateTime::kUnixEpochTicks;
    const FormatCase cases[] = {
        {epoch, -1, "1970-01-01T00:00:00Z"},
        {epoch, 0, "1970-01-01T00:00:00Z"},
        {epoch, 3, "1970-01-01T00:00:00.000Z"},
        {epoch + 1500000, -1, "1970-01-01T00:00:00.15Z"},
        {epoch + 1500000, 3, "1970-01-01T00:00:00.150Z"},
        {epoch + 1500000, 0, "1970-01-01T00:00:00Z"},
        {epoch + 1500000, 7, "1970-01-01T00:00:00.1500000Z"},
        {epoch + 1500000, 9, "1970-01-01T00:00:00.1500000Z"},
        {epoch + 1, -1, "1970-01-01T00:00:00.0000001Z"},
        {DateTime::FromParts(2000, 2, 29, 23, 59, 59, 0).ticks, -1, "2000-02-29T23:59:59Z"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(DateTime(c.ticks), c.digits), c.expected) << c.ticks << " digits " << c.digits;
}

struct PartsCase
{
    int32_t year, month, day, hour, minute, second, fraction;
};

TEST(DateTime, PartsRoundTripAcrossYearAndMonthEdges)
{
    const PartsCase cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {2, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 0},
        {2000, 2, 29, 12, 34, 56, 5000000},
        {2000, 12, 31, 23, 59, 59, 9999999},
        {1900, 3, 1, 0, 0, 0, 0},
        {2100, 2, 28, 1, 2, 3, 4},
        {2024, 12, 31, 0, 0, 0, 0},
        {400, 12, 31, 0, 0, 0, 0},
    };
    for (const PartsCase& c : cases)
    {
        const DateTime value = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.fraction);
        PartsCase back = {};
        value.ToParts(back.year, back.month, back.day, back.hour, back.minute, back.second, back.fraction);
        EXPECT_EQ(back.year, c.year) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(back.month, c.month) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(back.day, c.day) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(back.hour, c.hour);
        EXPECT_EQ(back.minute, c.minute);
        EXPECT_EQ(back.second, c.second);
        EXPECT_EQ(back.fraction, c.fraction);
    }
}

TEST(DateTime, FirstTickOfYearTwoSplitsIntoYearTwo)
{
    // Day 365 of year 1, where the year estimate falls one short.
    const DateTime value(365LL * 24 * 3600 * DateTime::kTicksPerSecond);
    int32_t year, month, day, hour, minute, second, fraction;
    value.ToParts(year, month, day, hour, minute, second, fraction);
    EXPECT_EQ(year, 2);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(value, DateTime::FromParts(2, 1, 1, 0, 0, 0, 0));
}

struct ParseCase
{
    const char* text;
    DateTime expected;
};

TEST(DateTime, ParseISO8601ReadsWhatTheTextHolds)
{
    const ParseCase cases[] = {
        {"2000-02-29T12:34:56.5Z", DateTime::FromParts(2000, 2, 29, 12, 34, 56, 5000000)},
        {"2000-02-29T12:34:56Z", DateTime::FromParts(2000, 2, 29, 12, 34, 56, 0)},
        {"2000-02-29T12:34:56.1234567", DateTime::FromParts(2000, 2, 29, 12, 34, 56, 1234567)},
        {"2000-02-29T12:34:56.123456789", DateTime::FromParts(2000, 2, 29, 12, 34, 56, 1234567)},
        {"2000-02-29", DateTime::FromParts(2000, 2, 29, 0, 0, 0, 0)},
        {"1999", DateTime::FromParts(1999, 1, 1, 0, 0, 0, 0)},
        {"", DateTime::FromParts(1, 1, 1, 0, 0, 0, 0)},
        {"garbage", DateTime::FromParts(1, 1, 1, 0, 0, 0, 0)},
        {"2001-13-40T99:99:99", DateTime::FromParts(2001, 13, 40, 99, 99, 99, 0)},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(DateTime::ParseISO8601(c.text).ticks, c.expected.ticks) << c.text;
    EXPECT_EQ(DateTime::ParseISO8601(nullptr), DateTime::FromParts(1, 1, 1, 0, 0, 0, 0));
}

TEST(DateTime, SecondsAndOrdering)
{
    const DateTime a(5 * DateTime::kTicksPerSecond + 7);
    const DateTime b(8 * DateTime::kTicksPerSecond + 1);
    EXPECT_EQ(a.TruncateToSeconds().ticks, 5 * DateTime::kTicksPerSecond);
    EXPECT_EQ(a.SecondsUntil(b), 2);
    EXPECT_EQ(b.SecondsUntil(a), -2);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);
}

TEST(DateTime, LeapYears)
{
    const struct
    {
        int year;
        bool leap;
    } cases[] = {{1900, false}, {2000, true}, {2004, true}, {2023, false}, {2100, false}, {2400, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}
} // namespace
