#pragma once
// Base64 (RFC 4648, section 4) with "=" padding. The decoder skips every byte
// outside the alphabet and never writes past the capacity it is given.
#include <cstddef>
#include <cstdint>

class EngineString;

// Replaces the output's text. A positive line length puts the separator
// between lines of (line length / 4) groups; 0 or below means one line.
void Base64Encode(const void* bytes, size_t count, EngineString& output, int32_t lineLength,
                  const EngineString& separator);
uint64_t Base64Decode(const char* text, size_t length, void* output, size_t capacity);
uint64_t Base64DecodeString(const EngineString& text, void* output, size_t capacity);

// Exactly the characters the encoder writes for these arguments.
size_t Base64EncodedLength(size_t count, int32_t lineLength, size_t separatorLength);
// The encoder's core over a caller-sized buffer (Base64EncodedLength bytes);
// returns the characters written.
size_t Base64EncodeToBuffer(const void* bytes, size_t count, char* buffer, int32_t lineLength, const char* separator,
                            size_t separatorLength);
