#pragma once
// Native side of OrvixEngine.Hash128: parsing and printing the hexadecimal
// text form. The hash crosses as four words whose bytes, in memory order,
// are the hash's.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct Hash128;

namespace Hash128Bindings
{
void INTERNAL_CALL_Parse(ManagedStringRef text, Hash128* out);
ManagedStringRef Internal_Hash128ToString(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace Hash128Bindings
