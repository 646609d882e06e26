#include "Runtime/Core/UtfConversion.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

namespace
{
// Continuation bytes that follow each lead byte.
constexpr uint8_t MakeTrailingCount(int lead)
{
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

struct TrailingTable
{
    uint8_t counts[256];
    constexpr TrailingTable() : counts()
    {
        for (int i = 0; i < 256; ++i)
            counts[i] = MakeTrailingCount(i);
    }
};

constexpr TrailingTable kTrailing;

// Removes the marker bits that the accumulation leaves, by sequence length - 1.
constexpr uint32_t kOffsetsFromUtf8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

constexpr uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kMaxUtf16 = 0x10FFFF;
constexpr uint32_t kHighSurrogateStart = 0xD800;
constexpr uint32_t kHighSurrogateEnd = 0xDBFF;
constexpr uint32_t kLowSurrogateStart = 0xDC00;
constexpr uint32_t kLowSurrogateEnd = 0xDFFF;

// The well-formed byte sequences of the Unicode standard.
bool IsLegalUtf8Sequence(const uint8_t* lead, int length)
{
    const uint8_t* p = lead + length;
    uint8_t a;
    switch (length)
    {
    default:
        return false;
    case 4:
        a = *--p;
        if (a < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        a = *--p;
        if (a < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        a = *--p;
        // Every lead needs a continuation byte here, 0xED and 0xF4 included:
        // otherwise "\xED[" would swallow the ASCII byte.
        if (a < 0x80 || a > 0xBF)
            return false;
        switch (*lead)
        {
        case 0xE0:
            if (a < 0xA0)
                return false;
            break;
        case 0xED:
            if (a > 0x9F)
                return false;
            break;
        case 0xF0:
            if (a < 0x90)
                return false;
            break;
        case 0xF4:
            if (a > 0x8F)
                return false;
            break;
        default:
            if (a < 0x80)
                return false;
        }
        [[fallthrough]];
    case 1:
        if (*lead >= 0x80 && *lead < 0xC2)
            return false;
    }
    return *lead <= 0xF4;
}

// One character at *cursor: UtfConversionOk with the value, or why it stopped.
inline UtfResult ReadUtf8Character(const uint8_t* cursor, const uint8_t* end, uint32_t* value, int* length)
{
    const int extra = kTrailing.counts[*cursor];
    if (extra >= end - cursor)
        return kUtfSourceExhausted;
    if (!IsLegalUtf8Sequence(cursor, extra + 1))
        return kUtfSourceIllegal;
    uint32_t ch = 0;
    for (int i = 0; i <= extra; ++i)
        ch = (ch << 6) + cursor[i];
    *value = ch - kOffsetsFromUtf8[extra];
    *length = extra + 1;
    return kUtfConversionOk;
}

inline int Utf8LengthOf(uint32_t ch)
{
    return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

inline void WriteUtf8(uint8_t* target, uint32_t ch, int length)
{
    for (int i = length - 1; i > 0; --i)
    {
        target[i] = static_cast<uint8_t>((ch & 0x3F) | 0x80);
        ch >>= 6;
    }
    target[0] = static_cast<uint8_t>(ch | kFirstByteMark[length]);
}
} // namespace

UtfResult DecodeUtf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target, uint16_t* targetEnd,
                            UtfMode mode)
{
    (void)targetEnd;
    const uint8_t* in = *source;
    uint16_t* out = *target;
    UtfResult result = kUtfConversionOk;
    while (in < sourceEnd)
    {
        // Plain ASCII is most text; it needs neither tables nor checks.
        if (*in < 0x80)
        {
            *out++ = *in++;
            continue;
        }
        uint32_t ch;
        int length;
        result = ReadUtf8Character(in, sourceEnd, &ch, &length);
        if (result != kUtfConversionOk)
            break;
        if (ch <= kMaxBmp)
        {
            if (ch >= kHighSurrogateStart && ch <= kLowSurrogateEnd)
            {
                if (mode == kUtfStrict)
                {
                    result = kUtfSourceIllegal;
                    break;
                }
                *out++ = static_cast<uint16_t>(kReplacementCharacter);
            }
            else
                *out++ = static_cast<uint16_t>(ch);
        }
        else if (ch <= kMaxUtf16)
            *out++ = static_cast<uint16_t>(kReplacementCharacter); // no surrogate pairs are produced
        else
        {
            if (mode == kUtfStrict)
            {
                result = kUtfSourceIllegal;
                break;
            }
            *out++ = static_cast<uint16_t>(kReplacementCharacter);
        }
        in += length;
    }
    *source = in;
    *target = out;
    return result;
}

UtfResult DecodeUtf8ToUtf32(const uint8_t** source, const uint8_t* sourceEnd, uint32_t** target, uint32_t* targetEnd,
                            UtfMode mode)
{
    (void)targetEnd;
    (void)mode;
    const uint8_t* in = *source;
    uint32_t* out = *target;
    UtfResult result = kUtfConversionOk;
    while (in < sourceEnd)
    {
        if (*in < 0x80)
        {
            *out++ = *in++;
            continue;
        }
        uint32_t ch;
        int length;
        result = ReadUtf8Character(in, sourceEnd, &ch, &length);
        if (result != kUtfConversionOk)
            break;
        *out++ = ch;
        in += length;
    }
    *source = in;
    *target = out;
    return result;
}

UtfResult EncodeUtf16ToUtf8(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target, uint8_t* targetEnd,
                            UtfMode mode)
{
    const uint16_t* in = *source;
    uint8_t* out = *target;
    UtfResult result = kUtfConversionOk;
    while (in < sourceEnd)
    {
        const uint16_t* start = in;
        uint32_t ch = *in++;
        if (ch >= kHighSurrogateStart && ch <= kHighSurrogateEnd)
        {
            // A high surrogate that is the last unit is encoded by itself in both modes.
            if (in < sourceEnd)
            {
                const uint32_t next = *in;
                if (next >= kLowSurrogateStart && next <= kLowSurrogateEnd)
                {
                    ch = ((ch - kHighSurrogateStart) << 10) + (next - kLowSurrogateStart) + 0x10000;
                    ++in;
                }
                else if (mode == kUtfStrict)
                {
                    in = start;
                    result = kUtfSourceIllegal;
                    break;
                }
            }
        }
        else if (mode == kUtfStrict && ch >= kLowSurrogateStart && ch <= kLowSurrogateEnd)
        {
            in = start;
            result = kUtfSourceIllegal;
            break;
        }
        const int length = Utf8LengthOf(ch);
        if (targetEnd - out < length)
        {
            in = start;
            result = kUtfTargetExhausted;
            break;
        }
        WriteUtf8(out, ch, length);
        out += length;
    }
    *source = in;
    *target = out;
    return result;
}

UtfResult EncodeUtf32ToUtf8(const uint32_t** source, const uint32_t* sourceEnd, uint8_t** target, uint8_t* targetEnd)
{
    const uint32_t* in = *source;
    uint8_t* out = *target;
    UtfResult result = kUtfConversionOk;
    while (in < sourceEnd)
    {
        uint32_t ch = *in;
        int length;
        if (ch <= 0x1FFFFF)
            length = Utf8LengthOf(ch);
        else
        {
            ch = kReplacementCharacter;
            length = 3;
        }
        if (targetEnd - out < length)
        {
            result = kUtfTargetExhausted;
            break;
        }
        WriteUtf8(out, ch, length);
        out += length;
        ++in;
    }
    *source = in;
    *target = out;
    return result;
}

bool IsWellFormedUtf8(const char* bytes, size_t count)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + count;
    while (p < end)
    {
        const uint8_t lead = *p;
        if (lead < 0x80)
        {
            ++p;
            continue;
        }
        int length;
        uint32_t value;
        uint32_t minimum;
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            value = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            value = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            value = lead & 0x07;
            minimum = 0x10000;
        }
        else
            return false;
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        if (value < minimum)
            return false;
        p += length;
    }
    return true;
}

bool Utf8ToUtf16Buffer(const char* text, size_t byteCount, uint16_t* buffer, size_t* outUnitCount)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text);
    uint16_t* out = buffer;
    if (DecodeUtf8ToUtf16(&in, in + byteCount, &out, buffer + byteCount, kUtfLenient) == kUtfSourceIllegal)
    {
        *outUnitCount = 0;
        return false;
    }
    *outUnitCount = static_cast<size_t>(out - buffer);
    return true;
}

bool Utf8ToUtf32Buffer(const char* text, size_t byteCount, uint32_t* buffer, size_t* outCount)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text);
    uint32_t* out = buffer;
    if (DecodeUtf8ToUtf32(&in, in + byteCount, &out, buffer + byteCount, kUtfLenient) == kUtfSourceIllegal)
    {
        *outCount = 0;
        return false;
    }
    *outCount = static_cast<size_t>(out - buffer);
    return true;
}

bool Utf16ToUtf8Buffer(const uint16_t* units, size_t unitCount, char* buffer, size_t* outByteCount)
{
    const uint16_t* in = units;
    uint8_t* begin = reinterpret_cast<uint8_t*>(buffer);
    uint8_t* out = begin;
    EncodeUtf16ToUtf8(&in, units + unitCount, &out, begin + 4 * unitCount, kUtfLenient);
    *outByteCount = static_cast<size_t>(out - begin);
    return true;
}

bool Utf32ToUtf8Buffer(const uint32_t* values, size_t count, char* buffer, size_t* outByteCount)
{
    const uint32_t* in = values;
    uint8_t* begin = reinterpret_cast<uint8_t*>(buffer);
    uint8_t* out = begin;
    EncodeUtf32ToUtf8(&in, values + count, &out, begin + 4 * count);
    *outByteCount = static_cast<size_t>(out - begin);
    return true;
}

bool Utf8ToUtf16Array(const char* text, size_t byteCount, dynamic_array<uint16_t>& units)
{
    if (!units.resize_uninitialized(byteCount))
    {
        units.resize_uninitialized(0);
        return false;
    }
    size_t count = 0;
    const bool ok = Utf8ToUtf16Buffer(text, byteCount, units.data(), &count);
    units.resize_uninitialized(count);
    return ok;
}

bool EngineStringToUtf16Array(const EngineString& text, dynamic_array<uint16_t>& units)
{
    return Utf8ToUtf16Array(text.c_str(), text.size(), units);
}

bool EngineStringToUtf32Array(const EngineString& text, dynamic_array<uint32_t>& values)
{
    if (!values.resize_uninitialized(text.size()))
    {
        values.resize_uninitialized(0);
        return false;
    }
    size_t count = 0;
    const bool ok = Utf8ToUtf32Buffer(text.c_str(), text.size(), values.data(), &count);
    values.resize_uninitialized(count);
    return ok;
}

bool Utf16ToEngineString(const uint16_t* units, size_t unitCount, EngineString& text)
{
    if (!text.resize(4 * unitCount))
        return false;
    size_t written = 0;
    if (unitCount != 0)
        Utf16ToUtf8Buffer(units, unitCount, text.GetMutableData(), &written);
    text.resize(written);
    return true;
}

bool Utf16ArrayToEngineString(const dynamic_array<uint16_t>& units, EngineString& text)
{
    return Utf16ToEngineString(units.data(), units.size(), text);
}

bool Utf32ArrayToEngineString(const dynamic_array<uint32_t>& values, EngineString& text)
{
    if (!text.resize(4 * values.size()))
        return false;
    size_t written = 0;
    if (!values.empty())
        Utf32ToUtf8Buffer(values.data(), values.size(), text.GetMutableData(), &written);
    text.resize(written);
    return true;
}
