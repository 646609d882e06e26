#pragma once
// SHA-1 digests as text, for names that older layouts keyed by a digest.
#include <cstddef>

class EngineString;

// The 40 lowercase hexadecimal characters of the SHA-1 digest of the bytes.
EngineString Sha1HexDigest(const void* bytes, size_t length);
