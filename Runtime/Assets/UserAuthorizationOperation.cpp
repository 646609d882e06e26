#include "Runtime/Assets/UserAuthorizationOperation.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"

UserAuthorizationOperation* NewUserAuthorizationOperation()
{
    void* storage = AllocateMemory(sizeof(UserAuthorizationOperation), alignof(UserAuthorizationOperation), kMemDefault,
                                   kAllocateOptionNone, __FILE__, __LINE__);
    return storage != nullptr ? ::new (storage) UserAuthorizationOperation() : nullptr;
}
