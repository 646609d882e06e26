#pragma once
// SDL's game controllers as devices of the native input system: one device
// per controller instance, described by a JSON descriptor, its axis and
// button events forwarded as controls. Fed by the event pump while the
// native input system is on. Main thread only.
#include <cstdint>

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Platform/Linux/SDLControllerCalls.h"
#include "Runtime/Core/EngineString.h"

struct SDLEventRecord;

// Controls 0 to 5 are SDL's controller axes; 6 + n is SDL's button n.
inline constexpr int32_t kGamepadFirstButtonControl = 6;

class SDLGamepadDevice : public NativeInputDevice
{
public:
    // The controller's current SDL mapping, rewritten from its fields; false
    // when SDL has no mapping that parses.
    bool DescribeMapping(EngineString& text) const;
    // Adds to SDL the mapping that a JSON object of the field names gives.
    bool ApplyMapping(const EngineString& json);
    // Nothing to answer: false, the text emptied when the mapping parses.
    bool GetControlConfiguration(int32_t controlIndex, EngineString& text) override;
    int64_t SendOutput(int32_t outputType, const void* data, int32_t size) override;

    // Writes the descriptor, reports the device and returns its native ID.
    int32_t BuildDescriptor();
    EngineString Descriptor() const;

    EngineString interfaceName{kMemInput};
    EngineString deviceType{kMemInput};
    EngineString product{kMemInput};
    EngineString manufacturer{kMemInput};
    EngineString serial{kMemInput};
    EngineString version{kMemInput};
    int32_t sdlInstanceID = 0;
    int32_t nativeDeviceID = 0;
    SDL_GameController* controller = nullptr;
};

// For a controller-added event (its value SDL's device index): the native
// device ID, the earlier one for an instance seen before, 0 when the device
// is no game controller.
int32_t AddSDLGamepadDevice(const SDLEventRecord& event);
// For a controller-removed event (its value the instance ID): the device
// is reported disconnected and kept.
void RemoveSDLGamepadDevice(const SDLEventRecord& event);
void QueueSDLGamepadAxis(const SDLEventRecord& event);
void QueueSDLGamepadButton(const SDLEventRecord& event);
// At shutdown: every device freed and the USB name tables emptied; the
// controllers stay open for SDL's own shutdown.
void ReleaseSDLGamepadDevices();

// Null when no device has that instance ID.
SDLGamepadDevice* FindSDLGamepadDevice(int32_t sdlInstanceID);
size_t GetSDLGamepadDeviceCount();
