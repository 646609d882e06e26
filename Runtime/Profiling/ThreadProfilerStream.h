#pragma once
// One thread's record stream. Reached through the profiler's thread-local
// key; written without a lock unless the main thread also writes here.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Profiling/ProfilerStreamWriter.h"

class GfxTimerQuery;
class ProfilerDispatcher;

class ThreadProfilerStream : public ProfilerStreamWriter
{
public:
    struct GPUQueryEntry
    {
        GfxTimerQuery* query;
        uint32_t sampleId;
        uint8_t byte;
    };

    ThreadProfilerStream(uint64_t threadId, ProfilerDispatcher* dispatcher, MemoryLabel label);
    ~ThreadProfilerStream() override;

    ProfilerBlock* AcquireBlock(uint32_t size) override;
    void SubmitBlock(ProfilerBlock* block) override;

    // Caller holds the stream's WriteGuard.
    uint32_t WriteCounterRecord();
    void BeginGPUSample(uint8_t byte);
    void BeginFrameGPUTiming();
    void ResolveGPUSamples();
    void ReleaseGPUQueries();

    uint32_t GetCounter() const { return m_Counter; }

private:
    uint32_t m_Counter;
    dynamic_array<GPUQueryEntry> m_GPUQueries[3];
    int m_CurrentGPUList;
    dynamic_array<GfxTimerQuery*> m_FreeQueries;
    ProfilerDispatcher* m_Dispatcher;
    MemoryLabel m_Label;
};
