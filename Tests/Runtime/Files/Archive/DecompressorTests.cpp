#include "Runtime/Files/Archive/Decompressor.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/Archive/LZ4Compressor.h"
#include "Runtime/Files/Archive/LZ4Decompressor.h"
#include "Runtime/Files/Archive/LZMADecompressor.h"
#include "Tests/Runtime/Files/Archive/LzmaTestEncoder.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
// Text with repeats and some noise, so both codecs have work to do.
std::vector<uint8_t> SampleData(size_t size, uint32_t seed = 12345u)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i)
    {
        x = x * 1103515245u + 12345u;
        bytes[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>("orvix archive "[i % 14]);
    }
    return bytes;
}

std::vector<uint8_t> LzmaEncode(const std::vector<uint8_t>& data, bool endMark)
{
    std::vector<uint8_t> out(data.size() + data.size() / 2 + 1024);
    const size_t size =
        OrvixTestLzmaEncode(data.data(), data.size(), out.data(), out.size(), endMark ? 1 : 0, 1u << 16);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Lz4Encode(const std::vector<uint8_t>& data)
{
    LZ4Compressor compressor;
    std::vector<uint8_t> out(compressor.GetMaxCompressedSize(data.size()));
    uint64_t size = out.size();
    EXPECT_TRUE(compressor.Compress(data.data(), data.size(), out.data(), &size, 0));
    out.resize(size);
    return out;
}

struct DecompressorHolder
{
    explicit DecompressorHolder(uint32_t kind)
        : decompressor(CreateDecompressor(static_cast<CompressionKind>(kind), kMemFile))
    {
    }
    ~DecompressorHolder() { DestroyDecompressor(decompressor, kMemFile); }
    Decompressor* decompressor;
};

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardSize = 64;

// Room of `room` bytes with guard bytes after it, to catch writes past the room.
struct GuardedOutput
{
    explicit GuardedOutput(size_t room) : bytes(room + kGuardSize, kGuard), room(room) {}
    bool GuardIntact() const
    {
        for (size_t i = room; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    size_t room;
};

TEST(CreateDecompressor, ByKind)
{
    struct Case
    {
        uint32_t kind;
        bool made;
        CompressionKind reported;
    };
    const Case cases[] = {
        {0, false, kCompressionNone},  {1, true, kCompressionLZMA},  {2, true, kCompressionLZ4},
        {3, true, kCompressionLZ4},    {4, false, kCompressionNone}, {5, false, kCompressionNone},
        {63, false, kCompressionNone},
    };
    for (const Case& c : cases)
    {
        orvix::test::EngineMessageCapture log;
        DecompressorHolder holder(c.kind);
        EXPECT_EQ(holder.decompressor != nullptr, c.made) << c.kind;
        if (holder.decompressor != nullptr)
        {
            EXPECT_EQ(holder.decompressor->GetKind(), c.reported) << c.kind;
        }
        const bool reported = c.kind >= 4;
        ASSERT_EQ(log.Messages().size(), reported ? 1u : 0u) << c.kind;
        if (reported)
        {
            EXPECT_EQ(log.Messages()[0].text.rfind("Decompressing this format (" + std::to_string(c.kind) +
                                                       ") is not supported on this platform.",
                                                   0),
                      0u);
            EXPECT_EQ(log.Messages()[0].mode, kLogModeError);
        }
    }
}

TEST(LZ4Decompressor, DecodesWhatTheCompressorWroteForBothKinds)
{
    const std::vector<uint8_t> data = SampleData(100000);
    const std::vector<uint8_t> packed = Lz4Encode(data);
    for (uint32_t kind : {2u, 3u})
    {
        DecompressorHolder holder(kind);
        ASSERT_NE(holder.decompressor, nullptr);
        std::vector<uint8_t> out(data.size());
        uint64_t srcSize = packed.size();
        uint64_t dstSize = out.size();
        ASSERT_TRUE(holder.decompressor->Decompress(packed.data(), &srcSize, out.data(), &dstSize)) << kind;
        EXPECT_EQ(dstSize, data.size());
        EXPECT_EQ(srcSize, packed.size());
        EXPECT_EQ(out, data);
        void* state = nullptr;
        EXPECT_FALSE(holder.decompressor->CreateStreamState(&state));
        EXPECT_FALSE(holder.decompressor->DecompressStream(state, packed.data(), &srcSize, out.data(), &dstSize, true));
    }
}

TEST(LZ4Decompressor, CorruptOrOversizedInputFailsInsideTheBuffers)
{
    const std::vector<uint8_t> data = SampleData(20000);
    const std::vector<uint8_t> packed = Lz4Encode(data);
    std::vector<uint8_t> flipped = packed;
    for (size_t i = 0; i < flipped.size(); i += 7)
        flipped[i] ^= 0xFF;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> input;
        uint64_t srcSize;
        size_t room;
    };
    const Case cases[] = {
        {"cut in half", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2), packed.size() / 2,
         data.size()},
        {"room too small", packed, packed.size(), data.size() / 3},
        {"flipped bytes", flipped, flipped.size(), data.size()},
        {"all 0xFF", std::vector<uint8_t>(256, 0xFF), 256, 4096},
        {"source size too large", packed, 0x7FFFFFFFu, data.size()},
        {"room too large", packed, packed.size(), 0},
    };
    DecompressorHolder holder(2);
    for (const Case& c : cases)
    {
        GuardedOutput out(c.room);
        uint64_t srcSize = c.srcSize;
        uint64_t dstSize = std::string(c.name) == "room too large" ? 0x7FFFFFFFu : c.room;
        EXPECT_FALSE(holder.decompressor->Decompress(c.input.data(), &srcSize, out.bytes.data(), &dstSize)) << c.name;
        EXPECT_TRUE(out.GuardIntact()) << c.name;
    }
}

TEST(LZMADecompressor, OneShotDecodesWithAndWithoutEndMark)
{
    const std::vector<uint8_t> data = SampleData(150000);
    DecompressorHolder holder(1);
    for (bool endMark : {false, true})
    {
        const std::vector<uint8_t> packed = LzmaEncode(data, endMark);
        ASSERT_GT(packed.size(), 5u);
        std::vector<uint8_t> out(data.size());
        uint64_t srcSize = packed.size();
        uint64_t dstSize = out.size();
        ASSERT_TRUE(holder.decompressor->Decompress(packed.data(), &srcSize, out.data(), &dstSize)) << endMark;
        EXPECT_EQ(dstSize, data.size());
        EXPECT_LE(srcSize, packed.size());
        EXPECT_EQ(out, data);
    }
}

TEST(LZMADecompressor, CorruptInputFailsInsideTheBuffers)
{
    const std::vector<uint8_t> data = SampleData(30000);
    const std::vector<uint8_t> packed = LzmaEncode(data, false);
    std::vector<uint8_t> badProperties = packed;
    badProperties[0] = 250; // lc/lp/pb beyond their ranges
    std::vector<uint8_t> garbage(4000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    garbage[0] = packed[0];
    std::memcpy(garbage.data() + 1, packed.data() + 1, 4);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> input;
    };
    const Case cases[] = {
        {"four bytes", std::vector<uint8_t>(packed.begin(), packed.begin() + 4)},
        {"properties only", std::vector<uint8_t>(packed.begin(), packed.begin() + 5)},
        {"bad properties", badProperties},
        {"garbage stream", garbage},
    };
    DecompressorHolder holder(1);
    for (const Case& c : cases)
    {
        GuardedOutput out(data.size());
        uint64_t srcSize = c.input.size();
        uint64_t dstSize = out.room;
        EXPECT_FALSE(holder.decompressor->Decompress(c.input.data(), &srcSize, out.bytes.data(), &dstSize)) << c.name;
        EXPECT_TRUE(out.GuardIntact()) << c.name;

        GuardedOutput streamed(data.size());
        void* state = nullptr;
        ASSERT_TRUE(holder.decompressor->CreateStreamState(&state));
        uint64_t in = c.input.size();
        uint64_t room = streamed.room;
        const bool ok =
            holder.decompressor->DecompressStream(state, c.input.data(), &in, streamed.bytes.data(), &room, true);
        // Too little input may only report that it needs more; it must never produce the data.
        if (ok)
        {
            EXPECT_LT(room, data.size()) << c.name;
        }
        EXPECT_TRUE(streamed.GuardIntact()) << c.name;
        holder.decompressor->DestroyStreamState(state);
    }
}

// Decodes the packed block through the stream interface, handing the stream
// after the 5 property bytes in pieces of `piece` bytes.
std::vector<uint8_t> StreamDecode(Decompressor& decompressor, const std::vector<uint8_t>& packed, size_t expected,
                                  size_t piece, size_t window)
{
    void* state = nullptr;
    EXPECT_TRUE(decompressor.CreateStreamState(&state));
    std::vector<uint8_t> out(expected);
    size_t consumed = 0;
    size_t produced = 0;
    bool first = true;
    while (produced < expected)
    {
        const size_t give = first ? 5 + piece : piece;
        uint64_t in = std::min(give, packed.size() - consumed);
        uint64_t room = std::min(window, expected - produced);
        // As the archive reader does: finish only with the last input and the last window.
        const bool last = consumed + in == packed.size() && produced + room == expected;
        if (!decompressor.DecompressStream(state, packed.data() + consumed, &in, out.data() + produced, &room, last))
            break;
        first = false;
        consumed += in;
        produced += room;
        if (in == 0 && room == 0)
            break;
    }
    decompressor.DestroyStreamState(state);
    out.resize(produced);
    return out;
}

TEST(LZMADecompressor, StreamedInPiecesEqualsTheOneShotDecode)
{
    const std::vector<uint8_t> data = SampleData(70000);
    DecompressorHolder holder(1);
    for (bool endMark : {false, true})
    {
        const std::vector<uint8_t> packed = LzmaEncode(data, endMark);
        std::vector<uint8_t> oneShot(data.size());
        uint64_t srcSize = packed.size();
        uint64_t dstSize = oneShot.size();
        ASSERT_TRUE(holder.decompressor->Decompress(packed.data(), &srcSize, oneShot.data(), &dstSize));
        const size_t pieces[] = {1, 3, 4096, packed.size()};
        for (size_t piece : pieces)
            EXPECT_EQ(StreamDecode(*holder.decompressor, packed, data.size(), piece, 65536), oneShot)
                << piece << " end mark " << endMark;
        EXPECT_EQ(StreamDecode(*holder.decompressor, packed, data.size(), 1000, 1), oneShot);
    }
}

TEST(LZMADecompressor, StreamStateRules)
{
    DecompressorHolder holder(1);
    Decompressor& d = *holder.decompressor;
    const std::vector<uint8_t> data = SampleData(5000);
    const std::vector<uint8_t> packed = LzmaEncode(data, true);
    std::vector<uint8_t> out(data.size());
    uint64_t in = packed.size();
    uint64_t room = out.size();
    EXPECT_FALSE(d.DecompressStream(nullptr, packed.data(), &in, out.data(), &room, true));

    void* state = nullptr;
    ASSERT_TRUE(d.CreateStreamState(&state));
    in = 4;
    room = out.size();
    EXPECT_FALSE(d.DecompressStream(state, packed.data(), &in, out.data(), &room, false));
    // Half way through one stream, a reset starts the next stream from its properties.
    in = packed.size() / 2;
    room = out.size();
    ASSERT_TRUE(d.DecompressStream(state, packed.data(), &in, out.data(), &room, false));
    void* same = state;
    ASSERT_TRUE(d.CreateStreamState(&state));
    EXPECT_EQ(state, same);
    in = packed.size();
    room = out.size();
    ASSERT_TRUE(d.DecompressStream(state, packed.data(), &in, out.data(), &room, true));
    EXPECT_EQ(room, data.size());
    EXPECT_EQ(in, packed.size());
    EXPECT_EQ(out, data);
    d.DestroyStreamState(state);
    d.DestroyStreamState(nullptr);
}
} // namespace
