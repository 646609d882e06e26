#include "Runtime/Profiling/Bindings/ProfilingBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<std::pair<std::string, const void*>>& Registered()
{
    static std::vector<std::pair<std::string, const void*>> calls;
    return calls;
}

void RecordInternalCall(const char* name, const void* function)
{
    Registered().emplace_back(name, function);
}

struct RegistrarCase
{
    const char* name;
    void (*registrar)();
    std::vector<std::string> expected;
};

const RegistrarCase kRegistrars[] = {
    {"player connection internal",
     &RegisterPlayerConnectionInternalBindings,
     {"OrvixEngine.PlayerConnectionInternal::IsConnected", "OrvixEngine.PlayerConnectionInternal::Initialize",
      "OrvixEngine.PlayerConnectionInternal::RegisterInternal",
      "OrvixEngine.PlayerConnectionInternal::UnregisterInternal", "OrvixEngine.PlayerConnectionInternal::SendMessage",
      "OrvixEngine.PlayerConnectionInternal::PollInternal", "OrvixEngine.PlayerConnectionInternal::DisconnectAll"}},
    {"player connection", &RegisterPlayerConnectionBindings, {"OrvixEngine.Diagnostics.PlayerConnection::SendFile"}},
    {"samplers",
     &RegisterSamplerBindings,
     {"OrvixEngine.Profiling.Sampler::get_name", "OrvixEngine.Profiling.Sampler::GetRecorderInternal",
      "OrvixEngine.Profiling.Sampler::GetSamplerInternal", "OrvixEngine.Profiling.Sampler::GetSamplerNamesInternal",
      "OrvixEngine.Profiling.CustomSampler::CreateInternal", "OrvixEngine.Profiling.CustomSampler::Begin",
      "OrvixEngine.Profiling.CustomSampler::BeginWithObject", "OrvixEngine.Profiling.CustomSampler::End"}},
    {"recorder",
     &RegisterRecorderBindings,
     {"OrvixEngine.Profiling.Recorder::DisposeNative", "OrvixEngine.Profiling.Recorder::get_enabled",
      "OrvixEngine.Profiling.Recorder::set_enabled", "OrvixEngine.Profiling.Recorder::get_elapsedNanoseconds",
      "OrvixEngine.Profiling.Recorder::get_sampleBlockCount"}},
    {"profiler",
     &RegisterProfilerBindings,
     {"OrvixEngine.Profiling.Profiler::get_supported",
      "OrvixEngine.Profiling.Profiler::get_logFile",
      "OrvixEngine.Profiling.Profiler::set_logFile",
      "OrvixEngine.Profiling.Profiler::get_enableBinaryLog",
      "OrvixEngine.Profiling.Profiler::set_enableBinaryLog",
      "OrvixEngine.Profiling.Profiler::get_enabled",
      "OrvixEngine.Profiling.Profiler::set_enabled",
      "OrvixEngine.Profiling.Profiler::AddFramesFromFile",
      "OrvixEngine.Profiling.Profiler::BeginThreadProfiling",
      "OrvixEngine.Profiling.Profiler::EndThreadProfiling",
      "OrvixEngine.Profiling.Profiler::BeginSample",
      "OrvixEngine.Profiling.Profiler::BeginSampleOnly",
      "OrvixEngine.Profiling.Profiler::EndSample",
      "OrvixEngine.Profiling.Profiler::get_maxNumberOfSamplesPerFrame",
      "OrvixEngine.Profiling.Profiler::set_maxNumberOfSamplesPerFrame",
      "OrvixEngine.Profiling.Profiler::get_usedHeapSize",
      "OrvixEngine.Profiling.Profiler::get_usedHeapSizeLong",
      "OrvixEngine.Profiling.Profiler::GetRuntimeMemorySizeLong",
      "OrvixEngine.Profiling.Profiler::GetMonoHeapSizeLong",
      "OrvixEngine.Profiling.Profiler::GetMonoUsedSizeLong",
      "OrvixEngine.Profiling.Profiler::SetTempAllocatorRequestedSize",
      "OrvixEngine.Profiling.Profiler::GetTempAllocatorSize",
      "OrvixEngine.Profiling.Profiler::GetTotalAllocatedMemoryLong",
      "OrvixEngine.Profiling.Profiler::GetTotalUnusedReservedMemoryLong",
      "OrvixEngine.Profiling.Profiler::GetTotalReservedMemoryLong"}},
};

// A managed string laid out as the runtime lays it out.
struct ManagedText
{
    explicit ManagedText(const std::u16string& text) : storage(sizeof(ScriptingString) + text.size() * 2)
    {
        ScriptingString* s = Get();
        s->length = static_cast<int32_t>(text.size());
        std::memcpy(s->characters, text.data(), text.size() * 2);
    }
    ScriptingString* Get() { return reinterpret_cast<ScriptingString*>(storage.data()); }
    std::vector<unsigned char> storage;
};
} // namespace

TEST(ProfilingBindings, EveryNameIsRegisteredInTableOrder)
{
    SetScriptingAddInternalCall(&RecordInternalCall);
    for (const RegistrarCase& c : kRegistrars)
    {
        SCOPED_TRACE(c.name);
        Registered().clear();
        c.registrar();
        ASSERT_EQ(Registered().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(Registered()[i].first, c.expected[i]);
            EXPECT_NE(Registered()[i].second, nullptr);
        }
    }
    SetScriptingAddInternalCall(nullptr);
}

TEST(ProfilingBindings, ProfilerIsUnsupportedAndEachSetterSaysSo)
{
    EXPECT_FALSE(Profiler_get_supported());
    EXPECT_EQ(Profiler_get_logFile(), nullptr);
    EXPECT_FALSE(Profiler_get_enableBinaryLog());
    orvix::test::LogMessageRecorder log;
    ManagedText path(u"capture.data");
    void (*const setters[])() = {
        [] { Profiler_set_enabled(true); },
        [] { Profiler_set_enableBinaryLog(true); },
        [] { Profiler_set_enabled(false); },
    };
    size_t expected = 0;
    for (auto setter : setters)
    {
        setter();
        EXPECT_EQ(log.CountContaining("Profiler is not supported in this build"), ++expected);
    }
    Profiler_set_logFile(path.Get());
    EXPECT_EQ(log.CountContaining("Profiler is not supported in this build"), ++expected);
    EXPECT_FALSE(Profiler_get_enabled());
    EXPECT_EQ(Profiler_get_logFile(), nullptr);
    for (const auto& message : log.Messages())
        EXPECT_EQ(message.type, kLogTypeError);
}

TEST(ProfilingBindings, SamplerRecorderAndConnectionCallsAnswerNothing)
{
    ManagedText name(u"Sampler");
    int dummy = 0;
    EXPECT_EQ(Sampler_get_name(&dummy), nullptr);
    EXPECT_EQ(Sampler_GetRecorderInternal(&dummy), nullptr);
    EXPECT_EQ(Sampler_GetSamplerInternal(name.Get()), nullptr);
    EXPECT_EQ(Sampler_GetSamplerNamesInternal(&dummy), 0);
    EXPECT_EQ(CustomSampler_CreateInternal(name.Get()), nullptr);
    CustomSampler_Begin(nullptr);
    CustomSampler_BeginWithObject(nullptr, nullptr);
    CustomSampler_End(nullptr);
    Recorder_set_enabled(nullptr, true);
    EXPECT_FALSE(Recorder_get_enabled(nullptr));
    EXPECT_EQ(Recorder_get_elapsedNanoseconds(nullptr), 0);
    EXPECT_EQ(Recorder_get_sampleBlockCount(nullptr), 0);
    Recorder_DisposeNative(nullptr);

    PlayerConnectionInternal_Initialize();
    PlayerConnectionInternal_RegisterInternal(name.Get());
    PlayerConnectionInternal_SendMessage(name.Get(), &dummy, 1);
    PlayerConnectionInternal_PollInternal();
    EXPECT_FALSE(PlayerConnectionInternal_IsConnected());
    PlayerConnectionInternal_DisconnectAll();
    PlayerConnection_SendFile(name.Get(), &dummy);

    ManagedText group(u"Group");
    ManagedText thread(u"Thread");
    Profiler_BeginThreadProfiling(group.Get(), thread.Get());
    Profiler_BeginThreadProfiling(nullptr, nullptr);
    Profiler_BeginSample(name.Get(), nullptr);
    Profiler_EndSample();
    EXPECT_EQ(Profiler_get_maxNumberOfSamplesPerFrame(), 0);
    Profiler_set_maxNumberOfSamplesPerFrame(100);
    EXPECT_EQ(Profiler_get_maxNumberOfSamplesPerFrame(), 0);
    EXPECT_EQ(Profiler_get_usedHeapSize(), 0u);
    EXPECT_EQ(Profiler_get_usedHeapSizeLong(), 0);
    EXPECT_EQ(Profiler_GetRuntimeMemorySizeLong(nullptr), 0);
    EXPECT_EQ(Profiler_GetMonoHeapSizeLong(), 0);
    EXPECT_EQ(Profiler_GetMonoUsedSizeLong(), 0);
}

TEST(ProfilingBindings, MemoryQueriesAnswerWithTheMemoryManagersTotals)
{
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsInitialized())
    {
        EXPECT_FALSE(Profiler_SetTempAllocatorRequestedSize(1048576)) << "not set up yet";
        EXPECT_EQ(Profiler_GetTempAllocatorSize(), 0u);
        SetMainThreadID(pthread_self());
        manager.InitializeMainThread();
    }
    struct Case
    {
        uint32_t size;
        bool accepted;
    };
    for (const Case& c : {Case{1048575, false}, Case{1048576, true}, Case{0, false}, Case{4u << 20, true}})
        EXPECT_EQ(Profiler_SetTempAllocatorRequestedSize(c.size), c.accepted) << c.size;
    EXPECT_EQ(Profiler_GetTempAllocatorSize(), static_cast<uint32_t>(manager.GetTempAllocatorSize()));
    EXPECT_GT(Profiler_GetTempAllocatorSize(), 0u);

    const int64_t allocated = Profiler_GetTotalAllocatedMemoryLong();
    const int64_t reserved = Profiler_GetTotalReservedMemoryLong();
    const int64_t unused = Profiler_GetTotalUnusedReservedMemoryLong();
    EXPECT_EQ(static_cast<uint64_t>(allocated), manager.GetTotalAllocatedMemory());
    EXPECT_EQ(static_cast<uint64_t>(reserved), manager.GetTotalReservedMemory());
    EXPECT_EQ(static_cast<uint64_t>(unused), manager.GetTotalUnusedReservedMemory());
    EXPECT_GT(allocated, 0);
    EXPECT_GE(reserved, allocated);
}
