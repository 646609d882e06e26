#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "Tests/Support/EngineMessageCapture.h"
#include "Runtime/Threading/RingStreamBuffer.h"

namespace
{
constexpr size_t kRingBytes = 64 * 1024;

// Makes up arguments that fit a command's row: the same transfer as the
// writer and the reader, choosing every value by its role.
class RandomSide
{
public:
    RandomSide(std::mt19937_64& random, GfxCommandArgs& args, std::deque<std::vector<uint8_t>>& arena,
               const std::vector<uint64_t>& dataSizes)
        : m_Random(random), m_Args(args), m_Arena(arena), m_DataSizes(dataSizes)
    {
        m_Args.Reset();
    }

    uint64_t U32(GfxValueRole role = GfxValueRole::Plain, uint64_t max = UINT32_MAX) { return Add(Make(role, max, 4)); }
    uint64_t Bool() { return Add(m_Random() & 1); }
    uint64_t Ptr(GfxValueRole role = GfxValueRole::Plain) { return Add(Make(role, UINT64_MAX, 8)); }
    uint64_t U64(GfxValueRole role = GfxValueRole::Plain, uint64_t max = UINT64_MAX) { return Add(Make(role, max, 8)); }
    const GfxSpan& Block(uint64_t size) { return Bytes(size); }
    const GfxSpan& Block8(uint64_t size) { return Bytes(size); }
    const GfxSpan& Data(uint64_t size, bool) { return Bytes(size); }
    const GfxSpan& Streamed(uint64_t size) { return Bytes(size); }
    const GfxSpan& Bytes(uint64_t size)
    {
        // Never null, even when empty: only NullSpan gives null.
        std::vector<uint8_t>& bytes = m_Arena.emplace_back(static_cast<size_t>(size == 0 ? 1 : size));
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(m_Random());
        m_Args.AddSpan(bytes.data(), size);
        return m_Args.spans[m_Args.spanCount - 1];
    }
    const GfxSpan& NullSpan()
    {
        m_Args.AddSpan(nullptr, 0);
        return m_Args.spans[m_Args.spanCount - 1];
    }
    uint64_t Inner(const GfxSpan& span, uint32_t offset, uint32_t width, GfxValueRole role, uint64_t max)
    {
        const uint64_t value = Make(role, max, width);
        std::memcpy(static_cast<uint8_t*>(const_cast<void*>(span.data)) + offset, &value, width);
        return value;
    }
    uint64_t PointeeSize(uint64_t pointer)
    {
        uint64_t size;
        std::memcpy(&size, reinterpret_cast<const void*>(pointer), sizeof(size));
        return size;
    }
    DisplayListPatchTotals PatchTotals(uint64_t pointer)
    {
        DisplayListPatchTotals totals;
        std::memcpy(&totals, reinterpret_cast<const void*>(pointer), sizeof(totals));
        return totals;
    }

private:
    uint64_t Add(uint64_t value)
    {
        m_Args.AddValue(value);
        return value;
    }
    uint64_t Below(uint64_t limit) { return m_Random() % (limit + 1); }
    uint64_t Make(GfxValueRole role, uint64_t max, uint32_t width)
    {
        const uint64_t widthMask = width >= 8 ? UINT64_MAX : (uint64_t(1) << (width * 8)) - 1;
        switch (role)
        {
        case GfxValueRole::Count:
            return Below(std::min<uint64_t>(max, 5));
        case GfxValueRole::ByteCount:
            return Below(std::min<uint64_t>(max, 100));
        case GfxValueRole::DataSize:
            return std::min<uint64_t>(max, m_DataSizes[m_Random() % m_DataSizes.size()]);
        case GfxValueRole::Presence:
            return (m_Random() & 1) != 0 ? 0 : ((m_Random() | 1) & widthMask);
        case GfxValueRole::SizedRecord:
        {
            std::vector<uint8_t>& record = m_Arena.emplace_back(sizeof(uint64_t));
            const uint64_t size = m_DataSizes[m_Random() % m_DataSizes.size()];
            std::memcpy(record.data(), &size, sizeof(size));
            return reinterpret_cast<uint64_t>(record.data());
        }
        case GfxValueRole::PatchedList:
        {
            std::vector<uint8_t>& record = m_Arena.emplace_back(sizeof(DisplayListPatchTotals));
            const DisplayListPatchTotals totals = {uint32_t(Below(4)), uint32_t(Below(4)), uint32_t(Below(4)),
                                                   uint32_t(Below(4)), uint32_t(Below(4))};
            std::memcpy(record.data(), &totals, sizeof(totals));
            return reinterpret_cast<uint64_t>(record.data());
        }
        case GfxValueRole::Flags:
        case GfxValueRole::Plain:
            break;
        }
        return m_Random() & widthMask & (max == 0 ? 0 : UINT64_MAX);
    }

    std::mt19937_64& m_Random;
    GfxCommandArgs& m_Args;
    std::deque<std::vector<uint8_t>>& m_Arena;
    const std::vector<uint64_t>& m_DataSizes;
};

struct Command
{
    uint32_t id;
    GfxCommandArgs args;
};

std::vector<uint32_t> AssignedIds()
{
    std::vector<uint32_t> ids;
    for (uint32_t id = kGfxCommandFirstId; id <= kGfxCommandLastId; ++id)
    {
        if (GetGfxCommandName(id) != nullptr)
            ids.push_back(id);
    }
    return ids;
}

// Every command several times over, with arguments made up for its row.
std::vector<Command> MakeCommands(int rounds, uint64_t seed, std::deque<std::vector<uint8_t>>& arena,
                                  const std::vector<uint64_t>& dataSizes)
{
    std::mt19937_64 random(seed);
    std::vector<Command> commands;
    for (int round = 0; round < rounds; ++round)
    {
        for (uint32_t id : AssignedIds())
        {
            Command& command = commands.emplace_back();
            command.id = id;
            RandomSide side(random, command.args, arena, dataSizes);
            EXPECT_TRUE(TransferGfxCommandPayload(id, side));
        }
    }
    return commands;
}

::testing::AssertionResult SameArgs(uint32_t id, const GfxCommandArgs& written, const GfxCommandArgs& read)
{
    if (written.valueCount != read.valueCount || written.spanCount != read.spanCount)
        return ::testing::AssertionFailure() << id << ": counts differ";
    for (uint32_t i = 0; i < written.valueCount; ++i)
    {
        if (written.values[i] != read.values[i])
            return ::testing::AssertionFailure() << id << ": value " << i << " differs";
    }
    for (uint32_t i = 0; i < written.spanCount; ++i)
    {
        const GfxSpan& a = written.spans[i];
        const GfxSpan& b = read.spans[i];
        // An empty span may point anywhere; a null one must stay null.
        if (a.size != b.size || (a.data == nullptr && b.data != nullptr) ||
            (a.size != 0 && std::memcmp(a.data, b.data, static_cast<size_t>(a.size)) != 0))
            return ::testing::AssertionFailure() << id << ": span " << i << " differs: " << a.size << " vs " << b.size;
    }
    return ::testing::AssertionSuccess();
}

uint32_t WrittenTotal(const RingStreamBuffer& stream)
{
    return stream.GetPublishedWritePosition();
}

GfxCommandArgs Values(std::initializer_list<uint64_t> values)
{
    GfxCommandArgs args;
    for (uint64_t value : values)
        args.AddValue(value);
    return args;
}

TEST(GfxCommandStreamTest, TheTableHoldsTheAssignedIdsAndNoOthers)
{
    const uint32_t unassigned[] = {10021, 10022, 10023, 10024, 10025, 10028, 10029, 10042, 10047, 10122,
                                   10130, 10131, 10132, 10133, 10134, 10135, 10136, 10137, 10143, 10144,
                                   10145, 10146, 10147, 10148, 10149, 10150, 10151, 10178};
    for (uint32_t id : unassigned)
        EXPECT_EQ(GetGfxCommandName(id), nullptr) << id;
    EXPECT_EQ(AssignedIds().size(), 172u);
    EXPECT_STREQ(GetGfxCommandName(kGfxCommandSetWorldMatrix), "SetWorldMatrix");
    EXPECT_EQ(kGfxCommandWaitOnGPUFence, 10200u);
}

// Writer and reader on two threads through a 64 KiB ring: fields cross the
// ring's end, data of half the ring and more passes, so does data larger
// than the whole ring.
TEST(GfxCommandStreamTest, EveryCommandReadsBackWhatWasWrittenThroughARing)
{
    std::deque<std::vector<uint8_t>> arena;
    const std::vector<uint64_t> sizes = {0, 1, 7, 100, 4096, kRingBytes / 2, kRingBytes / 2 + 1, 70000};
    const std::vector<Command> commands = MakeCommands(6, 1234, arena, sizes);
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);

    std::thread writer([&] {
        for (const Command& command : commands)
        {
            EXPECT_TRUE(WriteGfxCommand(ring, command.id, command.args)) << command.id;
            ring.PublishWritten();
        }
    });
    GfxStreamReadContext context(kMemTest);
    GfxCommandArgs read;
    for (const Command& command : commands)
    {
        uint32_t id = 0;
        ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
        ASSERT_EQ(id, command.id);
        EXPECT_TRUE(SameArgs(id, command.args, read));
        ring.ReleaseRead();
    }
    writer.join();
}

// A display list is recorded into a growable buffer and replayed through a
// read-only view over its bytes: nothing is streamed there.
TEST(GfxCommandStreamTest, EveryCommandReadsBackFromARecordedList)
{
    std::deque<std::vector<uint8_t>> arena;
    const std::vector<uint64_t> sizes = {0, 3, 5000, 70000};
    const std::vector<Command> commands = MakeCommands(3, 99, arena, sizes);
    RingStreamBuffer recorded(RingStreamBuffer::kModeGrowable, 0, kMemTest);
    for (const Command& command : commands)
        ASSERT_TRUE(WriteGfxCommand(recorded, command.id, command.args)) << command.id;
    recorded.PublishWritten();

    RingStreamBuffer view(recorded.GetReadBuffer(), recorded.GetDataSize());
    GfxStreamReadContext context(kMemTest);
    GfxCommandArgs read;
    for (const Command& command : commands)
    {
        uint32_t id = 0;
        ASSERT_EQ(ReadGfxCommand(view, context, id, read), GfxReadResult::Read);
        ASSERT_EQ(id, command.id);
        EXPECT_TRUE(SameArgs(id, command.args, read));
    }
}

void* AllocateBlock(size_t size)
{
    return AllocateMemory(size, 64, kMemTest, 0, __FILE__, __LINE__);
}
void FreeBlock(void* block, size_t)
{
    FreeMemory(block, kMemTest);
}

TEST(GfxCommandStreamTest, EveryCommandReadsBackFromAChainOfBlocks)
{
    std::deque<std::vector<uint8_t>> arena;
    const std::vector<uint64_t> sizes = {0, 9, 2048, 2049, 9000};
    const std::vector<Command> commands = MakeCommands(3, 7, arena, sizes);
    BlockStreamBuffer blocks(kMemTest);
    blocks.Reset(4096, &AllocateBlock, &FreeBlock);
    for (const Command& command : commands)
    {
        ASSERT_TRUE(WriteGfxCommand(blocks, command.id, command.args)) << command.id;
        blocks.PublishWritten();
    }
    GfxStreamReadContext context(kMemTest);
    GfxCommandArgs read;
    for (const Command& command : commands)
    {
        uint32_t id = 0;
        ASSERT_EQ(ReadGfxCommand(blocks, context, id, read), GfxReadResult::Read);
        ASSERT_EQ(id, command.id);
        EXPECT_TRUE(SameArgs(id, command.args, read));
    }
}

TEST(GfxCommandStreamTest, APointerAtAnOddWordSkipsFourBytesOnBothSides)
{
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
    ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandCreateBlendState, Values({0x1122334455667788ull})));
    ring.PublishWritten();
    EXPECT_EQ(WrittenTotal(ring), 16u);
    const uint8_t* buffer = static_cast<const uint8_t*>(ring.GetReadBuffer());
    uint64_t stored = 0;
    std::memcpy(&stored, buffer + 8, 8);
    EXPECT_EQ(stored, 0x1122334455667788ull);

    GfxStreamReadContext context(kMemTest);
    GfxCommandArgs read;
    uint32_t id = 0;
    ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
    EXPECT_EQ(read.values[0], 0x1122334455667788ull);
    ring.ReleaseRead();
    EXPECT_EQ(ring.GetPublishedReadPosition(), 16u);
}

TEST(GfxCommandStreamTest, AFieldEndingAtTheRingsEndStaysAndTheNextStartsAtZero)
{
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
    const size_t fillers = (kRingBytes - 68) / 4;
    for (size_t i = 0; i < fillers; ++i)
        ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandInvalidateState, GfxCommandArgs()));
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    GfxCommandArgs world;
    world.AddSpan(matrix, sizeof(matrix));
    ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandSetWorldMatrix, world));
    ring.PublishWritten();

    GfxStreamReadContext context(kMemTest);
    GfxCommandArgs read;
    uint32_t id = 0;
    for (size_t i = 0; i < fillers; ++i)
        ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
    ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
    const uint8_t* buffer = static_cast<const uint8_t*>(ring.GetReadBuffer());
    EXPECT_EQ(read.spans[0].data, buffer + kRingBytes - 64);
    ring.ReleaseRead();

    ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandSetMaxQueuedFrames, Values({3})));
    ring.PublishWritten();
    uint32_t atStart = 0;
    std::memcpy(&atStart, buffer, 4);
    EXPECT_EQ(atStart, uint32_t(kGfxCommandSetMaxQueuedFrames));
    ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
    EXPECT_EQ(id, uint32_t(kGfxCommandSetMaxQueuedFrames));
    EXPECT_EQ(read.values[0], 3u);
}

// UploadTextureSubData2D: block 32, then data of n bytes.
GfxCommandArgs SubDataUpload(std::vector<uint8_t>& head, const std::vector<uint8_t>& data)
{
    head.assign(32, 0);
    const int32_t size = static_cast<int32_t>(data.size());
    std::memcpy(head.data() + 4, &size, 4);
    GfxCommandArgs args;
    args.AddSpan(head.data(), head.size());
    args.AddSpan(data.data(), data.size());
    return args;
}

TEST(GfxCommandStreamTest, HalfTheRingGoesInlineAndOneByteMoreIsStreamed)
{
    struct Case
    {
        size_t dataBytes;
        uint32_t total;
    };
    const Case cases[] = {
        {kRingBytes / 2, 4 + 32 + kRingBytes / 2},
        {kRingBytes / 2 + 1, 4 + 32 + 4 + kRingBytes / 2 + 4},
    };
    for (const Case& test : cases)
    {
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
        std::vector<uint8_t> data(test.dataBytes, 0x5A), head;
        ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandUploadTextureSubData2D, SubDataUpload(head, data)));
        ring.PublishWritten();
        EXPECT_EQ(WrittenTotal(ring), test.total) << test.dataBytes;
        GfxStreamReadContext context(kMemTest);
        GfxCommandArgs read;
        uint32_t id = 0;
        ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
        ASSERT_EQ(read.spans[1].size, test.dataBytes);
        EXPECT_EQ(std::memcmp(read.spans[1].data, data.data(), data.size()), 0);
    }
}

TEST(GfxCommandStreamTest, AGrowableCarrierNeverStreams)
{
    RingStreamBuffer recorded(RingStreamBuffer::kModeGrowable, 0, kMemTest);
    std::vector<uint8_t> data(100000, 0x33), head;
    ASSERT_TRUE(WriteGfxCommand(recorded, kGfxCommandUploadTextureSubData2D, SubDataUpload(head, data)));
    EXPECT_EQ(recorded.GetDataSize(), 4u + 32u + 100000u);
}

TEST(GfxCommandStreamTest, SizesOfZero)
{
    GfxStreamReadContext context(kMemTest);
    GfxCommandArgs read;
    uint32_t id = 0;
    {
        // Streamed data of 0 bytes is its length word alone.
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
        GfxCommandArgs program = Values({0xABCDull, 0});
        program.AddSpan(nullptr, 0);
        ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandCreateComputeProgram, program));
        ring.PublishWritten();
        EXPECT_EQ(WrittenTotal(ring), 28u);
        ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
        ring.ReleaseRead();
        EXPECT_EQ(ring.GetPublishedReadPosition(), 28u);
    }
    {
        // A constant-buffer update without data reads a null pointer.
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
        uint64_t head[2] = {77, 0};
        GfxCommandArgs update;
        update.AddSpan(head, sizeof(head));
        update.AddSpan(nullptr, 0);
        ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandUpdateConstantBuffer, update));
        ring.PublishWritten();
        EXPECT_EQ(WrittenTotal(ring), 24u);
        ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
        ASSERT_EQ(read.spanCount, 2u);
        EXPECT_EQ(read.spans[1].data, nullptr);
    }
    {
        // A marker callback without bytes carries its data pointer instead.
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
        ASSERT_TRUE(
            WriteGfxCommand(ring, kGfxCommandInsertCustomMarkerCallbackAndData, Values({0x10, 5, 0, 0xDA7Aull})));
        ring.PublishWritten();
        EXPECT_EQ(WrittenTotal(ring), 40u);
        ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
        ASSERT_EQ(read.valueCount, 4u);
        EXPECT_EQ(read.values[3], 0xDA7Aull);
    }
}

TEST(GfxCommandStreamTest, AnUnassignedIdIsNotHandledAndReadsNoPayload)
{
    const uint32_t ids[] = {10021, 10178, 10000, 10201, 0};
    for (uint32_t unassigned : ids)
    {
        orvix::test::EngineMessageCapture capture;
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
        std::memcpy(ring.ReserveField(4, 4), &unassigned, 4);
        ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandSetMaxQueuedFrames, Values({9})));
        ring.PublishWritten();
        GfxStreamReadContext context(kMemTest);
        GfxCommandArgs read;
        uint32_t id = 0;
        EXPECT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::NotHandled);
        EXPECT_EQ(id, unassigned);
        EXPECT_EQ(capture.CountStartingWith("Gfx command not handled: " + std::to_string(unassigned)), 1);
        ASSERT_EQ(ReadGfxCommand(ring, context, id, read), GfxReadResult::Read);
        EXPECT_EQ(id, uint32_t(kGfxCommandSetMaxQueuedFrames));
        EXPECT_EQ(read.values[0], 9u);
    }
}

TEST(GfxCommandStreamTest, ArgumentsThatDoNotMatchTheRowAreRefusedBeforeAnythingIsWritten)
{
    std::vector<uint8_t> small(8, 0);
    GfxCommandArgs tooManyHandles = Values({17});
    for (int i = 0; i < 17; ++i)
        tooManyHandles.AddValue(i + 1);
    GfxCommandArgs missingSpan;
    GfxCommandArgs shortBlock;
    shortBlock.AddSpan(small.data(), small.size());
    GfxCommandArgs extraValue = Values({1, 2});
    struct Case
    {
        uint32_t id;
        const GfxCommandArgs* args;
    };
    const Case cases[] = {
        {kGfxCommandCreateComputeConstantBuffers, &tooManyHandles},
        {kGfxCommandSetWorldMatrix, &missingSpan},
        {kGfxCommandSetWorldMatrix, &shortBlock},
        {kGfxCommandSetMaxQueuedFrames, &extraValue},
        {10021, &missingSpan},
    };
    for (const Case& test : cases)
    {
        orvix::test::EngineMessageCapture capture;
        RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemTest);
        EXPECT_FALSE(WriteGfxCommand(ring, test.id, *test.args)) << test.id;
        EXPECT_EQ(capture.CountStartingWith("Gfx command " + std::to_string(test.id)), 1);
        ring.PublishWritten();
        EXPECT_EQ(WrittenTotal(ring), 0u);
    }
}

TEST(GfxCommandStreamTest, AFieldLargerThanTheRingIsRefused)
{
    orvix::test::EngineMessageCapture capture;
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, 4096, kMemTest);
    std::vector<uint8_t> bytes(5000, 1);
    GfxCommandArgs args = Values({bytes.size()});
    args.AddSpan(bytes.data(), bytes.size());
    EXPECT_FALSE(WriteGfxCommand(ring, kGfxCommandSetShaderPropertiesCopied, args));
    ring.PublishWritten();
    EXPECT_EQ(WrittenTotal(ring), 0u);
}
} // namespace
