#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"

#include <atomic>
#include <map>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/PluginEventIDCounter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"

namespace
{
using InterfaceMap = std::map<InterfaceGUID, void*, std::less<InterfaceGUID>,
                              GameManagerAllocator<std::pair<const InterfaceGUID, void*>, kMemPermanent>>;

InterfaceMap* g_Interfaces = nullptr;
InterfaceRegistry g_Registry = {};
GraphicsInterface g_GraphicsInterface = {};
std::atomic<int32_t> g_CurrentPluginRenderer{kInitialPluginRenderer};
PluginEventIDCounter g_EventIDs;

void* FindInterface(uint64_t high, uint64_t low)
{
    if (g_Interfaces == nullptr)
        return nullptr;
    const auto found = g_Interfaces->find(InterfaceGUID{high, low});
    return found != g_Interfaces->end() ? found->second : nullptr;
}

void AddInterface(uint64_t high, uint64_t low, void* interfacePointer)
{
    if (g_Interfaces == nullptr)
        return;
    // emplace keeps the pointer already stored: the first registration stays.
    g_Interfaces->emplace(InterfaceGUID{high, low}, interfacePointer);
}

void* GetInterfaceEntry(const InterfaceGUID* guid)
{
    return guid != nullptr ? FindInterface(guid->high, guid->low) : nullptr;
}

void RegisterInterfaceEntry(const InterfaceGUID* guid, void* interfacePointer)
{
    if (guid != nullptr)
        AddInterface(guid->high, guid->low, interfacePointer);
}

int32_t GetRendererEntry()
{
    return GetCurrentPluginRenderer();
}

void RegisterDeviceEventCallbackEntry(DeviceEventCallback callback)
{
    // The list's senders call every entry: a null one would be called.
    if (callback == nullptr)
        return;
    GetEngineCallbacks().graphicsDeviceEvent.Register(callback);
}

void UnregisterDeviceEventCallbackEntry(DeviceEventCallback callback)
{
    if (callback == nullptr)
        return;
    GetEngineCallbacks().graphicsDeviceEvent.Unregister(callback);
}

int32_t ReserveEventIDRangeEntry(int32_t count)
{
    return g_EventIDs.Reserve(count);
}

RegisterRuntimeInitializeAndCleanup g_RegisterInterfaceRegistry(&CreateInterfaceRegistry, &DestroyInterfaceRegistry,
                                                                -1);
RegisterRuntimeInitializeAndCleanup g_RegisterGraphicsInterface(&RegisterGraphicsInterface, nullptr, 0);
} // namespace

InterfaceRegistry* GetInterfaceRegistry()
{
    return g_Interfaces != nullptr ? &g_Registry : nullptr;
}

void CreateInterfaceRegistry(void*)
{
    if (g_Interfaces == nullptr)
        g_Interfaces = new (kMemPermanent, alignof(InterfaceMap), __FILE__, __LINE__) InterfaceMap();
    g_Registry.GetInterface = &GetInterfaceEntry;
    g_Registry.RegisterInterface = &RegisterInterfaceEntry;
    g_Registry.GetInterfaceSplit = &FindInterface;
    g_Registry.RegisterInterfaceSplit = &AddInterface;
}

void DestroyInterfaceRegistry(void*)
{
    DeleteLabelled(g_Interfaces, kMemPermanent);
    g_Interfaces = nullptr;
}

void RegisterGraphicsInterface(void*)
{
    g_GraphicsInterface.GetRenderer = &GetRendererEntry;
    g_GraphicsInterface.RegisterDeviceEventCallback = &RegisterDeviceEventCallbackEntry;
    g_GraphicsInterface.UnregisterDeviceEventCallback = &UnregisterDeviceEventCallbackEntry;
    g_GraphicsInterface.ReserveEventIDRange = &ReserveEventIDRangeEntry;
    RegisterInterfaceEntry(&kGraphicsInterfaceGUID, &g_GraphicsInterface);
}

int32_t GetCurrentPluginRenderer()
{
    return g_CurrentPluginRenderer.load(std::memory_order_relaxed);
}

void SetCurrentPluginRenderer(int32_t renderer)
{
    g_CurrentPluginRenderer.store(renderer, std::memory_order_relaxed);
}
