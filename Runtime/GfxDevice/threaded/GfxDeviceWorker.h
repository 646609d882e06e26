#pragma once
// Owns the real graphics device while the device runs threaded: its thread
// "OrvixGfxDeviceWorker" reads the recording device's command ring and
// replays every command on the real device until Quit. It also gives the
// writer its waits (signal, frame and fence semaphores), a copy of the real
// device's statistics and the queue of GPU-program requests.

#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/DrawStatistics.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArgs.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Rendering/TransientGeometryBuffer.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/Semaphore.h"

class GfxDevice;
class LockFreeQueue;
class RecordedDisplayList;
class RingStreamBuffer;
class SecondaryCommandStream;
class Thread;
struct GpuProgramCreateParams;

inline constexpr const char* kGfxDeviceWorkerThreadName = "OrvixGfxDeviceWorker";
inline constexpr size_t kGfxDeviceWorkerTempAllocatorSize = 262144;
// The worker hands the read bytes back after this many commands.
inline constexpr int kGfxDeviceWorkerReleaseInterval = 64;

// One program the writer waits for; lives on the writer's side.
struct GpuProgramCreateRequest
{
    ShaderGpuProgramType type;
    dynamic_array<uint8_t> source;
    GpuProgramCreateParams* params;
    GpuProgram** result;
    Semaphore done;
    // Set before the post: a failed wait must not end the wait while the worker may still write.
    std::atomic<bool> completed;
};

class GfxDeviceWorker
{
public:
    explicit GfxDeviceWorker(RingStreamBuffer* stream);
    virtual ~GfxDeviceWorker();

    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    void SetRealDevice(GfxDevice* device) { m_RealDevice = device; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    bool HasThread() const { return m_Thread != nullptr; }
    const Thread* GetThread() const { return m_Thread; }

    void StartThread();
    // 1 when the command ends the dispatch (Quit, EndOfDisplayList, EndSecondaryStream).
    int DispatchCommand(RingStreamBuffer& stream);
    virtual void RunCommandLoop(RingStreamBuffer& stream);
    // Replays a recorded list on the calling thread with the worker's real
    // device, for a recorder that does not serialize; its reading state is
    // its own, so it never disturbs a worker thread's.
    void CallRecordedBlock(const RecordedDisplayList& list);
    virtual void OnUnknownCommand(uint32_t id);
    virtual int GetThreadProcessor() const { return -1; }
    virtual int GetThreadPriority() const { return 2; }

    void WaitForSignal();
    void WaitForFrameSemaphore();
    void WaitOnCPUFence(uint32_t fence);
    void GetStats(DrawStatistics& out);
    uint32_t GetLastCommand() const { return m_ReadContext.lastCommand; }
    LockFreeQueue* GetGpuProgramQueue() const { return m_GpuProgramQueue; }

    // For tests that start the counter near the wrap while the worker is idle.
    void StartExecutedFenceAt(uint32_t fence) { m_ExecutedCPUFence.store(fence, std::memory_order_release); }
    uint32_t GetExecutedCPUFence() const { return m_ExecutedCPUFence.load(std::memory_order_acquire); }

private:
    static void* ThreadEntry(void* worker);
    void Execute(uint32_t id, const GfxCommandArgs& args, RingStreamBuffer& stream);
    void FinishUpload(RingStreamBuffer& stream);
    int DispatchCommandWith(RingStreamBuffer& stream, GfxStreamReadContext& context, GfxCommandArgs& args);
    void ReplayRecordedBlock(const RecordedDisplayList& list, GfxStreamReadContext& context, GfxCommandArgs& args);
    void ExecuteSetShaders(const GfxCommandArgs& args);
    void ExecuteCallDisplayList(const GfxCommandArgs& args);
    // The signal of a synchronous command: the waiting client's.
    void PostSignal();
    void PostOwnershipSignal();
    void ExecuteSecondaryStream(SecondaryCommandStream* stream);
    void ReleaseTransientChunk(const GfxCommandArgs& args);
    void DrawTransientChunk(const GfxCommandArgs& args);

    GfxStreamReadContext m_ReadContext;
    Semaphore m_FrameSemaphore;
    Semaphore m_FenceSemaphore;
    Semaphore m_SignalSemaphore;
    Mutex m_StatsMutex;
    DrawStatistics m_Stats;
    GfxDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    RingStreamBuffer* m_Stream;
    std::atomic<uint32_t> m_ExecutedCPUFence{0};
    LockFreeQueue* m_GpuProgramQueue;
    GfxCommandArgs m_Args;
    // The job stream being replayed, null in the main stream.
    SecondaryCommandStream* m_DispatchingSecondary = nullptr;
    // The chunk of the real transient buffer that the last release filled,
    // and the client's descriptor of it, which its draw names.
    TransientGeometryChunk m_TransientChunk;
    uint8_t m_TransientChunkClientDescriptor[24] = {};
    bool m_HasTransientChunk = false;
};

// The writer's side of a program request: queued, then the worker's command.
GpuProgramCreateRequest* QueueGpuProgramCreateRequest(LockFreeQueue* queue, ShaderGpuProgramType type,
                                                      const uint8_t* code, size_t codeSize,
                                                      GpuProgramCreateParams& params, GpuProgram** result);
void ProcessGpuProgramCreateRequests(LockFreeQueue* queue, GfxDevice& device);
void DestroyGpuProgramRequestQueue(LockFreeQueue* queue);

// Whole microseconds of the monotonic clock spent in the stream waits that
// the recording device (ring room) and the worker (commands) install.
void RecordRingWaitTime(void* userData, int begin);
void RecordWorkerWaitTime(void* userData, int begin);
int64_t GetRingWaitMicroseconds();
void ResetRingWaitMicroseconds();
int64_t GetWorkerWaitMicroseconds();
void ResetWorkerWaitMicroseconds();
