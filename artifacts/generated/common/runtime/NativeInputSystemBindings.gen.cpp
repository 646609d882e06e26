#include "artifacts/generated/common/runtime/NativeInputSystemBindings.gen.h"

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace NativeInputSystemBindings
{
double get_zeroEventTime()
{
    const TimeManager* time = TimeManagerInstanceOrNull();
    return time != nullptr ? time->GetTimeReference() : 0.0;
}

void set_hasDeviceDiscoveredCallback(bool value)
{
    SetNativeInputHasDiscoveryCallback(value);
}

void SendInput(const void* inputEvent)
{
    SendNativeInputEvent(inputEvent);
}

int64_t SendOutput(int32_t deviceId, int32_t outputType, int32_t size, void* data)
{
    return SendNativeDeviceOutput(deviceId, outputType, data, size);
}

ManagedStringRef GetControlConfiguration(int32_t deviceId, int32_t controlIndex)
{
    EngineString text(kMemString);
    if (!GetNativeDeviceControlConfiguration(deviceId, controlIndex, text))
        return nullptr;
    return NewManagedStringFrom(text);
}

void SetPollingFrequencyInternal(float hertz)
{
    SetNativeInputPollingFrequency(hertz);
}

void SendEvents()
{
    SendNativeInputEvents();
}

void Update(int32_t updateMode)
{
    NotifyNativeInputUpdate(updateMode);
}

int32_t ReportNewInputDevice(ManagedStringRef descriptor)
{
    return ReportNativeInputDevice(EngineStringFromManaged(descriptor), nullptr);
}

void ReportInputDeviceDisconnect(int32_t deviceId)
{
    ReportNativeInputDeviceDisconnect(deviceId, -1.0);
}

void ReportInputDeviceReconnect(int32_t deviceId)
{
    ReportNativeInputDeviceReconnect(deviceId, -1.0);
}

#define ORVIX_NATIVE_INPUT_CALL(name)                                                                                  \
    {                                                                                                                  \
        "OrvixEngineInternal.Input.NativeInputSystem::" #name, InternalCallAddress(&name)                              \
    }
const InternalCallEntry kInternalCalls[] = {
    ORVIX_NATIVE_INPUT_CALL(get_zeroEventTime),
    ORVIX_NATIVE_INPUT_CALL(set_hasDeviceDiscoveredCallback),
    ORVIX_NATIVE_INPUT_CALL(SendInput),
    ORVIX_NATIVE_INPUT_CALL(SendOutput),
    ORVIX_NATIVE_INPUT_CALL(GetControlConfiguration),
    ORVIX_NATIVE_INPUT_CALL(SetPollingFrequencyInternal),
    ORVIX_NATIVE_INPUT_CALL(SendEvents),
    ORVIX_NATIVE_INPUT_CALL(Update),
    ORVIX_NATIVE_INPUT_CALL(ReportNewInputDevice),
    ORVIX_NATIVE_INPUT_CALL(ReportInputDeviceDisconnect),
    ORVIX_NATIVE_INPUT_CALL(ReportInputDeviceReconnect),
};
#undef ORVIX_NATIVE_INPUT_CALL
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace NativeInputSystemBindings
