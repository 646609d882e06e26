#include "Runtime/Core/Base64.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"

#include <gtest/gtest.h>

namespace
{
std::string Decode(const std::string& text, size_t capacity)
{
    std::string out(capacity + 4, '#');
    const uint64_t written = Base64Decode(text.data(), text.size(), out.data(), capacity);
    // Nothing past the capacity may change.
    for (size_t i = capacity; i < out.size(); ++i)
        EXPECT_EQ(out[i], '#') << "overrun decoding " << text;
    return out.substr(0, written);
}

struct DecodeCase
{
    const char* name;
    std::string text;
    size_t capacity;
    std::string expected;
};

const DecodeCase kDecodeCases[] = {
    {"one group", "YWJj", 16, "abc"},
    {"white space and a line feed inside", "YW J\nj", 16, "abc"},
    {"two pads", "YQ==", 16, "a"},
    {"one pad", "YWI=", 16, "ab"},
    {"capacity cuts a group", "YWJj", 2, "ab"},
    {"capacity one", "YWJjYWJj", 1, "a"},
    {"capacity ends exactly after a group", "YWJjYWJj", 3, "abc"},
    {"pad at the start of a group is passed over", "=YWJj", 16, "abc"},
    {"pad after one value drops it", "Y=YWJj", 16, "abc"},
    {"partial group at the end", "YWJjYW", 16, "abca"},
    {"single leftover value is dropped", "YWJjY", 16, "abc"},
    {"decoding ends at the pad", "YQ==YWJj", 16, "a"},
    {"high bytes are skipped", "\xC3YW\xFFJj", 16, "abc"},
    {"empty text", "", 16, ""},
    {"zero capacity", "YWJj", 0, ""},
    {"only garbage", "!!**", 16, ""},
};

TEST(Base64Decode, DecodesWithinTheCapacity)
{
    for (const DecodeCase& c : kDecodeCases)
        EXPECT_EQ(Decode(c.text, c.capacity), c.expected) << c.name;
}

struct EncodeCase
{
    const char* name;
    std::string bytes;
    int32_t lineLength;
    std::string separator;
    std::string expected;
};

const EncodeCase kEncodeCases[] = {
    {"three bytes", "abc", 0, "", "YWJj"},
    {"one byte", "a", 0, "", "YQ=="},
    {"two bytes", "ab", 0, "", "YWI="},
    {"lines of eight", "abcabcabc", 8, "\n", "YWJjYWJj\nYWJj"},
    {"separator before a padded last group", "abcab", 4, "\r\n", "YWJj\r\nYWI="},
    {"no separator after the last line", "abcabc", 8, "\n", "YWJjYWJj"},
    {"negative line length means one line", "abcabc", -4, "\n", "YWJjYWJj"},
    {"line length below one group means one line", "abcabc", 3, "\n", "YWJjYWJj"},
    {"nothing", "", 8, "\n", ""},
};

TEST(Base64EncodeToBuffer, EncodesAndSeparatesLines)
{
    for (const EncodeCase& c : kEncodeCases)
    {
        char buffer[64];
        const size_t written = Base64EncodeToBuffer(c.bytes.data(), c.bytes.size(), buffer, c.lineLength,
                                                    c.separator.data(), c.separator.size());
        EXPECT_EQ(std::string(buffer, written), c.expected) << c.name;
    }
}

// Six bits at a time, most significant first: the plainest form of the
// encoding, to hold the table-driven steps to.
std::string EncodeBitByBit(const std::vector<uint8_t>& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const size_t present = std::min<size_t>(3, bytes.size() - i);
        uint32_t bits = 0;
        for (size_t k = 0; k < 3; ++k)
            bits = (bits << 8) | (k < present ? bytes[i + k] : 0u);
        for (size_t k = 0; k < 4; ++k)
            text.push_back(k <= present ? kAlphabet[(bits >> (18 - 6 * k)) & 63] : '=');
    }
    return text;
}

// Lengths around every way the input ends for the two-group step (which
// reads 8 bytes for 6) and the single step after it; the input ends its heap
// block, so a read past it fails under AddressSanitizer.
TEST(Base64EncodeToBuffer, EncodesEveryInputEndAsTheBitByBitForm)
{
    for (const size_t count : {0u,  1u,  2u,  3u,  4u,  5u,  6u,  7u,  8u,  9u,  10u,   11u,   12u,
                               13u, 14u, 15u, 16u, 17u, 18u, 47u, 48u, 49u, 50u, 4095u, 4096u, 4097u})
    {
        std::vector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(i * 151 + count * 7 + 3);
        const std::string expected = EncodeBitByBit(bytes);
        std::vector<char> text(expected.size() + 8, '#');
        const size_t written = Base64EncodeToBuffer(bytes.data(), count, text.data(), 0, "", 0);
        EXPECT_EQ(std::string(text.data(), written), expected) << count << " bytes";
        EXPECT_EQ(std::string(text.begin() + static_cast<std::ptrdiff_t>(written), text.end()),
                  std::string(text.size() - written, '#'))
            << "written past the text for " << count << " bytes";
    }
}

TEST(Base64, RoundTripsEveryByteValue)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    char text[400];
    const size_t length = Base64EncodeToBuffer(bytes.data(), bytes.size(), text, 76, "\n", 1);
    EXPECT_EQ(Decode(std::string(text, length), 256), bytes);
}

struct LineCase
{
    size_t count;
    int32_t lineLength;
    const char* separator;
};

// Line lengths that are not a multiple of 4 break after fewer characters
// than the length says, so they need more separators than count / length.
const LineCase kLineCases[] = {
    {30, 7, "\r\n"}, {300, 7, "\r\n"}, {300, 5, "--"}, {100, 9, "\n"}, {99, 76, "\r\n"},
    {1, 4, "\n"},    {3, 4, "\n"},     {4, 4, "\n"},   {64, 1, "\n"},  {0, 7, "\n"},
};

TEST(Base64Encode, ReservesForEveryLineLength)
{
    for (const LineCase& c : kLineCases)
    {
        std::vector<uint8_t> bytes(c.count);
        for (size_t i = 0; i < c.count; ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        const size_t separatorLength = std::strlen(c.separator);
        std::vector<char> expected(4 * c.count + 16 * (c.count + 1));
        expected.resize(
            Base64EncodeToBuffer(bytes.data(), c.count, expected.data(), c.lineLength, c.separator, separatorLength));
        EXPECT_EQ(Base64EncodedLength(c.count, c.lineLength, separatorLength), expected.size())
            << c.count << " bytes, line length " << c.lineLength;

        EngineString output("stale text");
        Base64Encode(bytes.data(), c.count, output, c.lineLength, EngineString(c.separator));
        EXPECT_EQ(std::string(output.c_str(), output.size()), std::string(expected.begin(), expected.end()))
            << c.count << " bytes, line length " << c.lineLength;
        EXPECT_EQ(Decode(std::string(output.c_str(), output.size()), c.count), std::string(bytes.begin(), bytes.end()));
    }
}
} // namespace
