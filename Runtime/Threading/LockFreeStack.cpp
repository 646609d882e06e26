#include "Runtime/Threading/LockFreeStack.h"

#include "Runtime/Memory/MemoryManager.h"

#include <new>

LockFreeStack* CreateLockFreeStack()
{
    void* memory = AllocateMemory(sizeof(LockFreeStack), 16, kMemThread, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) LockFreeStack();
}

void DestroyLockFreeStack(LockFreeStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~LockFreeStack();
    FreeMemory(stack, kMemThread);
}
