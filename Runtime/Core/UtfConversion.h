#pragma once
// Conversions between UTF-8, UTF-16 units and UTF-32 code points. The core
// converters move a source and a target cursor and stop after the last whole
// character; the wrappers size their output for the worst case and never
// reallocate while converting.
#include <cstddef>
#include <cstdint>

class EngineString;
template<typename T> class dynamic_array;

enum UtfResult
{
    kUtfConversionOk = 0,
    kUtfSourceExhausted = 1,
    kUtfTargetExhausted = 2,
    kUtfSourceIllegal = 3,
};

enum UtfMode
{
    kUtfStrict = 0,
    kUtfLenient = 1,
};

// The target end is not consulted: callers provide one unit per source byte.
UtfResult DecodeUtf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target, uint16_t* targetEnd,
                            UtfMode mode);
// Neither the mode nor the target end is consulted: one value per source byte suffices.
UtfResult DecodeUtf8ToUtf32(const uint8_t** source, const uint8_t* sourceEnd, uint32_t** target, uint32_t* targetEnd,
                            UtfMode mode);
UtfResult EncodeUtf16ToUtf8(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target, uint8_t* targetEnd,
                            UtfMode mode);
UtfResult EncodeUtf32ToUtf8(const uint32_t** source, const uint32_t* sourceEnd, uint8_t** target, uint8_t* targetEnd);

// Looser than the decoders: accepts encoded surrogates and 4-byte values up to U+1FFFFF.
bool IsWellFormedUtf8(const char* bytes, size_t count);

// Buffer wrappers (lenient). The UTF-8 readers fail only on illegal input,
// with an output count of 0; input cut inside its last character converts the
// characters before it. Buffers hold one unit per byte, or 4 bytes per unit.
bool Utf8ToUtf16Buffer(const char* text, size_t byteCount, uint16_t* buffer, size_t* outUnitCount);
bool Utf8ToUtf32Buffer(const char* text, size_t byteCount, uint32_t* buffer, size_t* outCount);
bool Utf16ToUtf8Buffer(const uint16_t* units, size_t unitCount, char* buffer, size_t* outByteCount);
bool Utf32ToUtf8Buffer(const uint32_t* values, size_t count, char* buffer, size_t* outByteCount);

// Array and string wrappers: the output is sized once for the worst case,
// filled, then cut to what was written.
bool Utf8ToUtf16Array(const char* text, size_t byteCount, dynamic_array<uint16_t>& units);
bool EngineStringToUtf16Array(const EngineString& text, dynamic_array<uint16_t>& units);
bool EngineStringToUtf32Array(const EngineString& text, dynamic_array<uint32_t>& values);
bool Utf16ToEngineString(const uint16_t* units, size_t unitCount, EngineString& text);
bool Utf16ArrayToEngineString(const dynamic_array<uint16_t>& units, EngineString& text);
bool Utf32ArrayToEngineString(const dynamic_array<uint32_t>& values, EngineString& text);
