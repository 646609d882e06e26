#pragma once
// Receives filled blocks from every stream through a lock-free queue and
// passes each, in arrival order, to every sink: on a dispatch thread of its
// own or, without one, on the main thread once per frame.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Threading/LockFreeQueue.h"
#include "Runtime/Threading/LockFreeStack.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/Semaphore.h"
#include "Runtime/Threading/Thread.h"

struct ProfilerBlock;
class ProfilerBlockPool;
class ProfilerSink;

class ProfilerDispatcher
{
public:
    ProfilerDispatcher(MemoryLabel label, ProfilerBlockPool* pool, bool threaded);
    ~ProfilerDispatcher();
    ProfilerDispatcher(const ProfilerDispatcher&) = delete;
    ProfilerDispatcher& operator=(const ProfilerDispatcher&) = delete;

    void Start();

    ProfilerBlock* AcquireBlock(uint32_t size);
    void SubmitBlock(ProfilerBlock* block);
    void ReleaseBlockReference(ProfilerBlock* block);

    void DispatchPending();
    bool DispatchOne();
    void DispatchBlock(ProfilerBlock* block);
    bool FlushSinks();

    void EnableSinks(int32_t frameIndex);
    void DisableSinks(int32_t frameIndex, bool discard);
    // A sink's state changes under the sinks mutex, like everything it does.
    void SetSinkEnabled(ProfilerSink* sink, bool enable, int32_t frameIndex);
    void AddSink(ProfilerSink* sink);
    void RemoveSink(ProfilerSink* sink);

    bool IsAccepting() const { return m_Accepting.load(std::memory_order_acquire) != 0; }
    bool IsThreaded() const { return m_Threaded; }
    ProfilerBlockPool* GetPool() const { return m_Pool; }

private:
    static void* ThreadLoop(void* dispatcher);
    ProfilerBlock* DequeueBlock();
    bool FlushSinksLocked();

    std::atomic<uint8_t> m_Accepting;
    Mutex m_QueueMutex;
    ProfilerBlockPool* m_Pool;
    LockFreeQueue* m_Queue;
    // The queue hands back a different node than the one enqueued, so blocks
    // ride in spare nodes kept here and recycled, never freed while we run.
    LockFreeStack m_SpareNodes;
    std::atomic<uint8_t> m_NoWait;
    Semaphore m_WakeUp;
    Thread m_Thread;
    bool m_Threaded;
    Mutex m_SinksMutex;
    dynamic_array<ProfilerSink*> m_Sinks;
    MemoryLabel m_Label;
};
