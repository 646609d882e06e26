#include "Runtime/Player/Plugins/NativePlugins.h"

#include <map>

#include "Platform/Linux/PluginLibraries.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/DynamicLibrary.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/RenderingExtensions.h"
#include "Runtime/GfxDevice/ShaderCompilerExtensions.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
using NativePluginList = dynamic_array<NativePluginRecord>;
using NativePluginPathCache =
    std::map<EngineString, EngineString, std::less<EngineString>,
             GameManagerAllocator<std::pair<const EngineString, EngineString>, kMemString>>;

NativePluginList* g_NativePluginList = nullptr;
NativePluginPathCache* g_NativePluginPathCache = nullptr;
// Guards the path cache.
Mutex g_NativePluginMutex;
// Guards the record list: the thread that owns the real device walks it for
// render events while the main thread may append.
Mutex g_NativePluginListMutex;

NativePluginList& GetList()
{
    if (g_NativePluginList == nullptr)
        InitializeNativePlugins(nullptr);
    return *g_NativePluginList;
}

NativePluginPathCache& GetPathCache()
{
    if (g_NativePluginPathCache == nullptr)
        InitializeNativePlugins(nullptr);
    return *g_NativePluginPathCache;
}

bool IsOpenGLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}

// Takes the device's thread ownership for a call into a plug-in made off the
// device's own thread.
class PluginDeviceCallScope
{
public:
    PluginDeviceCallScope()
    {
        if (!IsGfxDeviceCreated())
            return;
        m_Device = GetGfxDeviceForThread();
        if (m_Device != nullptr && !IsRealGfxDeviceThread())
        {
            m_Device->AcquireThreadOwnership();
            m_Acquired = true;
        }
    }
    ~PluginDeviceCallScope()
    {
        if (m_Acquired)
            m_Device->ReleaseThreadOwnership();
    }
    PluginDeviceCallScope(const PluginDeviceCallScope&) = delete;
    PluginDeviceCallScope& operator=(const PluginDeviceCallScope&) = delete;

    GfxDevice* Device() const { return m_Device; }

private:
    GfxDevice* m_Device = nullptr;
    bool m_Acquired = false;
};

EngineString ResolvePluginPath(const EngineString& name)
{
    const char* runtimeFolder = GetScriptingRuntimeVersion() == kScriptingRuntimeLatest ? "MonoBleedingEdge" : "Mono";
    const EngineString candidate =
        JoinPath(JoinPath(JoinPath(GetDataFolder(), EngineString(runtimeFolder)), EngineString("x86_64")),
                 GetLastPathComponent(name));
    if (FileExists(candidate))
        return candidate;
    return FindPluginLibrary(name);
}

template<typename Function> Function LookUp(void* handle, const char* name)
{
    return reinterpret_cast<Function>(FindDynamicSymbol(handle, name));
}

NativePluginFunctions LookUpPluginFunctions(void* handle)
{
    NativePluginFunctions functions;
    functions.setGraphicsDevice =
        LookUp<decltype(functions.setGraphicsDevice)>(handle, "OrvixSetGraphicsDevice");
    functions.renderEvent = LookUp<decltype(functions.renderEvent)>(handle, "OrvixRenderEvent");
    functions.getAudioEffectDefinitions =
        LookUp<decltype(functions.getAudioEffectDefinitions)>(handle, "OrvixGetAudioEffectDefinitions");
    functions.pluginLoad = LookUp<decltype(functions.pluginLoad)>(handle, "OrvixPluginLoad");
    functions.pluginUnload = LookUp<decltype(functions.pluginUnload)>(handle, "OrvixPluginUnload");
    functions.renderingExtEvent = LookUp<decltype(functions.renderingExtEvent)>(handle, "OrvixRenderingExtEvent");
    functions.renderingExtQuery = LookUp<decltype(functions.renderingExtQuery)>(handle, "OrvixRenderingExtQuery");
    functions.shaderCompilerExtEvent =
        LookUp<decltype(functions.shaderCompilerExtEvent)>(handle, "OrvixShaderCompilerExtEvent");
    return functions;
}

void AnnounceNullRenderer()
{
    SetCurrentPluginRenderer(kGfxRendererNull);
    GetEngineCallbacks().graphicsDeviceEvent.Invoke(kGfxDeviceEventInitialize);
    Mutex::AutoLock lock(g_NativePluginListMutex);
    const NativePluginList& list = GetList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].functions.setGraphicsDevice != nullptr)
            list[i].functions.setGraphicsDevice(nullptr, kGfxRendererNull, kGfxDeviceEventInitialize);
    }
}

struct PreloadedPluginLoaderInstaller
{
    PreloadedPluginLoaderInstaller() { SetPreloadedPluginLoader(&LoadPreloadedPlugins); }
};
PreloadedPluginLoaderInstaller g_PreloadedPluginLoaderInstaller;

RegisterRuntimeInitializeAndCleanup g_RegisterNativePlugins(&InitializeNativePlugins, &CleanupNativePlugins, 0);
} // namespace

void InitializeNativePlugins(void*)
{
    if (g_NativePluginList == nullptr)
        g_NativePluginList =
            new (kMemManager, alignof(NativePluginList), __FILE__, __LINE__) NativePluginList(kMemManager);
    Mutex::AutoLock lock(g_NativePluginMutex);
    if (g_NativePluginPathCache == nullptr)
        g_NativePluginPathCache =
            new (kMemManager, alignof(NativePluginPathCache), __FILE__, __LINE__) NativePluginPathCache();
}

void CleanupNativePlugins(void*)
{
    {
        Mutex::AutoLock lock(g_NativePluginListMutex);
        DeleteLabelled(g_NativePluginList, kMemManager);
        g_NativePluginList = nullptr;
    }
    Mutex::AutoLock lock(g_NativePluginMutex);
    DeleteLabelled(g_NativePluginPathCache, kMemManager);
    g_NativePluginPathCache = nullptr;
}

EngineString LoadNativePlugin(const EngineString& name, void** outHandle)
{
    EngineString resolved;
    {
        Mutex::AutoLock lock(g_NativePluginMutex);
        if (outHandle != nullptr)
            *outHandle = nullptr;
        NativePluginPathCache& cache = GetPathCache();
        const auto found = cache.find(name);
        if (found != cache.end())
        {
            resolved = found->second;
        }
        else
        {
            resolved = ResolvePluginPath(name);
            cache.emplace(name, resolved);
        }
    }

    if (resolved.empty() || resolved == name)
        return resolved;

    TakeDynamicLibraryError();
    void* handle = LoadDynamicLibrary(resolved, false);
    if (handle == nullptr)
    {
        const EngineString error = TakeDynamicLibraryError();
        const EngineString message =
            PrintfToString("Plugins: Couldn't open %s, error: %s", resolved.c_str(), error.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
        return name;
    }
    RegisterNativePlugin(handle, LookUpPluginFunctions(handle));
    if (outHandle != nullptr)
        *outHandle = handle;
    return resolved;
}

void RegisterNativePlugin(void* handle, const NativePluginFunctions& functions)
{
    {
        Mutex::AutoLock lock(g_NativePluginListMutex);
        NativePluginList& list = GetList();
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].handle == handle)
                return;
        }
        NativePluginRecord record;
        record.handle = handle;
        record.functions = functions;
        list.push_back(record);
    }

    if (functions.pluginLoad != nullptr)
    {
        PluginDeviceCallScope scope;
        functions.pluginLoad(GetInterfaceRegistry());
        // The plug-in may have changed the OpenGL state behind the device's back.
        if (scope.Device() != nullptr && IsOpenGLRenderer(scope.Device()->GetRenderer()))
            scope.Device()->InvalidateState();
    }

    if (functions.setGraphicsDevice != nullptr && IsGfxDeviceCreated())
    {
        PluginDeviceCallScope scope;
        if (GfxDevice* device = scope.Device())
            functions.setGraphicsDevice(device->GetNativeGfxDevice(), device->GetRenderer(),
                                        kGfxDeviceEventInitialize);
    }

    if (functions.renderingExtEvent != nullptr || functions.renderingExtQuery != nullptr)
        AddRenderingExtension(handle, functions.renderingExtEvent, functions.renderingExtQuery);
    if (functions.shaderCompilerExtEvent != nullptr)
        AddShaderCompilerExtension(handle, functions.shaderCompilerExtEvent);
}

void LoadPreloadedPlugins()
{
    const BuildSettings* settings = BuildSettingsInstanceOrNull();
    if (settings == nullptr)
        return;
    for (size_t i = 0; i < settings->preloadedPlugins.size(); ++i)
    {
        LoadNativePlugin(settings->preloadedPlugins[i], nullptr);
        AnnounceNullRenderer();
    }
}

void SendGraphicsDeviceEventToPlugins(void* device, int32_t renderer, int32_t eventType)
{
    if (eventType == kGfxDeviceEventInitialize)
        SetCurrentPluginRenderer(renderer);
    GetEngineCallbacks().graphicsDeviceEvent.Invoke(eventType);
    Mutex::AutoLock lock(g_NativePluginListMutex);
    const NativePluginList& list = GetList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].functions.setGraphicsDevice != nullptr)
            list[i].functions.setGraphicsDevice(device, renderer, eventType);
    }
}

void SendRenderEventToPlugins(int32_t eventID)
{
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice* device = GetRealGfxDevice();
    if (device == nullptr)
        return;
    Mutex::AutoLock lock(g_NativePluginListMutex);
    const NativePluginList& list = GetList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].functions.renderEvent == nullptr)
            continue;
        device->BeginPluginRendering();
        list[i].functions.renderEvent(eventID);
        device->EndPluginRendering();
    }
}

size_t GetNativePluginCount()
{
    Mutex::AutoLock lock(g_NativePluginListMutex);
    return GetList().size();
}

int32_t GetPluginAudioEffectDefinitions(size_t pluginIndex, void** definitions)
{
    decltype(NativePluginFunctions::getAudioEffectDefinitions) entry = nullptr;
    {
        Mutex::AutoLock lock(g_NativePluginListMutex);
        const NativePluginList& list = GetList();
        if (pluginIndex < list.size())
            entry = list[pluginIndex].functions.getAudioEffectDefinitions;
    }
    return entry != nullptr ? entry(definitions) : 0;
}

void UnloadAllNativePlugins()
{
    {
        Mutex::AutoLock lock(g_NativePluginListMutex);
        NativePluginList& list = GetList();
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].functions.pluginUnload != nullptr)
                list[i].functions.pluginUnload();
            UnloadDynamicLibrary(list[i].handle);
        }
        list.clear();
    }
    Mutex::AutoLock lock(g_NativePluginMutex);
    GetPathCache().clear();
}
