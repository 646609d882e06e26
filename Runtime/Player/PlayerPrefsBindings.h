#pragma once
// Native side of OrvixEngine.PlayerPrefs over the player's preferences
// store. The store lives in the player library, above the generated runtime
// bindings, so its registrar joins the module binding registrars that the
// core registration runs right after its own list (see RegisterAllModules).
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace PlayerPrefsBindings
{
bool TrySetInt(ManagedStringRef key, int32_t value);
bool TrySetFloat(ManagedStringRef key, float value);
bool TrySetSetString(ManagedStringRef key, ManagedStringRef value);
int32_t GetInt(ManagedStringRef key, int32_t defaultValue);
float GetFloat(ManagedStringRef key, float defaultValue);
ManagedStringRef GetString(ManagedStringRef key, ManagedStringRef defaultValue);
bool HasKey(ManagedStringRef key);
void DeleteKey(ManagedStringRef key);
void DeleteAll();
void Save();

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace PlayerPrefsBindings

void RegisterPlayerPrefsBindings();
