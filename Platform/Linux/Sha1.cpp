#include "Platform/Linux/Sha1.h"

#include <openssl/evp.h>

#include "Runtime/Core/EngineString.h"

namespace
{
EngineString HexDigest(const EVP_MD* method, unsigned int expectedLength, const void* bytes, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    static const unsigned char kNothing = 0;
    // The one-shot digest runs on its own context; null bytes of length 0
    // are the empty message.
    if (EVP_Digest(bytes != nullptr ? bytes : &kNothing, bytes != nullptr ? length : 0, digest, &digestLength, method,
                   nullptr) != 1 ||
        digestLength != expectedLength)
        return EngineString(kMemString);
    char text[2 * EVP_MAX_MD_SIZE];
    for (unsigned int i = 0; i < digestLength; ++i)
    {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return EngineString(text, 2 * digestLength, kMemString);
}
} // namespace

EngineString Sha1HexDigest(const void* bytes, size_t length)
{
    return HexDigest(EVP_sha1(), 20, bytes, length);
}

EngineString Md5HexDigest(const void* bytes, size_t length)
{
    return HexDigest(EVP_md5(), 16, bytes, length);
}
