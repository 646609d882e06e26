#pragma once
// Graphics jobs: in threading mode 3 ExecuteAsync runs each render callback
// on a job thread through a secondary client device of its own, which
// records into a stream of pool blocks. The main stream gets one command
// per job that sends the worker through that job's stream, so the worker
// replays everything in main-stream order.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threading/RingStreamBuffer.h"
#include "Runtime/Threading/Semaphore.h"

// A secondary client's stream: blocks from the StreamBlockPool, and the
// semaphore on which that client waits for its synchronous calls, posted
// by the worker while it replays this stream (the worker's own signal
// belongs to the main thread).
class SecondaryCommandStream : public BlockStreamBuffer
{
public:
    SecondaryCommandStream();

    // Gives every block back to the pool and starts empty.
    void ReleaseBlocks();
    void PostSignal() { m_Signal.Signal(); }
    void WaitForSignal() { m_Signal.WaitForSignal(); }

private:
    Semaphore m_Signal;
};

// One job of ExecuteAsync (job memory); the word is cleared and not used.
struct AsyncRenderJob
{
    AsyncRenderFunction callback;
    AsyncRenderCommand* command;
    void* userData;
    uint64_t reserved;
};

// The job function: runs the callback on the command's secondary device,
// then ends that device's stream.
void ExecuteAsyncJob(void* job);
