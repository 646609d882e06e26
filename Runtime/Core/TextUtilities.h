#pragma once
// Building and taking apart texts: concatenation, trimming, line-break
// escapes, splitting, replacing, URL-scheme test and UTF-16 narrowing.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineStringVector.h"

class EngineString;

EngineString ConcatCStrings(const char* first, const char* second);
EngineString ConcatCStringAndString(const char* first, const EngineString& second);
EngineString ConcatStringAndCString(const EngineString& first, const char* second);

// Without the leading and trailing characters found in the set (up to its NUL).
EngineString TrimCharacters(const EngineString& source, const EngineString& set);
EngineString RemoveWhitespace(const EngineString& source);

// Line feed, carriage return and backslash become two-character escapes, and back.
void EscapeNewlines(EngineString& text);
void UnescapeNewlines(EngineString& text);

// Appends the non-empty parts; a limit of n gives at most n parts, the last
// holding the unsplit rest; 0 means no limit.
void SplitString(const EngineString& source, char separator, EngineStringVector& parts, int32_t limit = 0);
void SplitStringAtAny(const EngineString& source, const char* separators, EngineStringVector& parts, int32_t limit = 0);
// White-space separated arguments; double quotes group and are removed.
void SplitCommandLineString(const EngineString& commandLine, EngineStringVector& arguments);

// Every occurrence at or after the offset, left to right, never re-searching a replacement.
void ReplaceAll(EngineString& target, const EngineString& find, const EngineString& replacement, uint64_t start = 0);
// The same with a TempAlloc working copy.
void ReplaceAllTemp(EngineString& target, const EngineString& find, const EngineString& replacement,
                    uint64_t start = 0);

// Letters, then "://".
bool HasUrlScheme(const EngineString& text);

bool IsAsciiUtf16(const uint16_t* units, int32_t count);
// False at the first unit of 128 or more; the units before it are written.
bool Utf16ToAsciiIfPossible(char* output, const uint16_t* units, int32_t count);
void NarrowUtf16ToBytes(char* output, const uint16_t* units, int32_t count);

// The pattern's four bytes in memory order, repeated; the last copy cut short.
void FillWithPattern32(void* output, uint32_t pattern, size_t byteCount);
