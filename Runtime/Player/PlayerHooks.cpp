#include "Runtime/Player/PlayerHooks.h"

#include "Platform/Linux/CursorManager.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Platform/Linux/Input/VirtualJoystickRegistry.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/ScreenInputCalls.h"
#include "Platform/Linux/StackTrace.h"
#include "Platform/Linux/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/PlayerGraphicsStartup.h"
#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerWindowEvents.h"
#include "Runtime/Player/Plugins/NativePlugins.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Rendering/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Rendering/Texture/Texture.h"
#include "Runtime/Threading/JobScheduler.h"
#include "artifacts/generated/common/runtime/ApplicationBindings.gen.h"

namespace
{
// The runtime's text for an address in code its compiler generated; it
// belongs to the runtime's allocator and is left to it.
const char* NameGeneratedCode(void* address)
{
    if (!IsScriptingRuntimeInitialized() || GetMonoApi().mono_pmip == nullptr)
        return nullptr;
    return GetMonoApi().mono_pmip(address);
}

int ProcessorCount()
{
    return static_cast<int>(GetProcessorCount());
}

// The player settings name their default cursor's texture by instance ID.
void ApplyDefaultCursorTexture(InstanceID texture, const Vector2f& hotspot)
{
    Object* object = texture != 0 ? InstanceIDToObject(texture, false) : nullptr;
    SetDefaultCursor(object != nullptr && object->IsDerivedFrom(Texture::GetClassType()) ? static_cast<Texture*>(object)
                                                                                          : nullptr,
                     hotspot);
}

// A library that managed code imports loads as one of the game's plug-ins.
EngineString FindNativePluginForScripts(const EngineString& name)
{
    return LoadNativePlugin(name, nullptr);
}

void InstallApplicationScriptingCalls()
{
    ApplicationPlayerCalls calls;
    calls.setQuitRequested = &SetQuitRequested;
    calls.isFocused = &IsApplicationFocused;
    calls.getRunInBackground = &GetRunInBackground;
    calls.setRunInBackground = &SetRunInBackground;
    calls.getTargetFrameRate = &GetApplicationTargetFrameRate;
    calls.setTargetFrameRate = &SetApplicationTargetFrameRate;
    SetApplicationPlayerCalls(calls);
}

void InitializeInputBackend()
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    if (settings == nullptr)
    {
        InitSDLInput(nullptr);
        return;
    }
    SDLInputSwitches switches;
    switches.enableNativeBackends = settings->enableNativePlatformBackendsForNewInputSystem;
    switches.disableOldInputManager = settings->disableOldInputManagerSupport;
    InitSDLInput(&switches);
}

bool ReadInputManagerMousePosition(float& x, float& y)
{
    const InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return false;
    x = input->mousePosition.x;
    y = input->mousePosition.y;
    return true;
}

void ResetInputManagerAxes()
{
    if (InputManager* input = InputManagerInstance())
        input->ResetInputAxes();
}
} // namespace

void InstallPlayerHooks()
{
    // The job system sizes its worker pool from the platform's answer.
    SetJobProcessorCountFunction(&ProcessorCount);
    // Native traces in the log name the frames of generated managed code.
    GetStackTraceCalls().managedCodeName = &NameGeneratedCode;
    InstallNativeStackTraceForLog();
    InstallGraphicsDeviceHooks();
    InstallScreenManagerHooks();
    InstallTemporaryRenderTexturePoolHooks();
    // The screen manager sits below the input manager and reaches it through these.
    ScreenInputCalls& screenInput = GetScreenInputCalls();
    screenInput.getMousePosition = &ReadInputManagerMousePosition;
    screenInput.resetInputAxes = &ResetInputManagerAxes;
    // The player settings, below the device, apply their default cursor only
    // once a device exists.
    SetGraphicsDeviceQuery(&IsGfxDeviceCreated);
    InstallScriptExecutionOrderHooks();
    GetEngineLifecycleHooks().initializeInputBackend = &InitializeInputBackend;
    // The event pump reaches the pause state, the quit request and the focus through these.
    InstallPlayerWindowEventCalls();
    // The system joysticks the virtual joysticks are numbered after are the pump's controllers.
    VirtualJoystickRegistry::SetSystemJoystickNameSource(&GetSDLJoystickNames);
    // The managed input module's methods are found again after every load of the assemblies.
    RegisterManagedClassCacheCallbacks(&RefillNativeInputMethodCache, &ClearNativeInputMethodCache);
    SetNativePluginFinder(&FindNativePluginForScripts);
    // The game's cursors: the settings' default once they load, freed at engine shutdown.
    SetDefaultCursorSetter(&ApplyDefaultCursorTexture);
    GetEngineLifecycleHooks().freePlatformCursors = &ReleaseCursors;
    // The scripts' Application class reaches the player's state through these.
    InstallApplicationScriptingCalls();
    // The engine's initialisation stores the loop's own steps as its last act.
    GetEngineLifecycleHooks().installPlayerLoopCallbacks = &RegisterEnginePlayerLoopSteps;
}
