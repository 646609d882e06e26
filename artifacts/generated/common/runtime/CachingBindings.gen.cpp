#include "artifacts/generated/common/runtime/CachingBindings.gen.h"

#include <cstring>
#include <vector>

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "artifacts/generated/common/runtime/ManagedListFields.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
void CachedVersionsOf(ManagedStringRef bundleName, std::vector<Hash128>& versions)
{
    if (CachingManager* manager = GetCachingManager())
        manager->GetCachedVersions(EngineStringFromManaged(bundleName), versions);
}

void CopyVersions(ManagedArrayRef array, const std::vector<Hash128>& versions)
{
    for (size_t i = 0; i < versions.size(); ++i)
        std::memcpy(ManagedArrayElementAddress(array, static_cast<int>(i), sizeof(Hash128)), &versions[i],
                    sizeof(Hash128));
}
} // namespace

namespace CachingBindings
{
ManagedArrayRef GetCachedVersions(ManagedStringRef bundleName)
{
    std::vector<Hash128> versions;
    CachedVersionsOf(bundleName, versions);
    ManagedArrayRef array = NewManagedArray(GetCoreManagedClasses().hash128, static_cast<int>(sizeof(Hash128)),
                                            static_cast<int>(versions.size()));
    if (array != nullptr)
        CopyVersions(array, versions);
    return array;
}

void GetCachedVersionsInternal(ManagedStringRef bundleName, ManagedObjectRef list)
{
    const ManagedListFields* fields = ManagedListFields::Of(list);
    if (fields == nullptr)
        return;
    std::vector<Hash128> versions;
    CachedVersionsOf(bundleName, versions);
    const int32_t count = static_cast<int32_t>(versions.size());
    ScriptingArray* items = fields->GetItems(list);
    if (items == nullptr || GetManagedArrayLength(items) < count)
        items = fields->ReplaceItems(list, count);
    if (items == nullptr)
        return;
    CopyVersions(items, versions);
    fields->BumpVersion(list);
    fields->SetCount(list, count);
}

ManagedArrayRef get_index()
{
    CachingManager* manager = GetCachingManager();
    if (manager == nullptr)
        return nullptr;
    const std::vector<Cache*>& caches = manager->GetLegacyCacheIndex();
    const int count = static_cast<int>(caches.size());
    ManagedArrayRef array =
        NewManagedArray(GetCoreManagedClasses().cacheIndex, static_cast<int>(sizeof(CacheIndexValue)), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        const Cache& cache = *caches[size_t(i)];
        CacheIndexValue value;
        value.name = NewManagedStringFrom(cache.GetName());
        value.bytesUsed = static_cast<int32_t>(static_cast<uint32_t>(cache.GetUsedBytes()));
        value.expires = static_cast<int32_t>(static_cast<uint32_t>(cache.GetExpirationTime()));
        std::memcpy(ManagedArrayElementAddress(array, i, sizeof(CacheIndexValue)), &value, sizeof(value));
    }
    return array;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Caching::GetCachedVersions", InternalCallAddress(&GetCachedVersions)},
    {"OrvixEngine.Caching::GetCachedVersionsInternal", InternalCallAddress(&GetCachedVersionsInternal)},
    {"OrvixEngine.Caching::get_index", InternalCallAddress(&get_index)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace CachingBindings

void RegisterCachingBindings()
{
    for (size_t i = 0; i < CachingBindings::kInternalCallCount; ++i)
        RegisterInternalCall(CachingBindings::kInternalCalls[i].managedName, CachingBindings::kInternalCalls[i].function);
}
