#include "Platform/Linux/Input/VirtualJoystickRegistry.h"

#include <cstring>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/ElapsedWallClock.h"

namespace
{
VirtualJoystickRegistry* g_Registry = nullptr;
VirtualJoystickRegistry::SystemJoystickNameSource g_NameSource = nullptr;
VirtualJoystickRegistry::Clock g_Clock = &ElapsedWallClockSeconds;

constexpr double kRefreshInterval = 1.0;

void InitializeRegistry(void*)
{
    CreateVirtualJoystickRegistry();
}

void CleanupRegistry(void*)
{
    DestroyVirtualJoystickRegistry();
}

const RegisterRuntimeInitializeAndCleanup s_RegistryRegistration(&InitializeRegistry, &CleanupRegistry, 0);
} // namespace

VirtualJoystickRegistry* VirtualJoystickRegistryInstance()
{
    return g_Registry;
}

void CreateVirtualJoystickRegistry()
{
    if (g_Registry == nullptr)
        g_Registry = new (kMemInput, 16, __FILE__, __LINE__) VirtualJoystickRegistry;
}

void DestroyVirtualJoystickRegistry()
{
    DeleteLabelled(g_Registry, kMemInput);
    g_Registry = nullptr;
}

void VirtualJoystickRegistry::SetSystemJoystickNameSource(SystemJoystickNameSource source)
{
    g_NameSource = source;
}

void VirtualJoystickRegistry::SetClock(Clock clock)
{
    g_Clock = clock != nullptr ? clock : &ElapsedWallClockSeconds;
}

void VirtualJoystickRegistry::RefreshIfStale()
{
    VirtualJoystickRegistry* registry = g_Registry;
    if (registry == nullptr)
        return;
    const double now = g_Clock();
    if (now - registry->lastRefreshTime <= kRefreshInterval)
        return;
    registry->systemJoystickNames.clear();
    if (g_NameSource != nullptr)
        g_NameSource(registry->systemJoystickNames);
    registry->lastRefreshTime = now;
}

int32_t VirtualJoystickRegistry::GetIndex(const char* name, bool add)
{
    VirtualJoystickRegistry* registry = g_Registry;
    if (name == nullptr || registry == nullptr)
        return -1;
    int32_t index = -1;
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < registry->entries.size(); ++i)
    {
        const EngineString& entry = registry->entries[i].name;
        if (entry.size() == length && std::memcmp(entry.c_str(), name, length) == 0)
        {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (index < 0)
    {
        if (!add)
            return -1;
        registry->entries.push_back(Entry{EngineString(name, length, kMemString), true});
        index = static_cast<int32_t>(registry->entries.size() - 1);
    }
    RefreshIfStale();
    return index + static_cast<int32_t>(registry->systemJoystickNames.size());
}

void VirtualJoystickRegistry::GetNames(std::vector<EngineString>& names)
{
    names.clear();
    if (g_Registry == nullptr)
        return;
    for (const Entry& entry : g_Registry->entries)
        names.push_back(entry.connected ? entry.name : EngineString(kMemString));
}

void VirtualJoystickRegistry::SetConnected(const char* name, bool connected)
{
    if (g_Registry == nullptr || name == nullptr)
        return;
    for (Entry& entry : g_Registry->entries)
        if (entry.name == name)
            entry.connected = connected;
}
