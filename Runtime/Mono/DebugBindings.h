#pragma once
// The internal calls behind the scripting API's Debug and DebugLogHandler.
#include <cstdint>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ScriptingRuntime.h"

inline constexpr int kDebugBindingCount = 13;
extern const char* const kDebugBindingNames[kDebugBindingCount];

// Registers the 13 calls in their fixed order.
void RegisterDebugBindings();

// Script log types: 0 Error, 1 Assert, 2 Warning, 3 Log, 4 Exception; any
// other value is taken as an assertion.
LogModeFlags DebugLogModeForType(int32_t logType);

void DebugLogHandler_Internal_Log(int32_t logType, ManagedStringRef message, ManagedObjectRef context);
void DebugLogHandler_Internal_LogException(ScriptingException* exception, ManagedObjectRef context);
void Debug_INTERNAL_CALL_DrawLine(const void* start, const void* end, const void* color, float duration,
                                  bool depthTest);
void Debug_Break();
void Debug_DebugBreak();
void Debug_ClearDeveloperConsole();
bool Debug_get_developerConsoleVisible();
// A managed bool is one byte; any non-zero value means true.
void Debug_set_developerConsoleVisible(uint8_t visible);
bool Debug_get_isDebugBuild();
void Debug_OpenConsoleFile();
void Debug_GetDiagnosticSwitches(void* switches);
void* Debug_GetDiagnosticSwitch(ManagedStringRef name);
void Debug_SetDiagnosticSwitch(ManagedStringRef name, void* value, bool setPersistent);
