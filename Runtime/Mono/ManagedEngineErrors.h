#pragma once
// The raisers the engine's class bindings use beside those of ManagedErrors.h:
// the message-less NullReferenceException for a dead self, and the engine's
// own managed exception. Until the runtime installs its entry, the text is
// reported as an engine error.
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ScriptingRuntime.h"

void SetManagedEngineExceptionRaiser(ManagedExceptionRaiser raiser);

// NullReferenceException with an empty message for a wrapper whose native
// object is null or gone.
void RaiseNullReference(ManagedObjectRef wrapper);
void RaiseEngineException(const char* format, ...) __attribute__((format(printf, 1, 2)));
