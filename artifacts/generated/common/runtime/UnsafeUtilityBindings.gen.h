#pragma once
// Native side of OrvixEngine.UnsafeUtility: raw memory for scripts under the
// labels of allocator codes 2 (TempAlloc), 3 (TempJobAlloc) and 4
// (NativeArray); any other code allocates and frees nothing.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace UnsafeUtilityBindings
{
void* Malloc(int32_t size, int32_t alignment, int32_t allocator);
void Free(void* memory, int32_t allocator);
// A size of 0 or below copies or clears nothing.
void MemCpy(void* destination, const void* source, int32_t size);
void MemMove(void* destination, const void* source, int32_t size);
void MemClear(void* destination, int32_t size);
// The value's fields without the object header; 0 for a null type.
int32_t SizeOfStruct(ManagedObjectRef type);
void LogError(ManagedStringRef message, ManagedStringRef fileName, int32_t line);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace UnsafeUtilityBindings
