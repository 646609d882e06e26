#pragma once
// Native side of three OrvixEngine.Caching calls: the cached versions of a
// bundle name, as a new array or into a managed List<Hash128>, and the legacy
// index of every cache folder under the cache root.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace CachingBindings
{
// The managed CacheIndex value: 16 bytes.
struct CacheIndexValue
{
    ManagedStringRef name;
    int32_t bytesUsed;
    int32_t expires;
};
static_assert(sizeof(CacheIndexValue) == 16, "a CacheIndex is a string reference and two int32");

ManagedArrayRef GetCachedVersions(ManagedStringRef bundleName);
// The list's item array is kept when it holds the count, else replaced; the
// entries behind the count stay as they were.
void GetCachedVersionsInternal(ManagedStringRef bundleName, ManagedObjectRef list);
ManagedArrayRef get_index();

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace CachingBindings

void RegisterCachingBindings();
