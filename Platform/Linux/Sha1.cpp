#include "Platform/Linux/Sha1.h"

#include <openssl/evp.h>

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/NumberText.h"

namespace
{
// The one-shot digest runs on its own context (the older per-algorithm calls
// are deprecated in OpenSSL 3); null data of length 0 is the empty message.
bool Digest(const EVP_MD* method, unsigned int expectedLength, const void* data, size_t length, uint8_t* out)
{
    static const unsigned char kNothing = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data != nullptr ? data : &kNothing, data != nullptr ? length : 0, digest, &digestLength, method,
                   nullptr) != 1 ||
        digestLength != expectedLength)
        return false;
    std::memcpy(out, digest, expectedLength);
    return true;
}
} // namespace

EngineString ComputeSHA1Hex(const void* data, size_t length)
{
    uint8_t digest[20];
    if (!Digest(EVP_sha1(), 20, data, length, digest))
        return EngineString(kMemString);
    return BytesToHex20(digest);
}

bool ComputeMD5(const void* data, size_t length, uint8_t digest[16])
{
    if (Digest(EVP_md5(), 16, data, length, digest))
        return true;
    std::memset(digest, 0, 16);
    return false;
}
