#pragma once
// Native side of OrvixEngineInternal.Input.NativeInputSystem: the managed
// input module reports devices, sends events and output, and drives the
// deliveries through these calls.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace NativeInputSystemBindings
{
double get_zeroEventTime();
void set_hasDeviceDiscoveredCallback(bool value);
void SendInput(const void* inputEvent);
int64_t SendOutput(int32_t deviceId, int32_t outputType, int32_t size, void* data);
ManagedStringRef GetControlConfiguration(int32_t deviceId, int32_t controlIndex);
void SetPollingFrequencyInternal(float hertz);
void SendEvents();
void Update(int32_t updateMode);
int32_t ReportNewInputDevice(ManagedStringRef descriptor);
void ReportInputDeviceDisconnect(int32_t deviceId);
void ReportInputDeviceReconnect(int32_t deviceId);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace NativeInputSystemBindings
