#pragma once
// printf-style formatting into engine strings and caller buffers, byte-size
// text, and the numbered-placeholder formatter ("{0}" .. "{9}").
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"

// Formats through a 10240-byte stack buffer; longer output is cut after
// character 10239.
constexpr size_t kFormatBufferSize = 10240;

EngineString PrintfToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The caller's argument list is copied, not consumed.
EngineString VPrintfToString(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
EngineString PrintfToTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Unknown" below 0, else B, KB, MB or GB from half of each unit on.
EngineString FormatBytes(int64_t size);

constexpr int kMaxIndexedArgs = 10;

struct IndexedArgList
{
    const char* texts[kMaxIndexedArgs];
    uint64_t lengths[kMaxIndexedArgs];
    int32_t count;
    uint64_t requiredSize; // substituted length plus its NUL, set by every substitution
};

// Pattern then C-string arguments ended by a null pointer; at most 10 are read.
EngineString FormatWithIndexedArgs(const char* pattern, ...) __attribute__((sentinel));
// Writes the substituted text and its NUL when output is non-null.
void SubstituteIndexedArgs(const char* pattern, IndexedArgList& arguments, char* output);

// Bounded formatting into a caller's buffer; answers the full text's length
// even when it was cut. The argument list is copied, not consumed.
int VFormatToBuffer(char* buffer, int32_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
int FormatToBuffer(char* buffer, int32_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Length of the formatted text, -1 when the C library reports an error.
int FormattedLength(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
