#pragma once
// Native side of OrvixEngine.GUIStyle: the managed object keeps its native
// GUIStyle in its first field.
#include <cstddef>

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace GUIStyleBindings
{
// OrvixEngine.GUIStyle::Init: a style of the defaults of GUIStyle::GUIStyle,
// its address stored in the managed object (null when the allocator refuses).
void Init(ManagedObjectRef self);
// OrvixEngine.GUIStyle::Cleanup: frees the native style and clears the
// managed object's pointer.
void Cleanup(ManagedObjectRef self);

void RegisterInternalCalls();
} // namespace GUIStyleBindings
