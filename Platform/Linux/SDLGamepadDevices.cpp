#include "Platform/Linux/SDLGamepadDevices.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <new>

#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLGamepadMapping.h"
#include "Platform/Linux/SDLInputDevices.h"
#include "Platform/Linux/SDLKeyCodeMaps.h"
#include "Platform/Linux/UsbIdNames.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"

namespace
{
using GamepadDeviceTable = std::map<int32_t, SDLGamepadDevice*, std::less<int32_t>,
                                    GameManagerAllocator<std::pair<const int32_t, SDLGamepadDevice*>, kMemInput>>;

// Main thread only, like the event pump that fills it.
GamepadDeviceTable* g_Devices = nullptr;

constexpr double kNow = -1.0;

void CreateDeviceTable(void*)
{
    if (g_Devices != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(GamepadDeviceTable), alignof(GamepadDeviceTable), kMemInput,
                                  kAllocateOptionNone, __FILE__, __LINE__);
    if (memory != nullptr)
        g_Devices = new (memory) GamepadDeviceTable();
}

void DestroyDeviceTable(void*)
{
    if (g_Devices == nullptr)
        return;
    ReleaseSDLGamepadDevices();
    g_Devices->~GamepadDeviceTable();
    FreeMemory(g_Devices, kMemInput);
    g_Devices = nullptr;
}

const RegisterRuntimeInitializeAndCleanup s_DeviceTableRegistration(&CreateDeviceTable, &DestroyDeviceTable, 0);

GamepadDeviceTable* Devices()
{
    CreateDeviceTable(nullptr);
    return g_Devices;
}

SDLGamepadDevice* NewDevice()
{
    void* memory = AllocateMemory(sizeof(SDLGamepadDevice), alignof(SDLGamepadDevice), kMemInput,
                                  kAllocateOptionNone, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) SDLGamepadDevice() : nullptr;
}

void DeleteDevice(SDLGamepadDevice* device)
{
    device->~SDLGamepadDevice();
    FreeMemory(device, kMemInput);
}

// The device's own open of the controller goes with a record that is not kept.
void DiscardDevice(SDLGamepadDevice* device)
{
    if (device->controller != nullptr)
        CloseGameController(device->controller);
    DeleteDevice(device);
}

void AssignText(EngineString& target, const char* text)
{
    target = EngineString(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0, kMemInput);
}

// SDL's mapping of the controller, parsed; null when it has none or it does not parse.
GamepadMappingPtr CurrentMapping(SDL_GameController* controller)
{
    const EngineString text = GameControllerMapping(controller);
    if (text.empty())
        return GamepadMappingPtr();
    return ParseGamepadMapping(text);
}
} // namespace

bool SDLGamepadDevice::DescribeMapping(EngineString& text) const
{
    if (controller == nullptr)
        return false;
    const GamepadMappingPtr mapping = CurrentMapping(controller);
    if (!mapping)
        return false;
    text = WriteGamepadMapping(*mapping);
    return true;
}

bool SDLGamepadDevice::ApplyMapping(const EngineString& json)
{
    GamepadMapping mapping;
    if (!ReadGamepadMappingJSON(json, mapping))
        return false;
    const EngineString text = WriteGamepadMapping(mapping);
    return AddGameControllerMapping(text.c_str());
}

bool SDLGamepadDevice::GetControlConfiguration(int32_t, EngineString& text)
{
    if (controller != nullptr && CurrentMapping(controller))
        text = EngineString(kMemInput);
    return false;
}

int64_t SDLGamepadDevice::SendOutput(int32_t, const void*, int32_t)
{
    return 0;
}

EngineString SDLGamepadDevice::Descriptor() const
{
    EngineString out(kMemInput);
    BeginInputDeviceDescriptor(out, interfaceName.c_str(), deviceType.c_str(), product.c_str(),
                               manufacturer.c_str(), serial.c_str(), version.c_str());
    char member[40];
    std::snprintf(member, sizeof member, ",\"sdlJoystickID\":%d}", sdlInstanceID);
    out.append(member, std::strlen(member));
    return out;
}

int32_t SDLGamepadDevice::BuildDescriptor()
{
    return ReportNativeInputDevice(Descriptor(), this);
}

int32_t AddSDLGamepadDevice(const SDLEventRecord& event)
{
    GamepadDeviceTable* devices = Devices();
    SDLGamepadDevice* device = NewDevice();
    if (devices == nullptr || device == nullptr)
    {
        if (device != nullptr)
            DeleteDevice(device);
        return 0;
    }
    const int32_t deviceIndex = GetSDLControllerDeviceWhich(event);
    device->controller = OpenGameController(deviceIndex);
    if (device->controller != nullptr)
    {
        device->sdlInstanceID = GameControllerInstanceID(device->controller);
        if (IsGameController(deviceIndex))
        {
            device->interfaceName = EngineString("SDL", 3, kMemInput);
            device->deviceType = EngineString("Gamepad", 7, kMemInput);
            device->serial = EngineString(kMemInput);
            const SDLJoystickGUIDBytes guid = GameControllerGUID(device->controller);
            LookUpUsbNames(guid.data, device->manufacturer, device->product, device->version);
            if (device->product.empty())
                AssignText(device->product, GameControllerName(device->controller));
        }
    }
    if (device->interfaceName.empty())
    {
        DiscardDevice(device);
        return 0;
    }
    auto found = devices->find(device->sdlInstanceID);
    if (found != devices->end())
    {
        DiscardDevice(device);
        const int32_t id = found->second->nativeDeviceID;
        ReportNativeInputDeviceReconnect(id, kNow);
        return id;
    }
    device->nativeDeviceID = device->BuildDescriptor();
    devices->emplace(device->sdlInstanceID, device);
    return device->nativeDeviceID;
}

SDLGamepadDevice* FindSDLGamepadDevice(int32_t sdlInstanceID)
{
    if (g_Devices == nullptr)
        return nullptr;
    auto found = g_Devices->find(sdlInstanceID);
    return found != g_Devices->end() ? found->second : nullptr;
}

size_t GetSDLGamepadDeviceCount()
{
    return g_Devices != nullptr ? g_Devices->size() : 0;
}

void RemoveSDLGamepadDevice(const SDLEventRecord& event)
{
    if (const SDLGamepadDevice* device = FindSDLGamepadDevice(GetSDLControllerDeviceWhich(event)))
        ReportNativeInputDeviceDisconnect(device->nativeDeviceID, kNow);
}

void QueueSDLGamepadAxis(const SDLEventRecord& event)
{
    const SDLGamepadDevice* device = FindSDLGamepadDevice(GetSDLControllerAxisWhich(event));
    if (device == nullptr)
        return;
    const int16_t axisValue = GetSDLControllerAxisValue(event);
    const float value = static_cast<float>(axisValue) / 32768.0f;
    QueueNativeControlEvent(kNativeEventControl, device->nativeDeviceID,
                            SDLTimeStampToSeconds(GetSDLEventTimestamp(event)), GetSDLControllerAxis(event), axisValue,
                            value);
}

void QueueSDLGamepadButton(const SDLEventRecord& event)
{
    const SDLGamepadDevice* device = FindSDLGamepadDevice(GetSDLControllerButtonWhich(event));
    if (device == nullptr)
        return;
    const bool pressed = GetSDLEventType(event) == kSDLEventControllerButtonDown;
    QueueNativeControlEvent(kNativeEventControl, device->nativeDeviceID,
                            SDLTimeStampToSeconds(GetSDLEventTimestamp(event)),
                            kGamepadFirstButtonControl + GetSDLControllerButton(event), pressed ? 1 : 0,
                            pressed ? 1.0 : 0.0);
}

void ReleaseSDLGamepadDevices()
{
    if (g_Devices != nullptr)
    {
        for (auto& [instance, device] : *g_Devices)
        {
            // The native input system keeps no pointer to freed memory.
            ForgetNativeInputDevice(device);
            DeleteDevice(device);
        }
        g_Devices->clear();
    }
    ClearUsbNames();
}
