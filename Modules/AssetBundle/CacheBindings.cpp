#include "Modules/AssetBundle/CacheBindings.h"

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ScriptingObjectServices.h"

namespace
{
Cache* FindOrReport(const CachingManager& manager, int32_t handle, CacheBindings::PendingException& exception)
{
    Cache* cache = manager.FindCacheByHandle(handle);
    if (cache == nullptr)
        exception.invalidOperation = CacheBindings::kInvalidCacheMessage;
    return cache;
}

// Raised only once the native call's scope has ended.
void RaisePending(const CacheBindings::PendingException& exception)
{
    if (exception.invalidOperation != nullptr)
        RaiseInvalidOperationError("%s", exception.invalidOperation);
}

const CachingManager& Manager()
{
    return *GetCachingManager();
}

template<typename Result, typename Call> Result CallAndRaise(Call call)
{
    CacheBindings::PendingException exception;
    const Result result = call(exception);
    RaisePending(exception);
    return result;
}

template<typename Call> void CallAndRaiseVoid(Call call)
{
    CacheBindings::PendingException exception;
    call(exception);
    RaisePending(exception);
}
} // namespace

namespace CacheBindings
{
bool IsValid(const CachingManager& manager, int32_t handle)
{
    return manager.FindCacheByHandle(handle) != nullptr;
}

int32_t GetIndex(const CachingManager& manager, int32_t handle)
{
    return manager.IndexOfCacheHandle(handle);
}

bool IsReady(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    return cache != nullptr && cache->IsReady();
}

bool IsReadonly(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    return cache != nullptr && cache->IsReadOnly();
}

EngineString GetPath(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    if (cache == nullptr)
        return EngineString(kMemString);
    return EngineString(cache->GetPath().c_str(), cache->GetPath().size(), kMemString);
}

int64_t GetSpaceFree(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    if (cache == nullptr)
        return 0;
    const int64_t used = cache->GetUsedBytes();
    const int64_t maximum = cache->GetMaximumAvailableStorageSpace();
    return used >= maximum ? 0 : maximum - used;
}

int64_t GetMaximumDiskSpaceAvailable(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    return cache != nullptr ? cache->GetMaximumAvailableStorageSpace() : 0;
}

void SetMaximumDiskSpaceAvailable(const CachingManager& manager, int32_t handle, int64_t bytes,
                                  PendingException& exception)
{
    if (Cache* cache = FindOrReport(manager, handle, exception))
        cache->SetMaximumAvailableStorageSpace(bytes);
}

int64_t GetCachingDiskSpaceUsed(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    return cache != nullptr ? cache->GetUsedBytes() : 0;
}

int32_t GetExpirationDelay(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    return cache != nullptr ? cache->GetExpirationDelay() : 0;
}

void SetExpirationDelay(const CachingManager& manager, int32_t handle, int32_t seconds, PendingException& exception)
{
    if (Cache* cache = FindOrReport(manager, handle, exception))
        cache->SetExpirationDelay(seconds);
}

bool ClearCache(const CachingManager& manager, int32_t handle, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    return cache != nullptr && cache->ClearCache();
}

bool ClearCacheExpiration(const CachingManager& manager, int32_t handle, int32_t seconds, PendingException& exception)
{
    Cache* cache = FindOrReport(manager, handle, exception);
    return cache != nullptr && cache->ClearExpired(seconds);
}

bool Cache_IsValid(int32_t handle)
{
    return IsValid(Manager(), handle);
}

bool Cache_IsReady(int32_t handle)
{
    return CallAndRaise<bool>([&](PendingException& e) { return IsReady(Manager(), handle, e); });
}

bool Cache_IsReadonly(int32_t handle)
{
    return CallAndRaise<bool>([&](PendingException& e) { return IsReadonly(Manager(), handle, e); });
}

ManagedStringRef Cache_GetPath(int32_t handle)
{
    PendingException exception;
    ManagedStringRef result = nullptr;
    {
        const EngineString path = GetPath(Manager(), handle, exception);
        result = NewManagedStringLen(path.c_str(), static_cast<int32_t>(path.size()));
    }
    RaisePending(exception);
    return result;
}

int32_t Cache_GetIndex(int32_t handle)
{
    return GetIndex(Manager(), handle);
}

int64_t Cache_GetSpaceFree(int32_t handle)
{
    return CallAndRaise<int64_t>([&](PendingException& e) { return GetSpaceFree(Manager(), handle, e); });
}

int64_t Cache_GetMaximumDiskSpaceAvailable(int32_t handle)
{
    return CallAndRaise<int64_t>(
        [&](PendingException& e) { return GetMaximumDiskSpaceAvailable(Manager(), handle, e); });
}

void Cache_SetMaximumDiskSpaceAvailable(int32_t handle, int64_t bytes)
{
    CallAndRaiseVoid([&](PendingException& e) { SetMaximumDiskSpaceAvailable(Manager(), handle, bytes, e); });
}

int64_t Cache_GetCachingDiskSpaceUsed(int32_t handle)
{
    return CallAndRaise<int64_t>([&](PendingException& e) { return GetCachingDiskSpaceUsed(Manager(), handle, e); });
}

int32_t Cache_GetExpirationDelay(int32_t handle)
{
    return CallAndRaise<int32_t>([&](PendingException& e) { return GetExpirationDelay(Manager(), handle, e); });
}

void Cache_SetExpirationDelay(int32_t handle, int32_t seconds)
{
    CallAndRaiseVoid([&](PendingException& e) { SetExpirationDelay(Manager(), handle, seconds, e); });
}

bool Cache_ClearCache(int32_t handle)
{
    return CallAndRaise<bool>([&](PendingException& e) { return ClearCache(Manager(), handle, e); });
}

bool Cache_ClearCache_Expiration(int32_t handle, int32_t seconds)
{
    return CallAndRaise<bool>([&](PendingException& e) { return ClearCacheExpiration(Manager(), handle, seconds, e); });
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Cache::Cache_IsValid", InternalCallAddress(&Cache_IsValid)},
    {"OrvixEngine.Cache::Cache_IsReady", InternalCallAddress(&Cache_IsReady)},
    {"OrvixEngine.Cache::Cache_IsReadonly", InternalCallAddress(&Cache_IsReadonly)},
    {"OrvixEngine.Cache::Cache_GetPath", InternalCallAddress(&Cache_GetPath)},
    {"OrvixEngine.Cache::Cache_GetIndex", InternalCallAddress(&Cache_GetIndex)},
    {"OrvixEngine.Cache::Cache_GetSpaceFree", InternalCallAddress(&Cache_GetSpaceFree)},
    {"OrvixEngine.Cache::Cache_GetMaximumDiskSpaceAvailable", InternalCallAddress(&Cache_GetMaximumDiskSpaceAvailable)},
    {"OrvixEngine.Cache::Cache_SetMaximumDiskSpaceAvailable", InternalCallAddress(&Cache_SetMaximumDiskSpaceAvailable)},
    {"OrvixEngine.Cache::Cache_GetCachingDiskSpaceUsed", InternalCallAddress(&Cache_GetCachingDiskSpaceUsed)},
    {"OrvixEngine.Cache::Cache_GetExpirationDelay", InternalCallAddress(&Cache_GetExpirationDelay)},
    {"OrvixEngine.Cache::Cache_SetExpirationDelay", InternalCallAddress(&Cache_SetExpirationDelay)},
    {"OrvixEngine.Cache::Cache_ClearCache", InternalCallAddress(&Cache_ClearCache)},
    {"OrvixEngine.Cache::Cache_ClearCache_Expiration", InternalCallAddress(&Cache_ClearCache_Expiration)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace CacheBindings

void RegisterCacheBindings()
{
    for (size_t i = 0; i < CacheBindings::kInternalCallCount; ++i)
        RegisterInternalCall(CacheBindings::kInternalCalls[i].managedName, CacheBindings::kInternalCalls[i].function);
}
