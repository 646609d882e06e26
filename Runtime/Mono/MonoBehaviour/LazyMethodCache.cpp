#include "Runtime/Mono/MonoBehaviour/LazyMethodCache.h"

#include <cstring>
#include <new>

// Inlined: the hash of a short name costs less than the call into the library.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedClassQueries.h"

namespace
{
constexpr uint32_t kHashSeed = 0x8f37154b;
constexpr uint32_t kFirstBucketCount = 64;

LazyMethodCache* g_Cache = nullptr;

MonoMethod* LookUpInstanceMethod(MonoClass* klass, const char* name)
{
    return QueryManagedMethod(klass, name, -1, kManagedMethodInstanceOnly);
}

void ClearAfterReload()
{
    if (g_Cache != nullptr)
        g_Cache->Clear();
}

void CreateLazyMethodCache(void*)
{
    void* block = AllocateMemory(sizeof(LazyMethodCache), alignof(LazyMethodCache), kMemLazyScriptCache,
                                 kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
        return;
    g_Cache = new (block) LazyMethodCache(kMemLazyScriptCache, &LookUpInstanceMethod);
    GetEngineCallbacks().afterAssemblyReload.Register(&ClearAfterReload);
}

void DestroyLazyMethodCache(void*)
{
    GetEngineCallbacks().afterAssemblyReload.Unregister(&ClearAfterReload);
    DeleteLabelled(g_Cache, kMemLazyScriptCache);
    g_Cache = nullptr;
}

const RegisterRuntimeInitializeAndCleanup s_LazyMethodCacheRegistration(&CreateLazyMethodCache,
                                                                        &DestroyLazyMethodCache, 0, nullptr);
} // namespace

LazyMethodCache::LazyMethodCache(MemoryLabel label, Lookup lookup) : m_Names(label), m_Label(label), m_Lookup(lookup)
{
}

LazyMethodCache::~LazyMethodCache()
{
    FreeMemory(m_Buckets, m_Label);
}

// The hashes only have to be stable within one run: the short names that
// scripts send are hashed with XXH3, and the pair is mixed by one multiply.
uint32_t LazyMethodCache::HashName(const char* name, size_t length)
{
    const uint64_t hash = XXH3_64bits_withSeed(name, length, kHashSeed);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

uint32_t LazyMethodCache::KeyHash(MonoClass* klass, uint32_t nameHash)
{
    const uint64_t mixed = (reinterpret_cast<uint64_t>(klass) ^ (static_cast<uint64_t>(nameHash) << 16) ^ nameHash) *
                           0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(mixed >> 32) & ~3u;
}

MonoMethod* LazyMethodCache::Find(MonoClass* klass, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    const uint32_t nameHash = HashName(name, length);
    const uint32_t hash = KeyHash(klass, nameHash);
    if (m_Buckets != nullptr)
    {
        uint32_t index = HomeBucket(hash);
        for (uint32_t step = 1; step <= m_Mask + 1; ++step)
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.hash == kEmpty)
                break;
            if (bucket.hash == hash && bucket.klass == klass && bucket.nameHash == nameHash &&
                std::strcmp(m_Names.data() + bucket.nameOffset, name) == 0)
            {
                return bucket.method;
            }
            index = (index + step) & m_Mask;
        }
    }

    MonoMethod* method = m_Lookup != nullptr ? m_Lookup(klass, name) : nullptr;
    if (m_Free == 0 && !Grow())
        return method;
    // Every kept name, its NUL included, one after another in one block.
    const size_t offset = m_Names.size();
    if (offset + length + 1 > UINT32_MAX || !m_Names.resize_uninitialized(offset + length + 1))
        return method;
    std::memcpy(m_Names.data() + offset, name, length + 1);
    InsertFresh(Bucket{hash, nameHash, klass, method, static_cast<uint32_t>(offset), 0});
    ++m_Count;
    --m_Free;
    return method;
}

void LazyMethodCache::InsertFresh(const Bucket& entry)
{
    uint32_t index = HomeBucket(entry.hash);
    for (uint32_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.hash == kEmpty || bucket.hash == kDeleted)
        {
            bucket = entry;
            return;
        }
        index = (index + step) & m_Mask;
    }
}

bool LazyMethodCache::Grow()
{
    const uint32_t oldCount = m_Buckets != nullptr ? m_Mask + 1 : 0;
    const uint32_t newCount = oldCount == 0 ? kFirstBucketCount : oldCount * 2;
    auto* buckets = static_cast<Bucket*>(
        AllocateMemory(sizeof(Bucket) * newCount, alignof(Bucket), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (buckets == nullptr)
        return false;
    for (uint32_t i = 0; i < newCount; ++i)
        buckets[i] = Bucket{kEmpty, 0, nullptr, nullptr, 0, 0};
    Bucket* old = m_Buckets;
    m_Buckets = buckets;
    m_Mask = newCount - 1;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        if (old[i].hash != kEmpty && old[i].hash != kDeleted)
            InsertFresh(old[i]);
    }
    FreeMemory(old, m_Label);
    // At most two thirds of the buckets in use.
    m_Free = newCount * 2 / 3 - m_Count;
    return true;
}

void LazyMethodCache::Clear()
{
    if (m_Buckets == nullptr)
        return;
    m_Names.clear();
    for (uint32_t i = 0; i <= m_Mask; ++i)
        m_Buckets[i] = Bucket{kEmpty, 0, nullptr, nullptr, 0, 0};
    m_Count = 0;
    m_Free = (m_Mask + 1) * 2 / 3;
}

LazyMethodCache* GetLazyMethodCache()
{
    return g_Cache;
}

MonoMethod* FindMethodCached(MonoClass* klass, const char* name)
{
    if (g_Cache == nullptr)
        return LookUpInstanceMethod(klass, name);
    return g_Cache->Find(klass, name);
}
