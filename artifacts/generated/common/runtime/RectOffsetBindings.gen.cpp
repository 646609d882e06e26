#include "artifacts/generated/common/runtime/RectOffsetBindings.gen.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace RectOffsetBindings
{
void Init(ManagedObjectRef self)
{
    if (self == nullptr)
        return;
    void* block = AllocateMemory(sizeof(RectOffset), alignof(RectOffset), kMemDefault, kAllocateOptionNone, __FILE__,
                                 __LINE__);
    self->cachedNativePointer = block != nullptr ? new (block) RectOffset() : nullptr;
}

void Cleanup(ManagedObjectRef self)
{
    if (self == nullptr || self->cachedNativePointer == nullptr)
        return;
    FreeMemory(self->cachedNativePointer, kMemDefault);
    self->cachedNativePointer = nullptr;
}

RectOffset* GetNativeRectOffset(ManagedObjectRef self)
{
    return static_cast<RectOffset*>(GetNativeObjectPointer(self));
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.RectOffset::Init", InternalCallAddress(&Init)},
    {"OrvixEngine.RectOffset::Cleanup", InternalCallAddress(&Cleanup)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace RectOffsetBindings
