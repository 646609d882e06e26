#pragma once
// The game's native plug-ins: libraries loaded by name, each remembered once
// with the interface entries it exports, told about graphics-device events
// and called for plug-in render events. Plug-ins stay loaded for the life of
// the process.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"

struct InterfaceRegistry;

// Each entry is null when the library does not export it.
struct NativePluginFunctions
{
    void (*setGraphicsDevice)(void* device, int32_t renderer, int32_t eventType) = nullptr;
    void (*renderEvent)(int32_t eventID) = nullptr;
    int32_t (*getAudioEffectDefinitions)(void** definitions) = nullptr;
    void (*pluginLoad)(InterfaceRegistry* registry) = nullptr;
    void (*pluginUnload)() = nullptr;
    void (*renderingExtEvent)(uint32_t event, void* data) = nullptr;
    uint32_t (*renderingExtQuery)(uint32_t query) = nullptr;
    void (*shaderCompilerExtEvent)(uint32_t event, void* data) = nullptr;
};

struct NativePluginRecord
{
    void* handle = nullptr;
    NativePluginFunctions functions;
};

enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// The path the name resolves to. A name that resolves to nothing on disk
// comes back unchanged without loading, so the caller's own search applies;
// a library that cannot be opened is reported and the name comes back too.
EngineString LoadNativePlugin(const EngineString& name, void** outHandle);
void RegisterNativePlugin(void* handle, const NativePluginFunctions& functions);
// The build settings' plug-ins, each followed by a null-renderer announcement.
void LoadPreloadedPlugins();
void SendGraphicsDeviceEventToPlugins(void* device, int32_t renderer, int32_t eventType);
void SendRenderEventToPlugins(int32_t eventID);
size_t GetNativePluginCount();
// 0 when the index is out of range or the plug-in exports no effects.
int32_t GetPluginAudioEffectDefinitions(size_t pluginIndex, void** definitions);
// Nothing in the player's shutdown calls it.
void UnloadAllNativePlugins();

// The list and the path cache; start-up and clean-up steps of the runtime registry.
void InitializeNativePlugins(void* userData);
void CleanupNativePlugins(void* userData);
