// The recording client and its worker against the same calls carried to a
// consumer thread by moodycamel::BlockingReaderWriterQueue: a million
// SetWorldMatrix + DrawBuffers pairs replayed on the null device, and a
// fence round trip against a queue ping-pong.

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>
#include <readerwriterqueue/readerwriterqueue.h>

#include <cstdint>
#include <thread>

namespace
{
constexpr int kPairs = 500000;
constexpr int kRoundTrips = 20000;

struct ThreadedNullDevice
{
    ThreadedNullDevice()
    {
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        recorder = CreateRecordingClient(CreateNullGfxDevice(), kGfxMainCommandRingSize);
        GfxBufferDesc desc;
        desc.size = 4096;
        desc.target = 1;
        buffer = recorder->CreateBuffer(desc, nullptr, 0);
    }
    ~ThreadedNullDevice()
    {
        recorder->DeleteBuffer(buffer);
        DeleteLabelled(recorder, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThreadId());
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    GfxCommandRecorder* recorder;
    DeviceBuffer* buffer;
};

Matrix4x4f WorldMatrix(int i)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[12] = float(i);
    return matrix;
}

void BM_RecorderPairsReplayedByTheWorker(benchmark::State& state)
{
    ThreadedNullDevice device;
    DrawBuffersRange range = {};
    range.vertexCount = 3;
    for (auto _ : state)
    {
        const VertexStreamSource stream{device.buffer, 16};
        for (int i = 0; i < kPairs; ++i)
        {
            device.recorder->SetWorldMatrix(WorldMatrix(i));
            device.recorder->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, nullptr, 1);
        }
        device.recorder->WaitOnCPUFence(device.recorder->InsertCPUFence());
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_RecorderPairsReplayedByTheWorker)->UseRealTime()->Unit(benchmark::kMillisecond);

struct QueuedCall
{
    uint32_t kind; // 0 world matrix, 1 draw, 2 stop
    Matrix4x4f matrix;
    DeviceBuffer* buffer;
    uint32_t stride;
    DrawBuffersRange range;
};

void BM_QueuePairsRunByAConsumer(benchmark::State& state)
{
    GfxDevice* real = CreateNullGfxDevice();
    GfxBufferDesc desc;
    desc.size = 4096;
    desc.target = 1;
    DeviceBuffer* buffer = real->CreateBuffer(desc, nullptr, 0);
    moodycamel::BlockingReaderWriterQueue<QueuedCall> queue(kGfxMainCommandRingSize / sizeof(QueuedCall));
    DrawBuffersRange range = {};
    range.vertexCount = 3;
    for (auto _ : state)
    {
        std::thread consumer([&] {
            QueuedCall call;
            for (;;)
            {
                queue.wait_dequeue(call);
                if (call.kind == 2)
                    break;
                if (call.kind == 0)
                    real->SetWorldMatrix(call.matrix);
                else
                {
                    const VertexStreamSource stream{call.buffer, call.stride};
                    real->DrawBuffers(nullptr, 0, &stream, 1, &call.range, 1, nullptr, 1);
                }
            }
        });
        for (int i = 0; i < kPairs; ++i)
        {
            QueuedCall world = {};
            world.kind = 0;
            world.matrix = WorldMatrix(i);
            queue.enqueue(world);
            QueuedCall draw = {};
            draw.kind = 1;
            draw.buffer = buffer;
            draw.stride = 16;
            draw.range = range;
            queue.enqueue(draw);
        }
        QueuedCall stop = {};
        stop.kind = 2;
        queue.enqueue(stop);
        consumer.join();
    }
    real->DeleteBuffer(buffer);
    DeleteLabelled(real, kMemGfxDevice);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_QueuePairsRunByAConsumer)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RecorderFenceRoundTrip(benchmark::State& state)
{
    ThreadedNullDevice device;
    for (auto _ : state)
    {
        for (int i = 0; i < kRoundTrips; ++i)
            device.recorder->WaitOnCPUFence(device.recorder->InsertCPUFence());
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_RecorderFenceRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QueuePingPong(benchmark::State& state)
{
    moodycamel::BlockingReaderWriterQueue<uint32_t> there(64);
    moodycamel::BlockingReaderWriterQueue<uint32_t> back(64);
    for (auto _ : state)
    {
        std::thread peer([&] {
            uint32_t value = 0;
            for (int i = 0; i < kRoundTrips; ++i)
            {
                there.wait_dequeue(value);
                back.enqueue(value);
            }
        });
        uint32_t value = 0;
        for (int i = 0; i < kRoundTrips; ++i)
        {
            there.enqueue(uint32_t(i));
            back.wait_dequeue(value);
        }
        peer.join();
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_QueuePingPong)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
