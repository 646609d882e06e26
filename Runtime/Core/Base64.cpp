#include "Runtime/Core/Base64.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/Core/EngineString.h"

namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kSkip = 0xFF;
constexpr uint8_t kStop = 0xFE;

struct DecodeTable
{
    uint8_t values[256];
    constexpr DecodeTable() : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = kSkip;
        for (int i = 0; i < 64; ++i)
            values[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
        values[static_cast<uint8_t>('=')] = kStop;
    }
};

constexpr DecodeTable kDecode;

// Writes up to 'wanted' bytes of the group, bounded by the room left.
size_t WriteGroup(const uint8_t* group, size_t wanted, uint8_t* out, size_t room)
{
    const uint8_t bytes[3] = {static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)),
                              static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2)),
                              static_cast<uint8_t>((group[2] << 6) | group[3])};
    const size_t count = std::min(wanted, room);
    for (size_t i = 0; i < count; ++i)
        out[i] = bytes[i];
    return count;
}

// Two output characters per 12 input bits: one table read instead of two.
struct PairTable
{
    char pairs[4096][2];
    constexpr PairTable() : pairs()
    {
        for (int i = 0; i < 4096; ++i)
        {
            pairs[i][0] = kBase64Alphabet[i >> 6];
            pairs[i][1] = kBase64Alphabet[i & 63];
        }
    }
};

constexpr PairTable kPairs;

inline char* EncodeGroup(const uint8_t* in, char* out)
{
    // Loaded first: stores through char may alias the input.
    const uint32_t value = (static_cast<uint32_t>(in[0]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[2];
    std::memcpy(out, kPairs.pairs[value >> 12], 2);
    std::memcpy(out + 2, kPairs.pairs[value & 0xFFF], 2);
    return out + 4;
}

// Two groups from one 8-byte read instead of six byte reads: fewer loads,
// and a loop whose speed no longer shifts by a tenth with where the linker
// happens to place it.
inline char* EncodeTwoGroups(const uint8_t* in, char* out)
{
    uint64_t word;
    std::memcpy(&word, in, 8);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    std::memcpy(out, kPairs.pairs[word >> 52], 2);
    std::memcpy(out + 2, kPairs.pairs[(word >> 40) & 0xFFF], 2);
    std::memcpy(out + 4, kPairs.pairs[(word >> 28) & 0xFFF], 2);
    std::memcpy(out + 6, kPairs.pairs[(word >> 16) & 0xFFF], 2);
    return out + 8;
}

// Line lengths 1 to 3 hold no whole group; they give one unbroken line (0).
size_t GroupsPerLine(int32_t lineLength, size_t separatorLength)
{
    return lineLength >= 4 && separatorLength > 0 ? static_cast<size_t>(lineLength / 4) : 0;
}
} // namespace

size_t Base64EncodedLength(size_t count, int32_t lineLength, size_t separatorLength)
{
    const size_t groups = (count + 2) / 3;
    const size_t groupsPerLine = GroupsPerLine(lineLength, separatorLength);
    if (groups == 0 || groupsPerLine == 0)
        return 4 * groups;
    const size_t lines = (groups - 1) / groupsPerLine + 1;
    return 4 * groups + (lines - 1) * separatorLength;
}

size_t Base64EncodeToBuffer(const void* bytes, size_t count, char* buffer, int32_t lineLength, const char* separator,
                            size_t separatorLength)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    char* out = buffer;
    const size_t groupsPerLine = GroupsPerLine(lineLength, separatorLength);
    const bool separated = groupsPerLine > 0;
    size_t groupsOnLine = 0;

    const size_t wholeGroups = count / 3;
    if (!separated)
    {
        // The paired step reads 8 bytes for its 6, so it stops while a
        // single step still has to finish the input.
        size_t g = 0;
        for (; g + 3 <= wholeGroups; g += 2, in += 6)
            out = EncodeTwoGroups(in, out);
        for (; g < wholeGroups; ++g, in += 3)
            out = EncodeGroup(in, out);
    }
    else
    {
        for (size_t g = 0; g < wholeGroups; ++g, in += 3)
        {
            if (groupsOnLine == groupsPerLine)
            {
                std::memcpy(out, separator, separatorLength);
                out += separatorLength;
                groupsOnLine = 0;
            }
            out = EncodeGroup(in, out);
            ++groupsOnLine;
        }
    }

    const size_t rest = count - wholeGroups * 3;
    if (rest > 0)
    {
        if (separated && groupsOnLine == groupsPerLine)
        {
            std::memcpy(out, separator, separatorLength);
            out += separatorLength;
        }
        const uint8_t b0 = in[0];
        const uint8_t b1 = rest > 1 ? in[1] : 0;
        out[0] = kBase64Alphabet[b0 >> 2];
        out[1] = kBase64Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        out[2] = rest > 1 ? kBase64Alphabet[(b1 & 0x0F) << 2] : '=';
        out[3] = '=';
        out += 4;
    }
    return static_cast<size_t>(out - buffer);
}

uint64_t Base64Decode(const char* text, size_t length, void* output, size_t capacity)
{
    if (length == 0 || capacity == 0)
        return 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text);
    uint8_t* out = static_cast<uint8_t*>(output);
    size_t written = 0;
    uint8_t group[4] = {0, 0, 0, 0};
    size_t collected = 0;

    for (size_t i = 0; i < length; ++i)
    {
        const uint8_t value = kDecode.values[in[i]];
        if (value == kSkip)
            continue;
        if (value == kStop)
        {
            if (collected >= 2)
            {
                for (size_t k = collected; k < 4; ++k)
                    group[k] = 0;
                written += WriteGroup(group, collected - 1, out + written, capacity - written);
                return written;
            }
            // Padding at the start of a group is passed over; after one value it drops that value.
            collected = 0;
            continue;
        }
        group[collected++] = value;
        if (collected == 4)
        {
            const size_t room = capacity - written;
            written += WriteGroup(group, 3, out + written, room);
            if (room <= 3)
                return written;
            collected = 0;
        }
    }
    if (collected >= 2)
    {
        for (size_t k = collected; k < 4; ++k)
            group[k] = 0;
        written += WriteGroup(group, collected - 1, out + written, capacity - written);
    }
    return written;
}

void Base64Encode(const void* bytes, size_t count, EngineString& output, int32_t lineLength,
                  const EngineString& separator)
{
    // Sized by the encoder's own line breaking: a line length that is not a
    // multiple of 4 breaks more often than the character count suggests.
    const size_t reserved = Base64EncodedLength(count, lineLength, separator.size());

    // The earlier text is always dropped, the label kept.
    EngineString encoded(output.GetMemoryLabel());
    if (reserved > 0)
    {
        if (!encoded.resize(reserved))
        {
            output = EngineString(output.GetMemoryLabel());
            return;
        }
        const size_t written = Base64EncodeToBuffer(bytes, count, encoded.GetMutableData(), lineLength,
                                                    separator.c_str(), separator.size());
        encoded.resize(written);
    }
    output = static_cast<EngineString&&>(encoded);
}

uint64_t Base64DecodeString(const EngineString& text, void* output, size_t capacity)
{
    return Base64Decode(text.c_str(), text.size(), output, capacity);
}
