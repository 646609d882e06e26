#include "Runtime/Core/GUID.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/HexDigit.h"
#include "Runtime/Core/StringFormatting.h"

namespace
{
constexpr char kHexDigits[] = "0123456789abcdef";
// Consecutive empty reads tolerated before the device is given up.
constexpr int kMaxFailedReads = 16;

int OpenRandomDevice()
{
    int device = open("/dev/urandom", O_RDONLY);
    if (device < 0)
        device = open("/dev/random", O_RDONLY | O_NONBLOCK);
    return device;
}
} // namespace

void GUID::Generate()
{
    timeval now;
    gettimeofday(&now, nullptr);
    const int device = OpenRandomDevice();

    // The C library generator covers a missing or silent device; it is
    // reseeded on every call, so concurrent callers only share its state.
    srand(static_cast<unsigned>((static_cast<uint32_t>(getpid()) << 16) ^ static_cast<uint32_t>(getuid()) ^
                                static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_usec)));
    gettimeofday(&now, nullptr);
    for (long i = (now.tv_sec ^ now.tv_usec) & 31; i > 0; --i)
        rand();

    uint8_t bytes[16] = {};
    if (device >= 0)
    {
        size_t filled = 0;
        int failures = 0;
        while (filled < sizeof(bytes))
        {
            const ssize_t got = read(device, bytes + filled, sizeof(bytes) - filled);
            if (got > 0)
            {
                filled += static_cast<size_t>(got);
                failures = 0;
            }
            else if (failures++ > kMaxFailedReads)
                break;
        }
        close(device);
    }

    for (uint8_t& byte : bytes)
        byte ^= static_cast<uint8_t>(rand() >> 7);

    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::memcpy(data, bytes, sizeof(bytes));
}

GUID NewGUID()
{
    GUID guid;
    guid.Generate();
    return guid;
}

void GUIDToHexDigits(const GUID& guid, char* out32)
{
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            out32[8 * word + nibble] = kHexDigits[(guid.data[word] >> (4 * nibble)) & 15];
}

EngineString GUIDToString(const GUID& guid)
{
    char digits[32];
    GUIDToHexDigits(guid, digits);
    return EngineString(digits, sizeof(digits), kMemString);
}

EngineString GUIDToDashedString(const GUID& guid)
{
    char digits[32];
    GUIDToHexDigits(guid, digits);
    char a[9], b[5], c[5], d[5], e[13];
    std::memcpy(a, digits, 8);
    a[8] = '\0';
    std::memcpy(b, digits + 8, 4);
    b[4] = '\0';
    std::memcpy(c, digits + 12, 4);
    c[4] = '\0';
    std::memcpy(d, digits + 16, 4);
    d[4] = '\0';
    std::memcpy(e, digits + 20, 12);
    e[12] = '\0';
    return PrintfToString("%s-%s-%s-%s-%s", a, b, c, d, e);
}

GUID StringToGUID(const char* text, size_t length)
{
    if (length != 32 || text == nullptr)
        return GUID();
    GUID guid;
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = 0;
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            const int digit = HexDigitValue(text[8 * word + nibble]);
            if (digit < 0)
                return GUID();
            value |= static_cast<uint32_t>(digit) << (4 * nibble);
        }
        guid.data[word] = value;
    }
    return guid;
}

GUID StringToGUID(const EngineString& text)
{
    return StringToGUID(text.c_str(), text.size());
}

bool GUID::operator<(const GUID& other) const
{
    char mine[32];
    char theirs[32];
    GUIDToHexDigits(*this, mine);
    GUIDToHexDigits(other, theirs);
    return std::memcmp(mine, theirs, sizeof(mine)) < 0;
}
