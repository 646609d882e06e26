#pragma once
// Joysticks that are not system joysticks, registered by name by the VR
// input layer. They are numbered after the system joysticks, whose count is
// refreshed at most about once a second. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/EngineString.h"

class VirtualJoystickRegistry
{
public:
    // The names of the connected system joysticks, as the window layer lists them.
    using SystemJoystickNameSource = void (*)(std::vector<EngineString>& names);
    using Clock = double (*)();

    // -1 for a null name, or for an unregistered one when add is false.
    static int32_t GetIndex(const char* name, bool add);
    // One string per entry: its name when connected, else empty.
    static void GetNames(std::vector<EngineString>& names);
    static void SetConnected(const char* name, bool connected);
    static void RefreshIfStale();

    // The player's are the window layer's joystick list and the wall clock.
    static void SetSystemJoystickNameSource(SystemJoystickNameSource source);
    static void SetClock(Clock clock);

    struct Entry
    {
        EngineString name;
        bool connected;
    };
    double lastRefreshTime = -2.0;
    std::vector<EngineString> systemJoystickNames;
    std::vector<Entry> entries;
};

VirtualJoystickRegistry* VirtualJoystickRegistryInstance();
void CreateVirtualJoystickRegistry();
void DestroyVirtualJoystickRegistry();
