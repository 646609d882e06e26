#include "Platform/Linux/Sha1.h"

#include <openssl/evp.h>

#include "Runtime/Core/EngineString.h"

EngineString Sha1HexDigest(const void* bytes, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    static const unsigned char kNothing = 0;
    // The one-shot digest runs on its own context; null bytes of length 0
    // are the empty message.
    if (EVP_Digest(bytes != nullptr ? bytes : &kNothing, bytes != nullptr ? length : 0, digest, &digestLength,
                   EVP_sha1(), nullptr) != 1 ||
        digestLength != 20)
        return EngineString(kMemString);
    char text[41];
    for (unsigned int i = 0; i < 20; ++i)
    {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return EngineString(text, 40, kMemString);
}
