#pragma once
// The internal calls of the profiling namespace and the player connection.
// Profiler support and the player connection are off in this player: the
// calls are registered, answer false, 0 or null, and the setters report that
// the profiler is not supported. The memory queries answer for real.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

struct ProfilingInternalCall
{
    const char* managedName;
    const void* function;
};

struct ProfilingInternalCallTable
{
    const ProfilingInternalCall* entries;
    size_t count;
};

// One registrar per generated binding file, each in its table's order.
void RegisterPlayerConnectionInternalBindings();
void RegisterPlayerConnectionBindings();
void RegisterSamplerBindings();
void RegisterRecorderBindings();
void RegisterProfilerBindings();

ProfilingInternalCallTable GetPlayerConnectionInternalBindings();
ProfilingInternalCallTable GetPlayerConnectionBindings();
ProfilingInternalCallTable GetSamplerBindings();
ProfilingInternalCallTable GetRecorderBindings();
ProfilingInternalCallTable GetProfilerBindings();

// OrvixEngine.PlayerConnectionInternal and OrvixEngine.Diagnostics.PlayerConnection
bool PlayerConnectionInternal_IsConnected();
void PlayerConnectionInternal_Initialize();
void PlayerConnectionInternal_RegisterInternal(ManagedStringRef messageId);
void PlayerConnectionInternal_UnregisterInternal(ManagedStringRef messageId);
void PlayerConnectionInternal_SendMessage(ManagedStringRef messageId, void* data, int32_t playerId);
void PlayerConnectionInternal_PollInternal();
void PlayerConnectionInternal_DisconnectAll();
void PlayerConnection_SendFile(ManagedStringRef path, void* data);

// OrvixEngine.Profiling.Sampler and CustomSampler
ManagedStringRef Sampler_get_name(void* self);
void* Sampler_GetRecorderInternal(void* self);
void* Sampler_GetSamplerInternal(ManagedStringRef name);
int32_t Sampler_GetSamplerNamesInternal(void* names);
void* CustomSampler_CreateInternal(ManagedStringRef name);
void CustomSampler_Begin(void* self);
void CustomSampler_BeginWithObject(void* self, ManagedObjectRef target);
void CustomSampler_End(void* self);

// OrvixEngine.Profiling.Recorder
void Recorder_DisposeNative(void* self);
bool Recorder_get_enabled(void* self);
void Recorder_set_enabled(void* self, bool enabled);
int64_t Recorder_get_elapsedNanoseconds(void* self);
int32_t Recorder_get_sampleBlockCount(void* self);

// OrvixEngine.Profiling.Profiler
bool Profiler_get_supported();
ManagedStringRef Profiler_get_logFile();
void Profiler_set_logFile(ManagedStringRef path);
bool Profiler_get_enableBinaryLog();
void Profiler_set_enableBinaryLog(bool enabled);
bool Profiler_get_enabled();
void Profiler_set_enabled(bool enabled);
void Profiler_AddFramesFromFile(ManagedStringRef path);
void Profiler_BeginThreadProfiling(ManagedStringRef groupName, ManagedStringRef threadName);
void Profiler_EndThreadProfiling();
void Profiler_BeginSample(ManagedStringRef name, ManagedObjectRef target);
void Profiler_BeginSampleOnly(ManagedStringRef name);
void Profiler_EndSample();
int32_t Profiler_get_maxNumberOfSamplesPerFrame();
void Profiler_set_maxNumberOfSamplesPerFrame(int32_t count);
uint32_t Profiler_get_usedHeapSize();
int64_t Profiler_get_usedHeapSizeLong();
int64_t Profiler_GetRuntimeMemorySizeLong(ManagedObjectRef object);
int64_t Profiler_GetMonoHeapSizeLong();
int64_t Profiler_GetMonoUsedSizeLong();
bool Profiler_SetTempAllocatorRequestedSize(uint32_t size);
uint32_t Profiler_GetTempAllocatorSize();
int64_t Profiler_GetTotalAllocatedMemoryLong();
int64_t Profiler_GetTotalUnusedReservedMemoryLong();
int64_t Profiler_GetTotalReservedMemoryLong();
