#pragma once
// The engine's 128-bit content hash: two 64-bit words, seen as 16 bytes in
// little-endian order. Built by chaining SpookyHash128 from zero seeds; its
// text form is 32 lowercase hexadecimal digits, byte 0 first.
#include <cstddef>
#include <cstdint>
#include <cstring>

class EngineString;

inline constexpr const char* kHash128FieldNames[16] = {
    "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
    "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};

struct Hash128
{
    uint64_t u64[2];

    Hash128() : u64{0, 0} {}

    void GetBytes(uint8_t out[16]) const { std::memcpy(out, u64, 16); }
    void SetBytes(const uint8_t in[16]) { std::memcpy(u64, in, 16); }
    uint32_t GetWord32(int index) const
    {
        uint32_t word;
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(u64) + 4 * index, 4);
        return word;
    }

    // Stored as sixteen one-byte fields, byte 0 first, with no alignment; a
    // converting read leaves a byte whose field is absent as it was.
    static const char* GetTypeString() { return "Hash128"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(u64);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kHash128FieldNames[i]);
    }

    bool operator==(const Hash128& other) const { return u64[0] == other.u64[0] && u64[1] == other.u64[1]; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

// Copies min(count, 16) bytes and clears the rest of the 16.
void Hash128FromBytes(Hash128& destination, const void* bytes, size_t count);
EngineString Hash128ToString(const Hash128& hash);
EngineString Hash128ToStringFromWords(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3);
// Non-hex characters count as 0; at most the first 32 digits are read.
Hash128 HexToHash128(const char* text, size_t length);
Hash128 StringToHash128(const EngineString& text);
uint32_t Hash128XorFold(const Hash128& hash);
