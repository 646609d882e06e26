#pragma once
// Native side of OrvixEngine.Behaviour. Every call takes the Behaviour's
// managed wrapper first; a null or dead one raises NullReferenceException.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace BehaviourBindings
{
bool get_enabled(ManagedObjectRef self);
// Managed booleans arrive as bytes; any nonzero byte is true.
void set_enabled(ManagedObjectRef self, uint8_t value);
// Enabled on a GameObject active in the hierarchy, i.e. registered for updates.
bool get_isActiveAndEnabled(ManagedObjectRef self);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace BehaviourBindings
