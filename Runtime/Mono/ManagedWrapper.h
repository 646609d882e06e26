#pragma once
// The managed wrapper handed to scripts for a native engine object. The
// wrapper already bound to the object is reused; otherwise the runtime loader's
// creator makes and binds one (until it is installed there is none).
#include "Runtime/Mono/ScriptingRuntime.h"

struct ManagedHandle;

using ManagedWrapperCreator = ScriptingWrapper* (*)(void* nativeObject);
void SetManagedWrapperCreator(ManagedWrapperCreator creator);

// `handle` is the native object's own handle to its wrapper; null for a null object.
ScriptingWrapper* GetManagedWrapper(void* nativeObject, const ManagedHandle& handle);
