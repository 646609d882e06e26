#pragma once
// Conversions most bindings share: the native object behind a wrapper
// variable, and a managed string[] as a vector of engine strings.
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Mono/ScriptingRuntime.h"

struct ScriptingArray;

// The native address in the wrapper's first field; a null wrapper or address
// raises NullReferenceException with an empty message (null is returned
// when no runtime raises).
void* GetNativeObjectOrThrow(const ManagedObjectRef* wrapperRef);
// The vector takes the array's length (a null array counts as empty) and
// element i's text; a null element gives an empty string.
void ScriptingStringArrayToVector(ScriptingArray* array, EngineStringVector& vector);
