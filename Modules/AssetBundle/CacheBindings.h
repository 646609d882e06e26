#pragma once
// Native side of OrvixEngine.Cache: scripts hold a cache as its 32-bit
// handle, looked up in the caching manager's list on every call. A handle
// that names no cache raises InvalidOperationException "Cache is invalid."
// after the native call has returned, except in the validity and index
// queries, which answer for any handle. No call takes the cache's lock.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

class CachingManager;

namespace CacheBindings
{
inline constexpr const char* kInvalidCacheMessage = "Cache is invalid.";

// The exception a native call hands back to its binding; null for none.
struct PendingException
{
    const char* invalidOperation = nullptr;
};

// The native calls, over a given manager.
bool IsValid(const CachingManager& manager, int32_t handle);
int32_t GetIndex(const CachingManager& manager, int32_t handle);
bool IsReady(const CachingManager& manager, int32_t handle, PendingException& exception);
bool IsReadonly(const CachingManager& manager, int32_t handle, PendingException& exception);
EngineString GetPath(const CachingManager& manager, int32_t handle, PendingException& exception);
// Maximum space less used bytes, 0 when the used bytes reach the maximum:
// never negative, and the disk's free space is not asked.
int64_t GetSpaceFree(const CachingManager& manager, int32_t handle, PendingException& exception);
int64_t GetMaximumDiskSpaceAvailable(const CachingManager& manager, int32_t handle, PendingException& exception);
void SetMaximumDiskSpaceAvailable(const CachingManager& manager, int32_t handle, int64_t bytes,
                                  PendingException& exception);
int64_t GetCachingDiskSpaceUsed(const CachingManager& manager, int32_t handle, PendingException& exception);
int32_t GetExpirationDelay(const CachingManager& manager, int32_t handle, PendingException& exception);
void SetExpirationDelay(const CachingManager& manager, int32_t handle, int32_t seconds, PendingException& exception);
bool ClearCache(const CachingManager& manager, int32_t handle, PendingException& exception);
bool ClearCacheExpiration(const CachingManager& manager, int32_t handle, int32_t seconds, PendingException& exception);

// The internal calls: the process's caching manager, then the raise.
bool Cache_IsValid(int32_t handle);
bool Cache_IsReady(int32_t handle);
bool Cache_IsReadonly(int32_t handle);
ManagedStringRef Cache_GetPath(int32_t handle);
int32_t Cache_GetIndex(int32_t handle);
int64_t Cache_GetSpaceFree(int32_t handle);
int64_t Cache_GetMaximumDiskSpaceAvailable(int32_t handle);
void Cache_SetMaximumDiskSpaceAvailable(int32_t handle, int64_t bytes);
int64_t Cache_GetCachingDiskSpaceUsed(int32_t handle);
int32_t Cache_GetExpirationDelay(int32_t handle);
void Cache_SetExpirationDelay(int32_t handle, int32_t seconds);
bool Cache_ClearCache(int32_t handle);
bool Cache_ClearCache_Expiration(int32_t handle, int32_t seconds);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace CacheBindings

// OrvixEngine.Cache, in table order.
void RegisterCacheBindings();
