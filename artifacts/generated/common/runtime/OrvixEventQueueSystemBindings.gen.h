#pragma once
// Native side of OrvixEngine.OrvixEventQueueSystem: the player has no global
// event queue.
#include <cstddef>

#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace OrvixEventQueueSystemBindings
{
void INTERNAL_CALL_GetGlobalEventQueue(void** out);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace OrvixEventQueueSystemBindings
