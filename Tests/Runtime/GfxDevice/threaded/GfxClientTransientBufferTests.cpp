#include "Runtime/GfxDevice/threaded/GfxClientTransientBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/RingStreamBuffer.h"
#include "Tests/Runtime/GfxDevice/threaded/JobSpyGfxDevice.h"

namespace
{
std::vector<uint8_t> Bytes(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 8));
    return bytes;
}

uint32_t Word(const GfxSpan& span, uint32_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(span.data) + offset, sizeof(value));
    return value;
}

// A recording client with no worker thread: the test thread reads what it
// recorded, up to a Flush marker that closes every case.
class RecordedCommands
{
public:
    RecordedCommands() : m_Mode(GetGfxThreadingMode())
    {
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        recorder = new (kMemGfxDevice, 32, __FILE__, __LINE__) GfxCommandRecorder(kMemGfxDevice, 0, 256 * 1024);
        buffer = recorder->GetTransientGeometryBuffer();
    }
    ~RecordedCommands()
    {
        DeleteLabelled(recorder, kMemGfxDevice);
        SetGfxThreadingMode(m_Mode);
    }
    struct Command
    {
        uint32_t id;
        std::vector<std::vector<uint8_t>> spans;
    };
    // Everything recorded since the last call.
    std::vector<Command> Take()
    {
        recorder->Flush();
        std::vector<Command> commands;
        for (;;)
        {
            uint32_t id = 0;
            GfxCommandArgs args;
            EXPECT_EQ(ReadGfxCommand(*recorder->GetCommandStream(), m_Context, id, args), GfxReadResult::Read);
            if (id == kGfxCommandFlush)
                break;
            Command command{id, {}};
            for (uint32_t i = 0; i < args.spanCount; ++i)
            {
                const auto* data = static_cast<const uint8_t*>(args.spans[i].data);
                command.spans.emplace_back(data, data + args.spans[i].size);
            }
            commands.push_back(command);
        }
        recorder->GetCommandStream()->ReleaseRead();
        return commands;
    }

    GfxCommandRecorder* recorder = nullptr;
    TransientGeometryBuffer* buffer = nullptr;

private:
    int m_Mode;
    GfxStreamReadContext m_Context{kMemTest};
};
} // namespace

TEST(GfxClientTransientBufferTest, TheRecordingClientMakesAClientBuffer)
{
    RecordedCommands recorded;
    ASSERT_NE(recorded.buffer, nullptr);
    auto* client = dynamic_cast<ClientTransientGeometryBuffer*>(recorded.buffer);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(pthread_equal(client->GetOwnerThread(), pthread_self()));
}

// Which releases reach the worker: only those that carry vertices, and
// indices too when the chunk asked for them.
TEST(GfxClientTransientBufferTest, OnlyAReleaseWithEverythingItAskedForIsRecorded)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t indices;
        uint32_t verticesWritten;
        uint32_t indicesWritten;
        bool recorded;
    };
    const Case cases[] = {
        {4, 0, 0, 0, false}, {4, 6, 4, 0, false}, {4, 6, 0, 6, false},
        {4, 0, 4, 0, true},  {4, 6, 3, 6, true},  {4, 6, 9, 99, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.vertices << " " << test.indices << " " << test.verticesWritten << " "
                                        << test.indicesWritten);
        RecordedCommands recorded;
        TransientGeometryChunk chunk;
        ASSERT_TRUE(recorded.buffer->GetChunk(12, test.vertices, 2, test.indices, kPrimitiveTriangles, chunk));
        const std::vector<uint8_t> vertices = Bytes(12 * test.vertices, 3);
        const std::vector<uint8_t> indices = Bytes(2 * test.indices, 9);
        std::memcpy(chunk.vertices, vertices.data(), vertices.size());
        if (test.indices != 0)
            std::memcpy(chunk.indices, indices.data(), indices.size());
        recorded.buffer->ReleaseChunk(chunk, test.verticesWritten, test.indicesWritten);
        const std::vector<RecordedCommands::Command> commands = recorded.Take();
        if (!test.recorded)
        {
            EXPECT_TRUE(commands.empty());
            continue;
        }
        ASSERT_EQ(commands.size(), 1u);
        const RecordedCommands::Command& release = commands[0];
        EXPECT_EQ(release.id, kGfxCommandReleaseTransientChunk);
        ASSERT_EQ(release.spans[0].size(), 48u);
        const GfxSpan head{release.spans[0].data(), 48};
        // Never more than the chunk has room for.
        const uint32_t sentVertices = std::min(test.verticesWritten, test.vertices);
        const uint32_t sentIndices = std::min(test.indicesWritten, test.indices);
        EXPECT_EQ(Word(head, 0), 12u);
        EXPECT_EQ(Word(head, 4), 2u);
        EXPECT_EQ(Word(head, 8), sentVertices);
        EXPECT_EQ(Word(head, 12), sentIndices);
        EXPECT_EQ(Word(head, 16), uint32_t(kPrimitiveTriangles));
        uint8_t descriptor[24];
        WriteTransientChunkDescriptor(chunk, descriptor);
        EXPECT_EQ(std::memcmp(release.spans[0].data() + 24, descriptor, 24), 0);
        ASSERT_EQ(release.spans.size(), sentIndices != 0 ? 3u : 2u);
        EXPECT_EQ(release.spans[1], std::vector<uint8_t>(vertices.begin(), vertices.begin() + 12 * sentVertices));
        if (sentIndices != 0)
        {
            EXPECT_EQ(release.spans[2], std::vector<uint8_t>(indices.begin(), indices.begin() + 2 * sentIndices));
        }
    }
}

// Vertex and index bytes take the streamed form whatever their size: the
// reader of a streamed field would not read an inline one.
TEST(GfxClientTransientBufferTest, ChunkBytesAreStreamedEvenWhenSmall)
{
    RecordedCommands recorded;
    TransientGeometryChunk chunk;
    ASSERT_TRUE(recorded.buffer->GetChunk(4, 1, 2, 2, kPrimitiveLines, chunk));
    ASSERT_FALSE(GfxDataIsStreamed(*recorded.recorder->GetCommandStream(), 4));
    std::memset(chunk.vertices, 0xAB, 4);
    std::memset(chunk.indices, 0xCD, 4);
    recorded.buffer->ReleaseChunk(chunk, 1, 2);
    const std::vector<RecordedCommands::Command> commands = recorded.Take();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].spans[1], std::vector<uint8_t>(4, 0xAB));
    EXPECT_EQ(commands[0].spans[2], std::vector<uint8_t>(4, 0xCD));
}

TEST(GfxClientTransientBufferTest, DrawsWithoutAnythingToDrawRecordNothing)
{
    RecordedCommands recorded;
    TransientGeometryChunk chunk;
    ASSERT_TRUE(recorded.buffer->GetChunk(12, 4, 0, 0, kPrimitiveTriangles, chunk));
    recorded.buffer->ReleaseChunk(chunk, 0, 0);
    recorded.buffer->DrawChunk(chunk, 1, 1, nullptr, nullptr, 0);
    DrawBuffersRange empty = {};
    recorded.buffer->DrawChunk(chunk, 1, 1, nullptr, &empty, 1);
    EXPECT_TRUE(recorded.Take().empty());
}

TEST(GfxClientTransientBufferTest, ADrawCarriesItsRecordAndTheFirstSixFieldsOfEachRange)
{
    RecordedCommands recorded;
    TransientGeometryChunk chunk;
    ASSERT_TRUE(recorded.buffer->GetChunk(16, 3, 2, 3, kPrimitiveTriangles, chunk));
    std::memset(chunk.vertices, 1, 48);
    std::memset(chunk.indices, 0, 6);
    recorded.buffer->ReleaseChunk(chunk, 3, 3);
    auto* declaration = reinterpret_cast<VertexDeclaration*>(uintptr_t(0x1234560));
    const DrawBuffersRange ranges[2] = {{kPrimitiveTriangles, 0, 3, 0, 0, 3, 7, 9}, {kPrimitiveLines, 1, 2, 3, 4, 5, 6, 7}};
    recorded.buffer->DrawChunk(chunk, 0x15, 0x3F, declaration, ranges, 2);
    recorded.buffer->DrawChunk(chunk, 0x15, 0x3F, declaration, nullptr, 0);
    const std::vector<RecordedCommands::Command> commands = recorded.Take();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].id, kGfxCommandDrawTransientChunk);
    ASSERT_EQ(commands[1].spans[0].size(), 48u);
    const GfxSpan head{commands[1].spans[0].data(), 48};
    EXPECT_EQ(Word(head, 0), 0x15u);
    EXPECT_EQ(Word(head, 4), 0x3Fu);
    uint64_t declarationBits = 0;
    std::memcpy(&declarationBits, commands[1].spans[0].data() + 8, 8);
    EXPECT_EQ(declarationBits, 0x1234560u);
    uint8_t descriptor[24];
    WriteTransientChunkDescriptor(chunk, descriptor);
    EXPECT_EQ(std::memcmp(commands[1].spans[0].data() + 16, descriptor, 24), 0);
    EXPECT_EQ(Word(head, 40), 2u);
    ASSERT_EQ(commands[1].spans[1].size(), 48u);
    EXPECT_EQ(std::memcmp(commands[1].spans[1].data(), &ranges[0], 24), 0);
    EXPECT_EQ(std::memcmp(commands[1].spans[1].data() + 24, &ranges[1], 24), 0);
    // Without records: the whole chunk.
    EXPECT_EQ(Word(GfxSpan{commands[2].spans[0].data(), 48}, 40), 0u);
    EXPECT_TRUE(commands[2].spans[1].empty());
}

TEST(GfxClientTransientBufferTest, ARequestTooLargeForMemoryFails)
{
    RecordedCommands recorded;
    auto* client = static_cast<ClientTransientGeometryBuffer*>(recorded.buffer);
    TransientGeometryChunk chunk;
    EXPECT_FALSE(recorded.buffer->GetChunk(0xFFFFFFFFu, 0xFFFFFFFFu, 2, 4, kPrimitiveTriangles, chunk));
    EXPECT_FALSE(client->IsChunkValid());
    EXPECT_EQ(chunk.vertices, nullptr);
    recorded.buffer->ReleaseChunk(chunk, 0, 0);
    EXPECT_TRUE(recorded.Take().empty());
}

// Mode 1: nothing is recorded, the three operations reach the real buffer.
TEST(GfxClientTransientBufferTest, WithoutAWorkerEveryOperationReachesTheRealBuffer)
{
    SetGfxThreadingMode(kGfxThreadingModeNonThreaded);
    auto* spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) JobSpyGfxDevice();
    GfxCommandRecorder* client = CreateRecordingClient(spy, 0);
    ASSERT_NE(client, nullptr);
    spy->ClearCalls();
    TransientGeometryBuffer* buffer = client->GetTransientGeometryBuffer();
    ASSERT_NE(buffer, nullptr);
    TransientGeometryChunk chunk;
    ASSERT_TRUE(buffer->GetChunk(8, 2, 2, 3, kPrimitiveTriangles, chunk));
    const std::vector<uint8_t> vertices = Bytes(16, 5);
    std::memcpy(chunk.vertices, vertices.data(), 16);
    std::memset(chunk.indices, 0, 6);
    buffer->ReleaseChunk(chunk, 2, 3);
    buffer->DrawChunk(chunk, 1, 2, nullptr, nullptr, 0);
    const std::string sum = ChunkChecksum(vertices.data(), 16);
    EXPECT_EQ(spy->CallTexts(), (std::vector<std::string>{"GetChunk 8 2 2 3 0",
                                                          "ReleaseChunk 2 3 " + sum + " " + ChunkChecksum(chunk.indices, 6),
                                                          "DrawChunk 1 2 (nil) " + sum + " 0"}));
    for (const SpyCall& call : spy->Calls())
        EXPECT_EQ(call.thread, "main");
    DeleteLabelled(client, kMemGfxDevice);
    SetRealGfxDevice(nullptr);
    SetGfxThreadingMode(0);
}

// Mode 2 with the worker thread: the chunk is rebuilt in the real buffer,
// also one larger than the whole ring, and drawn with its records.
TEST(GfxClientTransientBufferTest, TheWorkerRebuildsAndDrawsTheChunkInTheRealBuffer)
{
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    auto* spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) JobSpyGfxDevice();
    GfxCommandRecorder* client = CreateRecordingClient(spy, 64 * 1024);
    spy->ClearCalls();
    TransientGeometryBuffer* buffer = client->GetTransientGeometryBuffer();
    std::vector<std::string> expected;
    const uint32_t vertexCounts[] = {3, 20000};
    for (uint32_t vertexCount : vertexCounts)
    {
        TransientGeometryChunk chunk;
        ASSERT_TRUE(buffer->GetChunk(12, vertexCount, 2, 6, kPrimitiveTriangles, chunk));
        const std::vector<uint8_t> vertices = Bytes(12 * size_t(vertexCount), uint8_t(vertexCount));
        const std::vector<uint8_t> indices = Bytes(12, 1);
        std::memcpy(chunk.vertices, vertices.data(), vertices.size());
        std::memcpy(chunk.indices, indices.data(), indices.size());
        buffer->ReleaseChunk(chunk, vertexCount, 6);
        const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, vertexCount, 1, 0};
        buffer->DrawChunk(chunk, 3, 5, nullptr, &range, 1);
        const std::string sum = ChunkChecksum(vertices.data(), vertices.size());
        char text[160];
        std::snprintf(text, sizeof(text), "GetChunk 12 %u 2 6 0", vertexCount);
        expected.push_back(text);
        expected.push_back("ReleaseChunk " + std::to_string(vertexCount) + " 6 " + sum + " " +
                           ChunkChecksum(indices.data(), 12));
        std::snprintf(text, sizeof(text), "DrawChunk 3 5 (nil) %s 1 {0 0 6 0 0 %u 0}", sum.c_str(), vertexCount);
        expected.push_back(text);
    }
    client->FinishRendering();
    std::vector<std::string> calls = spy->CallTexts();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "FinishRendering");
    calls.pop_back();
    EXPECT_EQ(calls, expected);
    for (const SpyCall& call : spy->Calls())
        EXPECT_EQ(call.thread, "worker") << call.call;
    DeleteLabelled(client, kMemGfxDevice);
    SetRealGfxDevice(nullptr);
    SetRealGfxDeviceThread(CurrentThreadId());
    SetGfxThreadingMode(0);
}

// The client numbers its own chunks by frame, the worker advances the real
// buffer in step; without a worker the real buffer advances at once.
TEST(GfxClientTransientBufferTest, AFrameAdvancesTheClientBufferAndTheRealOne)
{
    const int modes[] = {kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded};
    for (int mode : modes)
    {
        SCOPED_TRACE(mode);
        SetGfxThreadingMode(mode);
        auto* spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) JobSpyGfxDevice();
        GfxCommandRecorder* client = CreateRecordingClient(spy, 64 * 1024);
        client->AdvanceTransientGeometryFrame(41);
        client->FinishRendering();
        EXPECT_EQ(client->GetTransientGeometryBuffer()->GetFrameNumber(), 42u);
        EXPECT_EQ(spy->GetTransientGeometryBuffer()->GetFrameNumber(), 42u);
        DeleteLabelled(client, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThreadId());
    }
    SetGfxThreadingMode(0);
}
