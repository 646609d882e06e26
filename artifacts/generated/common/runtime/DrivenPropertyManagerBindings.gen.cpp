#include "artifacts/generated/common/runtime/DrivenPropertyManagerBindings.gen.h"

namespace DrivenPropertyManagerBindings
{
void RegisterPropertyInternal(ManagedObjectRef, ManagedObjectRef, ManagedStringRef) {}
void UnregisterPropertyInternal(ManagedObjectRef, ManagedObjectRef, ManagedStringRef) {}
void UnregisterPropertiesInternal(ManagedObjectRef) {}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.DrivenPropertyManager::RegisterPropertyInternal", InternalCallAddress(&RegisterPropertyInternal)},
    {"OrvixEngine.DrivenPropertyManager::UnregisterPropertyInternal", InternalCallAddress(&UnregisterPropertyInternal)},
    {"OrvixEngine.DrivenPropertyManager::UnregisterPropertiesInternal",
     InternalCallAddress(&UnregisterPropertiesInternal)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace DrivenPropertyManagerBindings
