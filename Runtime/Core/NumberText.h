#pragma once
// Conversions between numbers and text, and lowercase hexadecimal digests.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

// Decimal, as the C library reads it: leading white space and a sign, up to the
// first character that does not fit; 0 when nothing fits.
int64_t StringToInt(const char* text);
int64_t StringToInt64(const char* text);
uint64_t StringToUInt(const char* text);
uint64_t StringToUInt64(const char* text);
// Sign, digits and an optional fraction; no exponent. consumed (optional)
// receives the characters read, a sign and a "." included.
float StringToFloat(const char* text, int32_t* consumed = nullptr);

// Each formats into a 255-byte buffer: at most 254 characters.
constexpr int kNumberTextBufferSize = 255;

EngineString IntToString(int32_t value);
EngineString UIntToString(uint32_t value);
EngineString Int64ToString(int64_t value);
EngineString UInt64ToString(uint64_t value);
EngineString DoubleToString(double value);
// "NaN", "Infinity" and "-Infinity" beyond the finite floats, else the format
// applied to the value widened to a double.
EngineString FloatToString(float value, const char* format);

EngineString BytesToHex20(const uint8_t bytes[20]);
EngineString BytesToHex16(const uint8_t bytes[16]);
