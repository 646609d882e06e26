#include "artifacts/generated/common/runtime/UnsafeUtilityBindings.gen.h"

#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
// Error class without a gathered stack trace.
constexpr LogModeFlags kScriptErrorWithoutStack = 0x40100;

bool LabelOfAllocator(int32_t allocator, MemoryLabel& label)
{
    switch (allocator)
    {
    case 2:
        label = kMemTempAlloc;
        return true;
    case 3:
        label = kMemTempJobAlloc;
        return true;
    case 4:
        label = kMemNativeArray;
        return true;
    default:
        return false;
    }
}
} // namespace

namespace UnsafeUtilityBindings
{
void* Malloc(int32_t size, int32_t alignment, int32_t allocator)
{
    MemoryLabel label;
    if (!LabelOfAllocator(allocator, label))
        return nullptr;
    return AllocateMemory(size_t(int64_t(size)), size_t(int64_t(alignment)), label, kAllocateOptionNone, "",
                          __LINE__);
}

void Free(void* memory, int32_t allocator)
{
    MemoryLabel label;
    if (memory != nullptr && LabelOfAllocator(allocator, label))
        FreeMemory(memory, label);
}

void MemCpy(void* destination, const void* source, int32_t size)
{
    if (size > 0)
        std::memcpy(destination, source, size_t(size));
}

void MemMove(void* destination, const void* source, int32_t size)
{
    if (size > 0)
        std::memmove(destination, source, size_t(size));
}

void MemClear(void* destination, int32_t size)
{
    if (size > 0)
        std::memset(destination, 0, size_t(size));
}

int32_t SizeOfStruct(ManagedObjectRef type)
{
    return type != nullptr ? GetManagedValueSize(type) : 0;
}

void LogError(ManagedStringRef message, ManagedStringRef fileName, int32_t line)
{
    const EngineString text = EngineStringFromManaged(message);
    const EngineString file = EngineStringFromManaged(fileName);
    LogMessage(text.c_str(), 0, file.c_str(), line, kScriptErrorWithoutStack, 0, 0, 0);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.UnsafeUtility::Malloc", InternalCallAddress(&Malloc)},
    {"OrvixEngine.UnsafeUtility::Free", InternalCallAddress(&Free)},
    {"OrvixEngine.UnsafeUtility::MemCpy", InternalCallAddress(&MemCpy)},
    {"OrvixEngine.UnsafeUtility::MemMove", InternalCallAddress(&MemMove)},
    {"OrvixEngine.UnsafeUtility::MemClear", InternalCallAddress(&MemClear)},
    {"OrvixEngine.UnsafeUtility::SizeOfStruct", InternalCallAddress(&SizeOfStruct)},
    {"OrvixEngine.UnsafeUtility::LogError", InternalCallAddress(&LogError)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace UnsafeUtilityBindings
