#include "Runtime/Core/NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
EngineString FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));

EngineString FormatNumber(const char* format, ...)
{
    char buffer[kNumberTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    if (written < 0)
        buffer[0] = '\0';
    return EngineString(buffer, std::strlen(buffer), kMemString);
}

EngineString BytesToHex(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    char buffer[41];
    for (size_t i = 0; i < count; ++i)
    {
        buffer[2 * i] = kDigits[bytes[i] >> 4];
        buffer[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return EngineString(buffer, 2 * count, kMemString);
}
} // namespace

int64_t StringToInt(const char* text)
{
    return std::strtoll(text, nullptr, 10);
}

int64_t StringToInt64(const char* text)
{
    return std::strtoll(text, nullptr, 10);
}

uint64_t StringToUInt(const char* text)
{
    return std::strtoull(text, nullptr, 10);
}

uint64_t StringToUInt64(const char* text)
{
    return std::strtoull(text, nullptr, 10);
}

float StringToFloat(const char* text, int32_t* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-')
    {
        negative = text[0] == '-';
        ++i;
    }
    double value = 0.0;
    while (text[i] >= '0' && text[i] <= '9')
    {
        value = value * 10.0 + (text[i] - '0');
        ++i;
    }
    if (text[i] == '.')
    {
        ++i;
        double factor = 0.1;
        while (text[i] >= '0' && text[i] <= '9')
        {
            value += (text[i] - '0') * factor;
            factor *= 0.1;
            ++i;
        }
    }
    if (consumed != nullptr)
        *consumed = static_cast<int32_t>(i);
    return static_cast<float>(negative ? -value : value);
}

EngineString IntToString(int32_t value)
{
    return FormatNumber("%i", value);
}

EngineString UIntToString(uint32_t value)
{
    return FormatNumber("%u", value);
}

EngineString Int64ToString(int64_t value)
{
    return FormatNumber("%lli", static_cast<long long>(value));
}

EngineString UInt64ToString(uint64_t value)
{
    return FormatNumber("%llu", static_cast<unsigned long long>(value));
}

EngineString DoubleToString(double value)
{
    return FormatNumber("%f", value);
}

EngineString FloatToString(float value, const char* format)
{
    if (std::isnan(value))
        return EngineString("NaN");
    if (value < -FLT_MAX)
        return EngineString("-Infinity");
    if (value > FLT_MAX)
        return EngineString("Infinity");
    char buffer[kNumberTextBufferSize];
    const int written = std::snprintf(buffer, sizeof(buffer), format, static_cast<double>(value));
    if (written < 0)
        buffer[0] = '\0';
    return EngineString(buffer, std::strlen(buffer), kMemString);
}

EngineString BytesToHex20(const uint8_t bytes[20])
{
    return BytesToHex(bytes, 20);
}

EngineString BytesToHex16(const uint8_t bytes[16])
{
    return BytesToHex(bytes, 16);
}
