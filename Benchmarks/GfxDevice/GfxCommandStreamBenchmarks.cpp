// The threaded device's command stream against
// moodycamel::BlockingReaderWriterQueue carrying the same records: one
// thread writes a million commands (a world matrix, then a draw), with a
// 1 MiB streamed upload every 20,000 commands, and another reads them.

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threading/RingStreamBuffer.h"

#include <benchmark/benchmark.h>
#include <readerwriterqueue/readerwriterqueue.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr int kCommands = 1000000;
constexpr int kUploadEvery = 20000;
constexpr size_t kUploadBytes = 1 << 20;
constexpr size_t kRingBytes = 8 << 20;
constexpr int kReleaseEvery = 64;

struct DrawPayload
{
    uint8_t head[40];
    uint8_t stream[16];
    uint8_t range[32];
};

struct Payloads
{
    Payloads() : upload(kUploadBytes, 0x5A)
    {
        for (int i = 0; i < 16; ++i)
            matrix[i] = float(i);
        std::memset(&draw, 0, sizeof(draw));
        const uint32_t one = 1;
        std::memcpy(draw.head + 12, &one, 4);
        std::memcpy(draw.head + 16, &one, 4);
    }
    float matrix[16];
    DrawPayload draw;
    std::vector<uint8_t> upload;
};

void BM_GfxCommandStream(benchmark::State& state)
{
    const Payloads payloads;
    RingStreamBuffer ring(RingStreamBuffer::kModeThreaded, kRingBytes, kMemThread);
    GfxCommandArgs world, draw, upload;
    world.AddSpan(payloads.matrix, sizeof(payloads.matrix));
    draw.AddSpan(payloads.draw.head, 40);
    draw.AddSpan(payloads.draw.stream, 16);
    draw.AddSpan(payloads.draw.range, 32);
    upload.AddValue(0x1234);
    upload.AddValue(kUploadBytes);
    upload.AddSpan(payloads.upload.data(), kUploadBytes);
    for (auto _ : state)
    {
        std::thread reader([&] {
            GfxStreamReadContext context(kMemThread);
            GfxCommandArgs args;
            uint64_t sum = 0;
            const int total = kCommands + kCommands / kUploadEvery;
            for (int i = 0; i < total; ++i)
            {
                uint32_t id = 0;
                if (ReadGfxCommand(ring, context, id, args) != GfxReadResult::Read)
                    break;
                sum += id + static_cast<const uint8_t*>(args.spans[0].data)[1];
                if (i % kReleaseEvery == 0)
                    ring.ReleaseRead();
            }
            ring.ReleaseRead();
            benchmark::DoNotOptimize(sum);
        });
        for (int i = 0; i < kCommands; i += 2)
        {
            WriteGfxCommand(ring, kGfxCommandSetWorldMatrix, world);
            WriteGfxCommand(ring, kGfxCommandDrawBuffers, draw);
            // Draws publish; state setters do not.
            ring.PublishWritten();
            if ((i + 2) % kUploadEvery == 0)
            {
                WriteGfxCommand(ring, kGfxCommandCreateComputeProgram, upload);
                ring.PublishWritten();
            }
        }
        reader.join();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_GfxCommandStream)->UseRealTime()->Unit(benchmark::kMillisecond);

struct QueueRecord
{
    uint32_t id;
    uint32_t size;
    uint8_t payload[120];
};
static_assert(sizeof(QueueRecord) == 128);

void BM_BlockingReaderWriterQueue(benchmark::State& state)
{
    const Payloads payloads;
    moodycamel::BlockingReaderWriterQueue<QueueRecord> queue(kRingBytes / sizeof(QueueRecord));
    constexpr size_t kChunk = sizeof(QueueRecord::payload);
    const size_t uploadRecords = (kUploadBytes + kChunk - 1) / kChunk;
    for (auto _ : state)
    {
        std::thread reader([&] {
            QueueRecord record;
            uint64_t sum = 0;
            std::vector<uint8_t> gathered(kUploadBytes);
            const size_t total = kCommands + (kCommands / kUploadEvery) * uploadRecords;
            for (size_t i = 0; i < total; ++i)
            {
                queue.wait_dequeue(record);
                if (record.id == kGfxCommandCreateComputeProgram)
                {
                    const size_t offset = size_t(record.size) * kChunk;
                    const size_t bytes = kUploadBytes - offset < kChunk ? kUploadBytes - offset : kChunk;
                    std::memcpy(gathered.data() + offset, record.payload, bytes);
                }
                sum += record.id + record.payload[1];
            }
            benchmark::DoNotOptimize(sum);
        });
        QueueRecord world = {kGfxCommandSetWorldMatrix, 64, {}};
        std::memcpy(world.payload, payloads.matrix, 64);
        QueueRecord draw = {kGfxCommandDrawBuffers, 88, {}};
        std::memcpy(draw.payload, &payloads.draw, sizeof(payloads.draw));
        for (int i = 0; i < kCommands; i += 2)
        {
            queue.enqueue(world);
            queue.enqueue(draw);
            if ((i + 2) % kUploadEvery == 0)
            {
                QueueRecord chunk = {kGfxCommandCreateComputeProgram, 0, {}};
                for (size_t c = 0; c < uploadRecords; ++c)
                {
                    const size_t offset = c * kChunk;
                    const size_t bytes = kUploadBytes - offset < kChunk ? kUploadBytes - offset : kChunk;
                    chunk.size = static_cast<uint32_t>(c);
                    std::memcpy(chunk.payload, payloads.upload.data() + offset, bytes);
                    queue.enqueue(chunk);
                }
            }
        }
        reader.join();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_BlockingReaderWriterQueue)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
