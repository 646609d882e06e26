#include "artifacts/generated/common/runtime/OrvixEventQueueSystemBindings.gen.h"

namespace OrvixEventQueueSystemBindings
{
void INTERNAL_CALL_GetGlobalEventQueue(void** out)
{
    *out = nullptr;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.OrvixEventQueueSystem::INTERNAL_CALL_GetGlobalEventQueue",
     InternalCallAddress(&INTERNAL_CALL_GetGlobalEventQueue)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace OrvixEventQueueSystemBindings
