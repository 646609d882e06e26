#pragma once
// A sink that keeps its output in memory and can be told to fail, and a
// fixture with the registry and a runtime whose dispatcher runs on demand.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Profiling/ProfilerDispatcher.h"
#include "Runtime/Profiling/ProfilerManager.h"
#include "Runtime/Profiling/ProfilerRuntime.h"
#include "Runtime/Profiling/ProfilerSink.h"
#include "Tests/Runtime/Profiling/ProfilerDataReader.h"

namespace orvix::test
{
class MemoryProfilerSink : public ProfilerSink
{
public:
    explicit MemoryProfilerSink(ProfilerRuntime* runtime)
        : ProfilerSink(kMemProfiler, runtime, GetProfilerManager(), runtime->GetDispatcher())
    {
    }
    ~MemoryProfilerSink() override
    {
        if (HoldsRecords())
            SubmitCurrentBlock();
    }

    bool Write(const void* bytes, uint32_t size) override
    {
        ++writeCalls;
        if (failing)
            return false;
        output.append(static_cast<const char*>(bytes), size);
        return true;
    }

    std::string output;
    bool failing = false;
    int writeCalls = 0;
};

class ProfilerRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateProfilerManager();
        CreateProfilerRuntimeWithoutDispatchThread();
        runtime = GetProfilerRuntime();
        ASSERT_NE(runtime, nullptr);
    }
    void TearDown() override
    {
        if (sinkAdded)
            runtime->RemoveSink(&Sink());
        // A sink gives its pending blocks back through the runtime's
        // dispatcher, so it goes before the runtime does.
        delete m_Sink;
        m_Sink = nullptr;
        DestroyProfilerRuntime();
        DestroyProfilerManager();
    }

    MemoryProfilerSink& Sink()
    {
        if (m_Sink == nullptr)
            m_Sink = new MemoryProfilerSink(runtime);
        return *m_Sink;
    }
    void AddSink()
    {
        runtime->AddSink(&Sink());
        sinkAdded = true;
    }
    void Dispatch() { runtime->GetDispatcher()->DispatchPending(); }
    uint64_t MainThreadId() const { return runtime->GetMainThreadId(); }

    ProfilerRuntime* runtime = nullptr;
    bool sinkAdded = false;

private:
    MemoryProfilerSink* m_Sink = nullptr;
};
} // namespace orvix::test
