#pragma once
// SHA-1 and MD5 digests as text: names that older layouts keyed by a digest,
// identifiers made from machine data.
#include <cstddef>

class EngineString;

// The 40 lowercase hexadecimal characters of the SHA-1 digest of the bytes.
EngineString Sha1HexDigest(const void* bytes, size_t length);
// The 32 lowercase hexadecimal characters of the MD5 digest of the bytes.
EngineString Md5HexDigest(const void* bytes, size_t length);
