#pragma once
// SHA-1 and MD5 digests: names that older layouts keyed by a digest,
// identifiers made from machine data.
#include <cstddef>
#include <cstdint>

class EngineString;

// The 40 lowercase hexadecimal characters of the SHA-1 digest of the bytes.
EngineString ComputeSHA1Hex(const void* data, size_t length);
// The 16 bytes of the MD5 digest of the bytes; false, digest cleared, when
// the library cannot compute it.
bool ComputeMD5(const void* data, size_t length, uint8_t digest[16]);
