#include "Runtime/GfxDevice/threaded/GfxJobClientDevices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ClientDeviceRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxStreamBlockPool.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/RingStreamBuffer.h"
#include "Tests/Runtime/GfxDevice/threaded/JobSpyGfxDevice.h"

namespace
{
constexpr size_t kJobsRing = 256 * 1024;

// Mode 3 as the player runs it: job workers, the recording client over the
// spy and its worker thread, the stream block pool.
class GraphicsJobsOverSpy
{
public:
    explicit GraphicsJobsOverSpy(int mode = kGfxThreadingModeLegacyJobs)
    {
        CreateJobScheduler("Test", "Test Worker", 3);
        CreateStreamBlockPool();
        SetGfxThreadingMode(mode);
        spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) JobSpyGfxDevice();
        recorder = CreateRecordingClient(spy, kJobsRing);
        SetGfxDeviceForThread(recorder);
        spy->ClearCalls();
    }
    ~GraphicsJobsOverSpy()
    {
        ClientDeviceRegistry::ReleaseAll(recorder);
        SetGfxDeviceForThread(nullptr);
        DeleteLabelled(recorder, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThreadId());
        SetGfxThreadingMode(0);
        DestroyStreamBlockPool();
        DestroyJobScheduler();
    }
    // The worker has replayed everything so far, the jobs have ended.
    void Finish()
    {
        recorder->FinishRendering();
        recorder->SyncAsyncJobs();
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : spy->CallTexts())
        {
            if (call.compare(0, prefix.size(), prefix) == 0)
                calls.push_back(call);
        }
        return calls;
    }

    JobSpyGfxDevice* spy = nullptr;
    GfxCommandRecorder* recorder = nullptr;
};

struct WorldCommand : AsyncRenderCommand
{
    float value = 0;
    int matrices = 1;
    int delayMilliseconds = 0;
    GfxDevice* ranOn = nullptr;
    std::atomic<bool>* gate = nullptr;
    bool finishOnItsDevice = false;
};

Matrix4x4f Translation(float x)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[12] = x;
    return matrix;
}

void RecordWorld(AsyncRenderCommand* base, void*)
{
    auto* command = static_cast<WorldCommand*>(base);
    if (command->gate != nullptr)
    {
        while (!command->gate->load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (command->delayMilliseconds != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(command->delayMilliseconds));
    command->ranOn = &GetGfxDevice();
    for (int i = 0; i < command->matrices; ++i)
        GetGfxDevice().SetWorldMatrix(Translation(command->value + float(i)));
    if (command->finishOnItsDevice)
        GetGfxDevice().FinishRendering();
}

void OpenGateLater(std::atomic<bool>& gate, int milliseconds)
{
    std::thread([&gate, milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        gate.store(true, std::memory_order_release);
    }).detach();
}

// Reads one published command of a stream that the test thread both
// writes and reads.
uint32_t ReadCommand(RingStreamBuffer& stream, GfxStreamReadContext& context, GfxCommandArgs& args)
{
    uint32_t id = 0;
    EXPECT_EQ(ReadGfxCommand(stream, context, id, args), GfxReadResult::Read);
    return id;
}

} // namespace

// The state refresh is all that a call without jobs records, and it is
// published: the worker would see it at once.
TEST(GfxJobClientDevicesTest, ExecuteAsyncWithoutCommandsRecordsOnlyTheStateRefreshInModeThree)
{
    SetGfxThreadingMode(kGfxThreadingModeLegacyJobs);
    {
        GfxCommandRecorder recorder(kMemGfxDevice, 0, 64 * 1024);
        recorder.SetInvertCulling(true);
        recorder.SetForceCullMode(2);
        recorder.SetUserDepthBias(1.5f, 0.25f);
        recorder.SetSRGBWrite(true);
        recorder.SetInvertProjectionMatrix(true);
        recorder.Flush();
        RingStreamBuffer& stream = *recorder.GetCommandStream();
        GfxStreamReadContext context(kMemTest);
        GfxCommandArgs args;
        while (ReadCommand(stream, context, args) != kGfxCommandFlush)
        {
        }
        const uint32_t publishedBefore = stream.GetPublishedWritePosition();

        recorder.ExecuteAsync(0, &RecordWorld, nullptr, nullptr, nullptr);

        EXPECT_NE(stream.GetPublishedWritePosition(), publishedBefore);
        EXPECT_EQ(ReadCommand(stream, context, args), kGfxCommandSetInvertProjectionMatrix);
        EXPECT_EQ(args.values[0], 1u);
        EXPECT_EQ(ReadCommand(stream, context, args), kGfxCommandSetInvertCulling);
        EXPECT_EQ(args.values[0], 1u);
        EXPECT_EQ(ReadCommand(stream, context, args), kGfxCommandSetForceCullMode);
        EXPECT_EQ(args.values[0], 2u);
        EXPECT_EQ(ReadCommand(stream, context, args), kGfxCommandSetUserDepthBias);
        float bias[2] = {};
        std::memcpy(bias, args.spans[0].data, sizeof(bias));
        EXPECT_EQ(bias[0], 1.5f);
        EXPECT_EQ(bias[1], 0.25f);
        EXPECT_EQ(ReadCommand(stream, context, args), kGfxCommandSetSRGBWrite);
        EXPECT_EQ(args.values[0], 1u);
        // Nothing else: everything published has been read.
        stream.ReleaseRead();
        EXPECT_EQ(stream.GetPublishedReadPosition(), stream.GetPublishedWritePosition());
        EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 0u);
    }
    SetGfxThreadingMode(0);
}

TEST(GfxJobClientDevicesTest, ExecuteAsyncInModeTwoRunsTheCallbacksHereAndRecordsNothing)
{
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    {
        GfxCommandRecorder recorder(kMemGfxDevice, 0, 64 * 1024);
        RingStreamBuffer& stream = *recorder.GetCommandStream();
        WorldCommand commands[2];
        commands[0].value = 1;
        commands[1].value = 2;
        AsyncRenderCommand* list[2] = {&commands[0], &commands[1]};
        pthread_t self = pthread_self();
        recorder.ExecuteAsync(2, [](AsyncRenderCommand* command, void* thread) {
            EXPECT_TRUE(pthread_equal(*static_cast<pthread_t*>(thread), pthread_self()));
            static_cast<WorldCommand*>(command)->ranOn = command->device;
        }, list, &self, nullptr);
        EXPECT_EQ(commands[0].ranOn, &recorder);
        EXPECT_EQ(commands[1].ranOn, &recorder);
        // Only the marker follows what was there before.
        recorder.Flush();
        GfxStreamReadContext context(kMemTest);
        GfxCommandArgs args;
        EXPECT_EQ(ReadCommand(stream, context, args), kGfxCommandFlush);
        stream.ReleaseRead();
        EXPECT_EQ(stream.GetPublishedReadPosition(), stream.GetPublishedWritePosition());
        EXPECT_EQ(ClientDeviceRegistry::GetInUseCount() + ClientDeviceRegistry::GetFreeCount(), 0u);
    }
    SetGfxThreadingMode(0);
}

// Jobs finish in any order; the worker replays their streams in the order of
// the main stream, each followed by the main device's state refresh.
TEST(GfxJobClientDevicesTest, JobStreamsAreReplayedInMainStreamOrderAndTheirDevicesReused)
{
    GraphicsJobsOverSpy jobs;
    std::set<GfxDevice*> firstFrame;
    for (int frame = 0; frame < 2; ++frame)
    {
        WorldCommand commands[3];
        AsyncRenderCommand* list[3];
        for (int i = 0; i < 3; ++i)
        {
            commands[i].value = float(frame * 10 + i);
            // The first job ends last.
            commands[i].delayMilliseconds = (2 - i) * 20;
            list[i] = &commands[i];
        }
        jobs.recorder->ExecuteAsync(3, &RecordWorld, list, nullptr, nullptr);
        jobs.Finish();

        std::set<GfxDevice*> devices;
        for (WorldCommand& command : commands)
        {
            ASSERT_NE(command.ranOn, nullptr);
            EXPECT_NE(command.ranOn, jobs.recorder);
            EXPECT_EQ(command.device, nullptr);
            devices.insert(command.ranOn);
        }
        EXPECT_EQ(devices.size(), 3u);
        if (frame == 0)
            firstFrame = devices;
        else
            EXPECT_EQ(devices, firstFrame);
        EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 0u);
        EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 3u);
    }
    EXPECT_EQ(jobs.CallsStartingWith("SetWorldMatrix"),
              (std::vector<std::string>{"SetWorldMatrix 0", "SetWorldMatrix 1", "SetWorldMatrix 2",
                                        "SetWorldMatrix 10", "SetWorldMatrix 11", "SetWorldMatrix 12"}));
    // Every job stream starts with its state, and the main device refreshes
    // its own after the jobs: four per frame.
    EXPECT_EQ(jobs.CallsStartingWith("SetInvertCulling").size(), 8u);
    for (const SpyCall& call : jobs.spy->Calls())
        EXPECT_EQ(call.thread, "worker") << call.call;
}

TEST(GfxJobClientDevicesTest, AJobStreamLongerThanABlockTakesMoreBlocksWhichAllReturnToThePool)
{
    GraphicsJobsOverSpy jobs;
    ASSERT_EQ(StreamBlockPool::CachedBlockCount(), 0u);
    size_t cachedAfterFirst = 0;
    for (int frame = 0; frame < 2; ++frame)
    {
        // 68 bytes a matrix: over 2.5 blocks.
        WorldCommand command;
        command.value = 100;
        command.matrices = 5000;
        AsyncRenderCommand* list[1] = {&command};
        jobs.recorder->ExecuteAsync(1, &RecordWorld, list, nullptr, nullptr);
        jobs.Finish();
        auto* secondary = static_cast<GfxCommandRecorder*>(command.ranOn);
        EXPECT_EQ(secondary->GetSecondaryStream()->GetBlockCount(), 0u);
        if (frame == 0)
        {
            cachedAfterFirst = StreamBlockPool::CachedBlockCount();
            EXPECT_EQ(cachedAfterFirst, 3u);
        }
        else
            EXPECT_EQ(StreamBlockPool::CachedBlockCount(), cachedAfterFirst);
    }
    const std::vector<std::string> matrices = jobs.CallsStartingWith("SetWorldMatrix");
    ASSERT_EQ(matrices.size(), 10000u);
    EXPECT_EQ(matrices[4999], "SetWorldMatrix 5099");
    EXPECT_EQ(matrices[9999], "SetWorldMatrix 5099");
}

// A job's synchronous call waits on its own stream's signal: the main
// thread's FinishRendering returns only once the worker has reached it.
TEST(GfxJobClientDevicesTest, AJobsSynchronousCallDoesNotWakeTheMainThreadsWait)
{
    GraphicsJobsOverSpy jobs;
    std::atomic<bool> gate{false};
    WorldCommand command;
    command.value = 3;
    command.gate = &gate;
    command.finishOnItsDevice = true;
    AsyncRenderCommand* list[1] = {&command};
    jobs.recorder->ExecuteAsync(1, &RecordWorld, list, nullptr, nullptr);
    jobs.recorder->SetWireframe(true);
    // The main thread waits first; the job's call reaches the worker later.
    OpenGateLater(gate, 50);
    jobs.recorder->FinishRendering();
    const std::vector<std::string> calls = jobs.spy->CallTexts();
    EXPECT_EQ(jobs.CallsStartingWith("FinishRendering").size(), 2u);
    EXPECT_EQ(jobs.CallsStartingWith("SetWireframe"), std::vector<std::string>{"SetWireframe 1"});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "FinishRendering");
    jobs.recorder->SyncAsyncJobs();
}

// The worker counts the fences of every stream it replays: a job's client
// inserts none, so the main thread's fences keep their numbers.
TEST(GfxJobClientDevicesTest, AJobsClientInsertsNoFenceAndTheMainFencesStayInStep)
{
    GraphicsJobsOverSpy jobs;
    const uint32_t before = jobs.recorder->InsertCPUFence();
    struct FenceCommand : AsyncRenderCommand
    {
        uint32_t fence = 99;
        uint32_t next = 99;
    } command;
    AsyncRenderCommand* list[1] = {&command};
    jobs.recorder->ExecuteAsync(1, [](AsyncRenderCommand* base, void*) {
        auto* job = static_cast<FenceCommand*>(base);
        job->next = GetGfxDevice().GetNextCPUFence();
        job->fence = GetGfxDevice().InsertCPUFence();
        GetGfxDevice().WaitOnCPUFence(job->fence);
    }, list, nullptr, nullptr);
    const uint32_t after = jobs.recorder->InsertCPUFence();
    jobs.recorder->WaitOnCPUFence(after);
    jobs.recorder->SyncAsyncJobs();
    EXPECT_EQ(command.fence, 0u);
    EXPECT_EQ(command.next, 0u);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(jobs.recorder->GetWorker()->GetExecutedCPUFence(), after);
}

// Shut-down while a job is still to write its stream: the registry lets the
// job end and the worker pass its stream before any device goes.
TEST(GfxJobClientDevicesTest, ReleaseAllWaitsForTheWorkerToPassEveryJobStream)
{
    GraphicsJobsOverSpy jobs;
    std::atomic<bool> gate{false};
    WorldCommand command;
    command.value = 7;
    command.gate = &gate;
    AsyncRenderCommand* list[1] = {&command};
    jobs.recorder->ExecuteAsync(1, &RecordWorld, list, nullptr, nullptr);
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 1u);
    OpenGateLater(gate, 50);
    ClientDeviceRegistry::ReleaseAll(jobs.recorder);
    EXPECT_EQ(jobs.CallsStartingWith("SetWorldMatrix"), std::vector<std::string>{"SetWorldMatrix 7"});
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 0u);
    EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 0u);
    EXPECT_EQ(StreamBlockPool::CachedBlockCount(), 0u);
}

TEST(GfxJobClientDevicesTest, ReleaseAllDestroysDevicesInUseAndFreeAlike)
{
    GraphicsJobsOverSpy jobs;
    WorldCommand commands[2];
    AsyncRenderCommand* list[2] = {&commands[0], &commands[1]};
    jobs.recorder->ExecuteAsync(2, &RecordWorld, list, nullptr, nullptr);
    jobs.Finish();
    // Handed out and never run: still in use at shut-down.
    GfxCommandRecorder* taken = ClientDeviceRegistry::AcquireClientDevice(jobs.recorder->GetWorker());
    GfxCommandRecorder* made = ClientDeviceRegistry::AcquireClientDevice(jobs.recorder->GetWorker());
    GfxCommandRecorder* another = ClientDeviceRegistry::AcquireClientDevice(jobs.recorder->GetWorker());
    EXPECT_TRUE(taken->IsSecondaryClient());
    EXPECT_EQ(taken->GetWorker(), jobs.recorder->GetWorker());
    EXPECT_EQ(taken->GetRealDevice(), jobs.spy);
    EXPECT_NE(made, taken);
    EXPECT_NE(another, made);
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 3u);
    EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 0u);
    taken->SetWorldMatrix(Translation(1));

    ClientDeviceRegistry::ReleaseAll(jobs.recorder);
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount(), 0u);
    EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 0u);
    // The next shut-down finds nothing left.
    ClientDeviceRegistry::ReleaseAll(jobs.recorder);
}

// The worker follows a job's stream on the replaying thread itself: here the
// test thread, over streams it wrote first.
TEST(GfxJobClientDevicesTest, ANestedDispatchLeavesTheCommandThatEnteredItAsTheLastCommand)
{
    SetGfxThreadingMode(kGfxThreadingModeLegacyJobs);
    CreateStreamBlockPool();
    {
        JobSpyGfxDevice spy;
        GfxDeviceWorker worker(nullptr);
        worker.SetRealDevice(&spy);
        GfxCommandRecorder* secondary = ClientDeviceRegistry::AcquireClientDevice(&worker);
        secondary->SetWireframe(true);
        secondary->EndSecondaryStream();

        RingStreamBuffer main(RingStreamBuffer::kModeGrowable, 0, kMemTest);
        GfxCommandArgs args;
        args.AddValue(0);
        ASSERT_TRUE(WriteGfxCommand(main, kGfxCommandExecuteSecondaryStream, args));
        args.Reset();
        args.AddValue(reinterpret_cast<uint64_t>(secondary->GetSecondaryStream()));
        ASSERT_TRUE(WriteGfxCommand(main, kGfxCommandExecuteSecondaryStream, args));
        args.Reset();
        args.AddValue(1);
        ASSERT_TRUE(WriteGfxCommand(main, kGfxCommandSetInvertCulling, args));
        main.PublishWritten();

        // A null stream: nothing is read or replayed.
        EXPECT_EQ(worker.DispatchCommand(main), 0);
        EXPECT_EQ(worker.GetLastCommand(), kGfxCommandExecuteSecondaryStream);
        EXPECT_TRUE(spy.Calls().empty());

        EXPECT_EQ(worker.DispatchCommand(main), 0);
        EXPECT_EQ(worker.GetLastCommand(), kGfxCommandExecuteSecondaryStream);
        EXPECT_EQ(spy.CallTexts(), std::vector<std::string>{"SetWireframe 1"});
        EXPECT_EQ(ClientDeviceRegistry::GetFreeCount(), 1u);
        EXPECT_EQ(secondary->GetSecondaryStream()->GetBlockCount(), 0u);
        EXPECT_EQ(StreamBlockPool::CachedBlockCount(), 1u);

        EXPECT_EQ(worker.DispatchCommand(main), 0);
        EXPECT_EQ(worker.GetLastCommand(), kGfxCommandSetInvertCulling);
        worker.SetRealDevice(nullptr);
        ClientDeviceRegistry::ReleaseAll(nullptr);
    }
    DestroyStreamBlockPool();
    SetGfxThreadingMode(0);
}

// The player's own path: the client device over the null device in mode 3,
// jobs that build geometry through their device's transient buffer and ask
// for a job client of their own, then the engine's device shut-down.
TEST(GfxJobClientDevicesTest, ThePlayersDeviceRunsGraphicsJobsUntilShutDown)
{
    CreateJobScheduler("Test", "Test Worker", 3);
    CreateStreamBlockPool();
    SetGfxThreadingMode(kGfxThreadingModeLegacyJobs);
    GfxDevice* device = CreateClientDevice(kGfxRendererNull, 0);
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    auto* main = dynamic_cast<GfxCommandRecorder*>(device);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->IsThreaded());

    struct GeometryCommand : AsyncRenderCommand
    {
        bool drawn = false;
        GfxDevice* extra = nullptr;
    } commands[4];
    AsyncRenderCommand* list[4] = {&commands[0], &commands[1], &commands[2], &commands[3]};
    for (int frame = 0; frame < 3; ++frame)
    {
        device->BeginFrame();
        device->ExecuteAsync(4, [](AsyncRenderCommand* base, void*) {
            auto* command = static_cast<GeometryCommand*>(base);
            TransientGeometryBuffer* buffer = GetGfxDevice().GetTransientGeometryBuffer();
            TransientGeometryChunk chunk;
            if (buffer == nullptr || !buffer->GetChunk(12, 3, 2, 3, kPrimitiveTriangles, chunk))
                return;
            std::memset(chunk.vertices, 0, 36);
            std::memset(chunk.indices, 0, 6);
            buffer->ReleaseChunk(chunk, 3, 3);
            buffer->DrawChunk(chunk, 1, 1, nullptr, nullptr, 0);
            command->drawn = true;
        }, list, nullptr, nullptr);
        device->EndFrame();
        device->PresentFrame();
        GfxDeviceUpdate();
        // The worker gives a job's device back when it has replayed the job's
        // stream; once it has passed the frame, the next frame's jobs reuse them.
        device->FinishRendering();
    }
    for (GeometryCommand& command : commands)
        EXPECT_TRUE(command.drawn);
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount() + ClientDeviceRegistry::GetFreeCount(), 4u);

    // A secondary client made through device creation shares the main worker.
    GfxDevice* extra = CreateClientDevice(kGfxRendererNull, 1);
    ASSERT_NE(extra, nullptr);
    auto* secondary = static_cast<GfxCommandRecorder*>(extra);
    EXPECT_TRUE(secondary->IsSecondaryClient());
    EXPECT_EQ(secondary->GetWorker(), main->GetWorker());
    EXPECT_EQ(secondary->GetRealDevice(), main->GetRealDevice());
    DeleteLabelled(extra, kMemGfxDevice);

    DestroyMainGfxDevice();
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(ClientDeviceRegistry::GetInUseCount() + ClientDeviceRegistry::GetFreeCount(), 0u);
    SetRealGfxDeviceThread(CurrentThreadId());
    SetGfxThreadingMode(0);
    DestroyStreamBlockPool();
    DestroyJobScheduler();
}
