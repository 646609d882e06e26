#include "artifacts/generated/common/runtime/Hash128Bindings.gen.h"

#include "Runtime/Core/Hash128.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace Hash128Bindings
{
void INTERNAL_CALL_Parse(ManagedStringRef text, Hash128* out)
{
    *out = StringToHash128(EngineStringFromManaged(text));
}

ManagedStringRef Internal_Hash128ToString(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3)
{
    return NewManagedStringFrom(Hash128ToStringFromWords(word0, word1, word2, word3));
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Hash128::INTERNAL_CALL_Parse", InternalCallAddress(&INTERNAL_CALL_Parse)},
    {"OrvixEngine.Hash128::Internal_Hash128ToString", InternalCallAddress(&Internal_Hash128ToString)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace Hash128Bindings
