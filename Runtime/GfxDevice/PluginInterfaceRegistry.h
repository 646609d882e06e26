#pragma once
// The table of engine interfaces that native plug-ins receive at load time,
// and the graphics interface the engine registers in it. The layouts of the
// tables are the plug-in's C interface: their order must not change.
#include <cstdint>

struct InterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

inline bool operator<(const InterfaceGUID& a, const InterfaceGUID& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

struct InterfaceRegistry
{
    void* (*GetInterface)(const InterfaceGUID* guid);
    void (*RegisterInterface)(const InterfaceGUID* guid, void* interfacePointer);
    void* (*GetInterfaceSplit)(uint64_t high, uint64_t low);
    void (*RegisterInterfaceSplit)(uint64_t high, uint64_t low, void* interfacePointer);
};

using DeviceEventCallback = void (*)(int eventType);

struct GraphicsInterface
{
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(DeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(DeviceEventCallback callback);
    int32_t (*ReserveEventIDRange)(int32_t count);
};

inline constexpr InterfaceGUID kGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};
// What plug-ins are told before any real device announced itself: the null renderer.
inline constexpr int32_t kInitialPluginRenderer = 4;

// Null before the start-up registration and after the clean-up.
InterfaceRegistry* GetInterfaceRegistry();
void CreateInterfaceRegistry(void* userData);
void DestroyInterfaceRegistry(void* userData);
// Registers the graphics interface; the registry must exist.
void RegisterGraphicsInterface(void* userData);

// The renderer the graphics interface reports; the plug-in loader writes it.
int32_t GetCurrentPluginRenderer();
void SetCurrentPluginRenderer(int32_t renderer);
