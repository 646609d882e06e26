#include "Runtime/Mono/DebugBindings.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
// The generated bindings source that script messages name as their origin.
constexpr char kBindingsFile[] = "DebugBindings.gen";
constexpr int32_t kInternalLogLine = 51;

// The context's object counts only on the main thread and while it exists.
int32_t ContextInstanceID(ManagedObjectRef context)
{
    if (context == nullptr || !IsMainThread())
        return 0;
    return GetNativeInstanceID(GetNativeObjectPointer(context));
}
} // namespace

const char* const kDebugBindingNames[kDebugBindingCount] = {
    "OrvixEngine.DebugLogHandler::Internal_Log",
    "OrvixEngine.DebugLogHandler::Internal_LogException",
    "OrvixEngine.Debug::INTERNAL_CALL_DrawLine",
    "OrvixEngine.Debug::Break",
    "OrvixEngine.Debug::DebugBreak",
    "OrvixEngine.Debug::ClearDeveloperConsole",
    "OrvixEngine.Debug::get_developerConsoleVisible",
    "OrvixEngine.Debug::set_developerConsoleVisible",
    "OrvixEngine.Debug::get_isDebugBuild",
    "OrvixEngine.Debug::OpenConsoleFile",
    "OrvixEngine.Debug::GetDiagnosticSwitches",
    "OrvixEngine.Debug::GetDiagnosticSwitch",
    "OrvixEngine.Debug::SetDiagnosticSwitch",
};

void RegisterDebugBindings()
{
    static const void* const kFunctions[kDebugBindingCount] = {
        reinterpret_cast<const void*>(&DebugLogHandler_Internal_Log),
        reinterpret_cast<const void*>(&DebugLogHandler_Internal_LogException),
        reinterpret_cast<const void*>(&Debug_INTERNAL_CALL_DrawLine),
        reinterpret_cast<const void*>(&Debug_Break),
        reinterpret_cast<const void*>(&Debug_DebugBreak),
        reinterpret_cast<const void*>(&Debug_ClearDeveloperConsole),
        reinterpret_cast<const void*>(&Debug_get_developerConsoleVisible),
        reinterpret_cast<const void*>(&Debug_set_developerConsoleVisible),
        reinterpret_cast<const void*>(&Debug_get_isDebugBuild),
        reinterpret_cast<const void*>(&Debug_OpenConsoleFile),
        reinterpret_cast<const void*>(&Debug_GetDiagnosticSwitches),
        reinterpret_cast<const void*>(&Debug_GetDiagnosticSwitch),
        reinterpret_cast<const void*>(&Debug_SetDiagnosticSwitch),
    };
    for (int i = 0; i < kDebugBindingCount; ++i)
        RegisterInternalCall(kDebugBindingNames[i], kFunctions[i]);
}

LogModeFlags DebugLogModeForType(int32_t logType)
{
    LogModeFlags mode;
    switch (logType)
    {
    case 3:
        mode = kLogModeScriptLog;
        break;
    case 2:
        mode = kLogModeScriptWarning;
        break;
    case 0:
        mode = kLogModeScriptError;
        break;
    case 4:
        mode = kLogModeException;
        break;
    default:
        mode = kLogModeScriptAssert;
        break;
    }
    return mode | kLogModeFromScript;
}

void DebugLogHandler_Internal_Log(int32_t logType, ManagedStringRef message, ManagedObjectRef context)
{
    const LogModeFlags mode = DebugLogModeForType(logType);
    EngineString text;
    EngineStringFromManagedRef(text, message);
    LogMessage(text.c_str(), 0, kBindingsFile, kInternalLogLine, mode, ContextInstanceID(context), 0, 0);
}

void DebugLogHandler_Internal_LogException(ScriptingException* exception, ManagedObjectRef context)
{
    LogManagedException(exception, ContextInstanceID(context), nullptr, true);
}

void Debug_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, bool) {}

void Debug_Break() {}

void Debug_DebugBreak() {}

void Debug_ClearDeveloperConsole()
{
    if (IMGUIModuleInterface* gui = GetIMGUIInterface())
        gui->ClearDeveloperConsole();
}

bool Debug_get_developerConsoleVisible()
{
    IMGUIModuleInterface* gui = GetIMGUIInterface();
    return gui != nullptr && gui->IsDeveloperConsoleVisible();
}

void Debug_set_developerConsoleVisible(uint8_t visible)
{
    if (IMGUIModuleInterface* gui = GetIMGUIInterface())
        gui->SetDeveloperConsoleVisible(visible != 0);
}

bool Debug_get_isDebugBuild()
{
    const BuildSettings* settings = BuildSettingsInstance();
    return settings != nullptr && settings->isDebugBuild;
}

void Debug_OpenConsoleFile()
{
    OpenLogFileInDefaultApplication();
}

void Debug_GetDiagnosticSwitches(void*) {}

void* Debug_GetDiagnosticSwitch(ManagedStringRef)
{
    return nullptr;
}

void Debug_SetDiagnosticSwitch(ManagedStringRef, void*, bool) {}
