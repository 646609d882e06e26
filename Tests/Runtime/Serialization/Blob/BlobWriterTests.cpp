#include "Runtime/Serialization/Blob/BlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Serialization/Blob/ChunkedOffsetAllocator.h"

namespace
{
template<typename T> T Read(const dynamic_array<uint8_t>& blob, size_t at)
{
    T value;
    std::memcpy(&value, blob.data() + at, sizeof(T));
    return value;
}

// {int32 value; offset pointer to an 8-byte value}, as the animation
// runtime's transfer functions describe such a structure.
void WriteValueAndPointer(BlobWriter& writer, int32_t value, const int64_t* target)
{
    const bool reserved = writer.BeginStructure(nullptr, 16, 8);
    writer.Transfer(value);
    writer.Align(8);
    OffsetPtrRecord record;
    writer.TransferOffsetPtr(target != nullptr, &record, 8);
    if (target != nullptr)
        writer.Transfer(*target);
    writer.ReuseIdenticalData(record, 8);
    writer.EndStructure(reserved);
}

TEST(BlobWriter, PointerWidthAndLayoutByPlatform)
{
    const struct
    {
        int32_t platform;
        bool wide;
    } cases[] = {{-2, true}, {19, true}, {24, true}, {25, true}, {0, false}, {13, false}, {-1, false}};
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> blob(kMemSerialization);
        BlobWriter writer(blob, 0, c.platform);
        const int64_t target = 0x1122334455667788;
        WriteValueAndPointer(writer, 0x0A0B0C0D, &target);
        EXPECT_EQ(writer.GetContextDepth(), 0u);
        ASSERT_EQ(blob.size(), 24u) << c.platform;
        EXPECT_EQ(Read<int32_t>(blob, 0), 0x0A0B0C0D);
        if (c.wide)
            EXPECT_EQ(Read<int64_t>(blob, 8), 8) << c.platform;
        else
        {
            EXPECT_EQ(Read<int32_t>(blob, 8), 8) << c.platform;
            EXPECT_EQ(Read<int32_t>(blob, 12), 0) << "4-byte field, still at 8";
        }
        EXPECT_EQ(Read<int64_t>(blob, 16), target) << c.platform;
    }
}

TEST(BlobWriter, NullPointerStoresZeroReservesNothingAndHasAnAllOnesRecord)
{
    for (bool reuse : {false, true})
    {
        dynamic_array<uint8_t> blob(kMemSerialization);
        BlobWriter writer(blob, 0, kRunningPlayerPlatform);
        writer.SetReuseIdenticalData(reuse);
        const bool reserved = writer.BeginStructure(nullptr, 16, 8);
        writer.Transfer(int32_t(5));
        writer.Align(8);
        OffsetPtrRecord record;
        writer.TransferOffsetPtr(false, &record, 8);
        writer.ReuseIdenticalData(record, 8);
        writer.EndStructure(reserved);
        EXPECT_EQ(blob.size(), 16u);
        EXPECT_EQ(Read<int64_t>(blob, 8), 0);
        EXPECT_EQ(record.pointerPosition, kNullOffsetPtrRecord);
        EXPECT_EQ(record.targetPosition, kNullOffsetPtrRecord);
        EXPECT_EQ(record.sizeBeforeTarget, kNullOffsetPtrRecord);
    }
}

// Two pointers to 12-byte arrays of int32.
size_t WriteTwoArrays(dynamic_array<uint8_t>& blob, bool reuse, const int32_t* first, const int32_t* second,
                      int64_t offsets[2])
{
    BlobWriter writer(blob, 0, kRunningPlayerPlatform);
    writer.SetReuseIdenticalData(reuse);
    const bool reserved = writer.BeginStructure(nullptr, 16, 8);
    auto writeInt = [](BlobWriter& w, const int32_t& v) { w.Transfer(v); };
    writer.TransferOffsetArray(first, 3, 4, 4, writeInt);
    writer.TransferOffsetArray(second, 3, 4, 4, writeInt);
    writer.EndStructure(reserved);
    offsets[0] = Read<int64_t>(blob, 0);
    offsets[1] = Read<int64_t>(blob, 8);
    return blob.size();
}

TEST(BlobWriter, ReuseMergesIdenticalArraysIntoOneCopy)
{
    const int32_t a[3] = {7, 8, 9};
    const int32_t b[3] = {7, 8, 9};
    const int32_t other[3] = {1, 2, 3};
    int64_t offsets[2];
    dynamic_array<uint8_t> one(kMemSerialization);
    {
        BlobWriter writer(one, 0, kRunningPlayerPlatform);
        const bool reserved = writer.BeginStructure(nullptr, 16, 8);
        writer.TransferOffsetArray(a, 3, 4, 4, [](BlobWriter& w, const int32_t& v) { w.Transfer(v); });
        writer.Align(8);
        OffsetPtrRecord none;
        writer.TransferOffsetPtr(false, &none, 4);
        writer.EndStructure(reserved);
    }
    dynamic_array<uint8_t> merged(kMemSerialization);
    const size_t mergedSize = WriteTwoArrays(merged, true, a, b, offsets);
    EXPECT_EQ(mergedSize, one.size());
    EXPECT_EQ(0 + offsets[0], 8 + offsets[1]) << "both point at the same bytes";
    dynamic_array<uint8_t> unmerged(kMemSerialization);
    EXPECT_EQ(WriteTwoArrays(unmerged, false, a, b, offsets), one.size() + 12);
    dynamic_array<uint8_t> different(kMemSerialization);
    EXPECT_EQ(WriteTwoArrays(different, true, a, other, offsets), one.size() + 12);
    EXPECT_NE(0 + offsets[0], 8 + offsets[1]);
}

TEST(BlobWriter, SwapFlagReversesEveryValueAndOffset)
{
    dynamic_array<uint8_t> plain(kMemSerialization);
    dynamic_array<uint8_t> swapped(kMemSerialization);
    const int64_t target = 0x0102030405060708;
    {
        BlobWriter writer(plain, 0, kRunningPlayerPlatform);
        WriteValueAndPointer(writer, 0x11223344, &target);
    }
    {
        BlobWriter writer(swapped, kBlobSwapBytesFlag, kRunningPlayerPlatform);
        EXPECT_TRUE(writer.SwapsBytes());
        WriteValueAndPointer(writer, 0x11223344, &target);
    }
    ASSERT_EQ(plain.size(), swapped.size());
    const struct
    {
        size_t at;
        size_t size;
    } fields[] = {{0, 4}, {8, 8}, {16, 8}};
    for (const auto& f : fields)
    {
        for (size_t i = 0; i < f.size; ++i)
            EXPECT_EQ(swapped[f.at + i], plain[f.at + f.size - 1 - i]) << f.at;
    }
}

TEST(BlobWriter, RootPointerReservesItsOwnEightBytes)
{
    dynamic_array<uint8_t> blob(kMemSerialization);
    BlobWriter writer(blob, 0, kRunningPlayerPlatform);
    OffsetPtrRecord record;
    writer.TransferOffsetPtr(true, &record, 4);
    writer.Transfer(int32_t(42));
    EXPECT_EQ(record.pointerPosition, 0u);
    EXPECT_EQ(record.targetPosition, 8u);
    EXPECT_EQ(Read<int64_t>(blob, 0), 8);
    EXPECT_EQ(Read<int32_t>(blob, 8), 42);
    EXPECT_EQ(writer.GetContextDepth(), 0u);
}

TEST(ChunkedOffsetAllocator, AllocationsContinueAlignedInANewChunk)
{
    ChunkedOffsetAllocator allocator(kMemSerialization, 64);
    auto* first = static_cast<uint8_t*>(allocator.Allocate(60, 4));
    auto* second = static_cast<uint8_t*>(allocator.Allocate(8, 8));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(allocator.GetChunkCount(), 2u);
    EXPECT_EQ(allocator.OffsetOf(first), 0u);
    EXPECT_EQ(allocator.OffsetOf(second), 64u);
    EXPECT_EQ(allocator.TotalSize(), 72u);
    EXPECT_EQ(allocator.OffsetAfterChunk(0), 64u);
    EXPECT_EQ(allocator.OffsetAfterChunk(-1), 0u);
    std::memset(first, 0xA1, 60);
    std::memset(second, 0xB2, 8);
    dynamic_array<uint8_t> joined(kMemSerialization);
    allocator.CopyToArray(joined);
    ASSERT_EQ(joined.size(), 72u);
    for (size_t i = 0; i < 72; ++i)
    {
        const uint8_t expected = i < 60 ? 0xA1 : i < 64 ? 0 : 0xB2;
        EXPECT_EQ(joined[i], expected) << i;
    }
}

TEST(ChunkedOffsetAllocator, PaddingThatDoesNotFitOpensTheNextChunk)
{
    ChunkedOffsetAllocator allocator(kMemSerialization, 64);
    allocator.Allocate(63, 1);
    allocator.Allocate(8, 1);
    allocator.Allocate(52, 1);
    auto* aligned = static_cast<uint8_t*>(allocator.Allocate(2, 16));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(allocator.OffsetOf(aligned), 128u) << "the next multiple of 16 after 123";
    uint64_t previousEnd = 0;
    for (size_t i = 0; i < allocator.GetChunkCount(); ++i)
    {
        const uint64_t end = allocator.OffsetAfterChunk(static_cast<int32_t>(i));
        EXPECT_LE(end - previousEnd, 64u) << "chunk " << i << " used past its capacity";
        previousEnd = end;
    }
    aligned[0] = 0xC3;
    aligned[1] = 0xC4;
    dynamic_array<uint8_t> joined(kMemSerialization);
    allocator.CopyToArray(joined);
    ASSERT_EQ(joined.size(), 130u);
    EXPECT_EQ(joined[127], 0u);
    EXPECT_EQ(joined[128], 0xC3);
    EXPECT_EQ(joined[129], 0xC4);
}

TEST(ChunkedOffsetAllocator, LargeAllocationGetsARoundedChunk)
{
    ChunkedOffsetAllocator allocator(kMemSerialization, 64);
    allocator.Allocate(10, 1);
    void* big = allocator.Allocate(130, 16);
    EXPECT_EQ(allocator.OffsetOf(big), 16u);
    EXPECT_EQ(allocator.TotalSize(), 146u);
    EXPECT_EQ(allocator.OffsetOf(&allocator), 0u) << "pointer outside every chunk";
}
} // namespace

namespace
{
TEST(BlobWriter, MergingPicksTheLowestMatchingOffsetEvenInsideEarlierData)
{
    const uint8_t a[5] = {1, 5, 6, 7, 5};
    const uint8_t b[3] = {5, 6, 7};
    dynamic_array<uint8_t> blob(kMemSerialization);
    BlobWriter writer(blob, 0, kRunningPlayerPlatform);
    writer.SetReuseIdenticalData(true);
    const bool reserved = writer.BeginStructure(nullptr, 16, 8);
    auto writeByte = [](BlobWriter& w, const uint8_t& v) { w.Transfer(v); };
    writer.TransferOffsetArray(a, 5, 1, 1, writeByte);
    writer.TransferOffsetArray(b, 3, 1, 1, writeByte);
    writer.EndStructure(reserved);
    ASSERT_EQ(blob.size(), 21u) << "the second array adds nothing";
    const int64_t firstTarget = 0 + Read<int64_t>(blob, 0);
    const int64_t secondTarget = 8 + Read<int64_t>(blob, 8);
    EXPECT_EQ(firstTarget, 16);
    EXPECT_EQ(secondTarget, 17) << "the bytes 5 6 7 inside the first array";
}
} // namespace

namespace
{
// A mixed workload for merging: arrays of bytes, words and long words, many
// repeating an earlier array or a slice of one, runs of zeros and a small
// alphabet (so that near misses abound), nested arrays behind offsets, and
// lengths under eight bytes. The bytes it yields are fixed: merging by any
// inner means must give exactly these.
struct ReuseWorkload
{
    uint32_t seed;
    std::vector<std::vector<uint8_t>> arrays;

    uint32_t Next()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }

    std::vector<uint8_t> MakeArray()
    {
        const uint32_t kind = Next() % 6;
        if (kind <= 1 && !arrays.empty())
        {
            const std::vector<uint8_t>& earlier = arrays[Next() % arrays.size()];
            if (kind == 0 || earlier.size() < 2)
                return earlier;
            const size_t start = Next() % (earlier.size() - 1);
            const size_t length = 1 + Next() % (earlier.size() - start);
            return std::vector<uint8_t>(earlier.begin() + static_cast<std::ptrdiff_t>(start),
                                        earlier.begin() + static_cast<std::ptrdiff_t>(start + length));
        }
        std::vector<uint8_t> bytes(Next() % 48);
        for (uint8_t& byte : bytes)
            byte = kind == 2 ? 0 : static_cast<uint8_t>(kind == 3 ? Next() % 3 : Next());
        return bytes;
    }
};

template<typename T> void WriteArrayOf(BlobWriter& writer, const std::vector<uint8_t>& bytes)
{
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    writer.TransferOffsetArray(values.data(), values.size(), sizeof(T), alignof(T),
                               [](BlobWriter& w, const T& value) { w.Transfer(value); });
}

void WriteReuseWorkload(BlobWriter& writer, uint32_t seed, int count)
{
    ReuseWorkload workload{seed, {}};
    std::vector<int> entries(static_cast<size_t>(count));
    const bool reserved = writer.BeginStructure(nullptr, 8, 8);
    writer.TransferOffsetArray(entries.data(), entries.size(), 24, 8, [&](BlobWriter& w, const int&) {
        const std::vector<uint8_t> bytes = workload.MakeArray();
        workload.arrays.push_back(bytes);
        const uint32_t shape = workload.Next() % 4;
        w.Transfer(static_cast<int32_t>(shape));
        if (shape == 0)
            WriteArrayOf<uint8_t>(w, bytes);
        else if (shape == 1)
            WriteArrayOf<uint32_t>(w, bytes);
        else if (shape == 2)
            WriteArrayOf<uint64_t>(w, bytes);
        else
        {
            // Two arrays behind one offset: nested data is part of what merges.
            const int pair[2] = {0, 1};
            w.TransferOffsetArray(pair, 2, 16, 8, [&](BlobWriter& inner, const int& which) {
                inner.Transfer(static_cast<int64_t>(which));
                WriteArrayOf<uint8_t>(inner, which == 0 ? bytes : workload.arrays[workload.Next() % workload.arrays.size()]);
            });
        }
        w.Align(8);
        w.Transfer(static_cast<int64_t>(bytes.size()));
    });
    writer.EndStructure(reserved);
}

uint64_t Fnv1a(const dynamic_array<uint8_t>& blob)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < blob.size(); ++i)
        hash = (hash ^ blob[i]) * 1099511628211ull;
    return hash;
}

struct ReuseGolden
{
    uint32_t flags;
    int32_t platform;
    uint32_t seed;
    int count;
    size_t size;
    uint64_t hash;
};

TEST(BlobWriter, MergedWorkloadKeepsItsExactBytes)
{
    const ReuseGolden kCases[] = {
        {0, kRunningPlayerPlatform, 1, 600, 28512, 0x83c6bd9c05455466ull},
        {0, kRunningPlayerPlatform, 77, 3000, 138712, 0x5ee06f06dd593643ull},
        {kBlobSwapBytesFlag, kRunningPlayerPlatform, 5, 900, 42304, 0x579ba401d5d6ec42ull},
        {0, 13, 9, 900, 40846, 0xde7c14d72bbff77ull},
    };
    for (const ReuseGolden& test : kCases)
    {
        dynamic_array<uint8_t> blob(kMemSerialization);
        BlobWriter writer(blob, test.flags, test.platform);
        writer.SetReuseIdenticalData(true);
        WriteReuseWorkload(writer, test.seed, test.count);
        EXPECT_EQ(blob.size(), test.size) << "seed " << test.seed;
        EXPECT_EQ(Fnv1a(blob), test.hash) << "seed " << test.seed;
        EXPECT_EQ(writer.GetContextDepth(), 0u);

        dynamic_array<uint8_t> unmerged(kMemSerialization);
        BlobWriter plain(unmerged, test.flags, test.platform);
        WriteReuseWorkload(plain, test.seed, test.count);
        EXPECT_LT(blob.size() * 10, unmerged.size() * 9) << "the workload merges plenty";
    }
}
} // namespace

namespace
{
// Emptied behind the writer's back, the blob is indexed afresh: no position,
// key or link of the earlier bytes may take part in the merging after it.
TEST(BlobWriter, WriterWhoseBlobWasEmptiedKeepsItsExactBytes)
{
    const ReuseGolden kCases[] = {
        {0, kRunningPlayerPlatform, 7, 700, 31312, 0x75c0c985e8ccc452ull},
        {0, kRunningPlayerPlatform, 11, 700, 31812, 0x1d8638ff6f42a9a2ull},
    };
    for (const ReuseGolden& test : kCases)
    {
        dynamic_array<uint8_t> blob(kMemSerialization);
        BlobWriter writer(blob, test.flags, test.platform);
        writer.SetReuseIdenticalData(true);
        WriteReuseWorkload(writer, test.seed, 900);
        blob.clear();
        WriteReuseWorkload(writer, test.seed, test.count);
        EXPECT_EQ(blob.size(), test.size) << "seed " << test.seed;
        EXPECT_EQ(Fnv1a(blob), test.hash) << "seed " << test.seed;
        EXPECT_EQ(writer.GetContextDepth(), 0u);
    }
}
} // namespace
