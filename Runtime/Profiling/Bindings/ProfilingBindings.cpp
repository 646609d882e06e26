#include "Runtime/Profiling/Bindings/ProfilingBindings.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
template<typename Function> const void* Native(Function function)
{
    return reinterpret_cast<const void*>(function);
}

void Register(const ProfilingInternalCallTable& table)
{
    for (size_t i = 0; i < table.count; ++i)
        RegisterInternalCall(table.entries[i].managedName, table.entries[i].function);
}

void ReportNotSupported()
{
    LogMessage("Profiler is not supported in this build", 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

const ProfilingInternalCall kPlayerConnectionInternalCalls[] = {
    {"OrvixEngine.PlayerConnectionInternal::IsConnected", Native(&PlayerConnectionInternal_IsConnected)},
    {"OrvixEngine.PlayerConnectionInternal::Initialize", Native(&PlayerConnectionInternal_Initialize)},
    {"OrvixEngine.PlayerConnectionInternal::RegisterInternal", Native(&PlayerConnectionInternal_RegisterInternal)},
    {"OrvixEngine.PlayerConnectionInternal::UnregisterInternal", Native(&PlayerConnectionInternal_UnregisterInternal)},
    {"OrvixEngine.PlayerConnectionInternal::SendMessage", Native(&PlayerConnectionInternal_SendMessage)},
    {"OrvixEngine.PlayerConnectionInternal::PollInternal", Native(&PlayerConnectionInternal_PollInternal)},
    {"OrvixEngine.PlayerConnectionInternal::DisconnectAll", Native(&PlayerConnectionInternal_DisconnectAll)},
};

const ProfilingInternalCall kPlayerConnectionCalls[] = {
    {"OrvixEngine.Diagnostics.PlayerConnection::SendFile", Native(&PlayerConnection_SendFile)},
};

const ProfilingInternalCall kSamplerCalls[] = {
    {"OrvixEngine.Profiling.Sampler::get_name", Native(&Sampler_get_name)},
    {"OrvixEngine.Profiling.Sampler::GetRecorderInternal", Native(&Sampler_GetRecorderInternal)},
    {"OrvixEngine.Profiling.Sampler::GetSamplerInternal", Native(&Sampler_GetSamplerInternal)},
    {"OrvixEngine.Profiling.Sampler::GetSamplerNamesInternal", Native(&Sampler_GetSamplerNamesInternal)},
    {"OrvixEngine.Profiling.CustomSampler::CreateInternal", Native(&CustomSampler_CreateInternal)},
    {"OrvixEngine.Profiling.CustomSampler::Begin", Native(&CustomSampler_Begin)},
    {"OrvixEngine.Profiling.CustomSampler::BeginWithObject", Native(&CustomSampler_BeginWithObject)},
    {"OrvixEngine.Profiling.CustomSampler::End", Native(&CustomSampler_End)},
};

const ProfilingInternalCall kRecorderCalls[] = {
    {"OrvixEngine.Profiling.Recorder::DisposeNative", Native(&Recorder_DisposeNative)},
    {"OrvixEngine.Profiling.Recorder::get_enabled", Native(&Recorder_get_enabled)},
    {"OrvixEngine.Profiling.Recorder::set_enabled", Native(&Recorder_set_enabled)},
    {"OrvixEngine.Profiling.Recorder::get_elapsedNanoseconds", Native(&Recorder_get_elapsedNanoseconds)},
    {"OrvixEngine.Profiling.Recorder::get_sampleBlockCount", Native(&Recorder_get_sampleBlockCount)},
};

const ProfilingInternalCall kProfilerCalls[] = {
    {"OrvixEngine.Profiling.Profiler::get_supported", Native(&Profiler_get_supported)},
    {"OrvixEngine.Profiling.Profiler::get_logFile", Native(&Profiler_get_logFile)},
    {"OrvixEngine.Profiling.Profiler::set_logFile", Native(&Profiler_set_logFile)},
    {"OrvixEngine.Profiling.Profiler::get_enableBinaryLog", Native(&Profiler_get_enableBinaryLog)},
    {"OrvixEngine.Profiling.Profiler::set_enableBinaryLog", Native(&Profiler_set_enableBinaryLog)},
    {"OrvixEngine.Profiling.Profiler::get_enabled", Native(&Profiler_get_enabled)},
    {"OrvixEngine.Profiling.Profiler::set_enabled", Native(&Profiler_set_enabled)},
    {"OrvixEngine.Profiling.Profiler::AddFramesFromFile", Native(&Profiler_AddFramesFromFile)},
    {"OrvixEngine.Profiling.Profiler::BeginThreadProfiling", Native(&Profiler_BeginThreadProfiling)},
    {"OrvixEngine.Profiling.Profiler::EndThreadProfiling", Native(&Profiler_EndThreadProfiling)},
    {"OrvixEngine.Profiling.Profiler::BeginSample", Native(&Profiler_BeginSample)},
    {"OrvixEngine.Profiling.Profiler::BeginSampleOnly", Native(&Profiler_BeginSampleOnly)},
    {"OrvixEngine.Profiling.Profiler::EndSample", Native(&Profiler_EndSample)},
    {"OrvixEngine.Profiling.Profiler::get_maxNumberOfSamplesPerFrame",
     Native(&Profiler_get_maxNumberOfSamplesPerFrame)},
    {"OrvixEngine.Profiling.Profiler::set_maxNumberOfSamplesPerFrame",
     Native(&Profiler_set_maxNumberOfSamplesPerFrame)},
    {"OrvixEngine.Profiling.Profiler::get_usedHeapSize", Native(&Profiler_get_usedHeapSize)},
    {"OrvixEngine.Profiling.Profiler::get_usedHeapSizeLong", Native(&Profiler_get_usedHeapSizeLong)},
    {"OrvixEngine.Profiling.Profiler::GetRuntimeMemorySizeLong", Native(&Profiler_GetRuntimeMemorySizeLong)},
    {"OrvixEngine.Profiling.Profiler::GetMonoHeapSizeLong", Native(&Profiler_GetMonoHeapSizeLong)},
    {"OrvixEngine.Profiling.Profiler::GetMonoUsedSizeLong", Native(&Profiler_GetMonoUsedSizeLong)},
    {"OrvixEngine.Profiling.Profiler::SetTempAllocatorRequestedSize", Native(&Profiler_SetTempAllocatorRequestedSize)},
    {"OrvixEngine.Profiling.Profiler::GetTempAllocatorSize", Native(&Profiler_GetTempAllocatorSize)},
    {"OrvixEngine.Profiling.Profiler::GetTotalAllocatedMemoryLong", Native(&Profiler_GetTotalAllocatedMemoryLong)},
    {"OrvixEngine.Profiling.Profiler::GetTotalUnusedReservedMemoryLong",
     Native(&Profiler_GetTotalUnusedReservedMemoryLong)},
    {"OrvixEngine.Profiling.Profiler::GetTotalReservedMemoryLong", Native(&Profiler_GetTotalReservedMemoryLong)},
};

template<size_t N> ProfilingInternalCallTable TableOf(const ProfilingInternalCall (&entries)[N])
{
    return ProfilingInternalCallTable{entries, N};
}
} // namespace

ProfilingInternalCallTable GetPlayerConnectionInternalBindings()
{
    return TableOf(kPlayerConnectionInternalCalls);
}
ProfilingInternalCallTable GetPlayerConnectionBindings()
{
    return TableOf(kPlayerConnectionCalls);
}
ProfilingInternalCallTable GetSamplerBindings()
{
    return TableOf(kSamplerCalls);
}
ProfilingInternalCallTable GetRecorderBindings()
{
    return TableOf(kRecorderCalls);
}
ProfilingInternalCallTable GetProfilerBindings()
{
    return TableOf(kProfilerCalls);
}

void RegisterPlayerConnectionInternalBindings()
{
    Register(GetPlayerConnectionInternalBindings());
}
void RegisterPlayerConnectionBindings()
{
    Register(GetPlayerConnectionBindings());
}
void RegisterSamplerBindings()
{
    Register(GetSamplerBindings());
}
void RegisterRecorderBindings()
{
    Register(GetRecorderBindings());
}
void RegisterProfilerBindings()
{
    Register(GetProfilerBindings());
}

bool PlayerConnectionInternal_IsConnected()
{
    return false;
}
void PlayerConnectionInternal_Initialize() {}
void PlayerConnectionInternal_RegisterInternal(ManagedStringRef) {}
void PlayerConnectionInternal_UnregisterInternal(ManagedStringRef) {}
void PlayerConnectionInternal_SendMessage(ManagedStringRef, void*, int32_t) {}
void PlayerConnectionInternal_PollInternal() {}
void PlayerConnectionInternal_DisconnectAll() {}
void PlayerConnection_SendFile(ManagedStringRef, void*) {}

ManagedStringRef Sampler_get_name(void*)
{
    return nullptr;
}
void* Sampler_GetRecorderInternal(void*)
{
    return nullptr;
}
void* Sampler_GetSamplerInternal(ManagedStringRef)
{
    return nullptr;
}
int32_t Sampler_GetSamplerNamesInternal(void*)
{
    return 0;
}
void* CustomSampler_CreateInternal(ManagedStringRef)
{
    return nullptr;
}
void CustomSampler_Begin(void*) {}
void CustomSampler_BeginWithObject(void*, ManagedObjectRef) {}
void CustomSampler_End(void*) {}

void Recorder_DisposeNative(void*) {}
bool Recorder_get_enabled(void*)
{
    return false;
}
void Recorder_set_enabled(void*, bool) {}
int64_t Recorder_get_elapsedNanoseconds(void*)
{
    return 0;
}
int32_t Recorder_get_sampleBlockCount(void*)
{
    return 0;
}

bool Profiler_get_supported()
{
    return false;
}
ManagedStringRef Profiler_get_logFile()
{
    return nullptr;
}
void Profiler_set_logFile(ManagedStringRef)
{
    ReportNotSupported();
}
bool Profiler_get_enableBinaryLog()
{
    return false;
}
void Profiler_set_enableBinaryLog(bool)
{
    ReportNotSupported();
}
bool Profiler_get_enabled()
{
    return false;
}
void Profiler_set_enabled(bool)
{
    ReportNotSupported();
}
void Profiler_AddFramesFromFile(ManagedStringRef) {}

void Profiler_BeginThreadProfiling(ManagedStringRef groupName, ManagedStringRef threadName)
{
    // Converted as a profiling build would, then dropped.
    EngineString group;
    EngineString name;
    EngineStringFromManagedRef(group, groupName);
    EngineStringFromManagedRef(name, threadName);
}

void Profiler_EndThreadProfiling() {}
void Profiler_BeginSample(ManagedStringRef, ManagedObjectRef) {}
void Profiler_BeginSampleOnly(ManagedStringRef) {}
void Profiler_EndSample() {}
int32_t Profiler_get_maxNumberOfSamplesPerFrame()
{
    return 0;
}
void Profiler_set_maxNumberOfSamplesPerFrame(int32_t) {}
uint32_t Profiler_get_usedHeapSize()
{
    return 0;
}
int64_t Profiler_get_usedHeapSizeLong()
{
    return 0;
}
int64_t Profiler_GetRuntimeMemorySizeLong(ManagedObjectRef)
{
    return 0;
}
int64_t Profiler_GetMonoHeapSizeLong()
{
    return 0;
}
int64_t Profiler_GetMonoUsedSizeLong()
{
    return 0;
}

bool Profiler_SetTempAllocatorRequestedSize(uint32_t size)
{
    return GetMemoryManager().SetTempAllocatorRequestedSize(size);
}

uint32_t Profiler_GetTempAllocatorSize()
{
    return static_cast<uint32_t>(GetMemoryManager().GetTempAllocatorSize());
}

int64_t Profiler_GetTotalAllocatedMemoryLong()
{
    return static_cast<int64_t>(GetMemoryManager().GetTotalAllocatedMemory());
}

int64_t Profiler_GetTotalUnusedReservedMemoryLong()
{
    return static_cast<int64_t>(GetMemoryManager().GetTotalUnusedReservedMemory());
}

int64_t Profiler_GetTotalReservedMemoryLong()
{
    return static_cast<int64_t>(GetMemoryManager().GetTotalReservedMemory());
}
