#include "Runtime/GfxDevice/TextureHandleTable.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/DeferredDeleteQueue.h"

namespace
{
TextureHandleTable* gTable = nullptr;

TextureHandleMap* NewMap(uint32_t bucketCount)
{
    TextureHandleMap* map = new (kMemGfxDevice, 16, "", __LINE__) TextureHandleMap();
    if (map == nullptr)
        return nullptr;
    map->buckets = static_cast<TextureHandleBucket*>(
        AllocateMemory(sizeof(TextureHandleBucket) * bucketCount, 16, kMemGfxDevice, kAllocateOptionNone, "", __LINE__));
    if (map->buckets == nullptr)
    {
        DeleteLabelled(map, kMemGfxDevice);
        return nullptr;
    }
    for (uint32_t i = 0; i < bucketCount; ++i)
    {
        ::new (static_cast<void*>(&map->buckets[i])) TextureHandleBucket();
        map->buckets[i].key.store(TextureHandleMap::kEmptyKey, std::memory_order_relaxed);
        map->buckets[i].value.store(nullptr, std::memory_order_relaxed);
    }
    map->bucketCount = bucketCount;
    map->elementCount = 0;
    map->deletedCount = 0;
    map->emptyKey = TextureHandleMap::kEmptyKey;
    map->deletedKey = TextureHandleMap::kDeletedKey;
    map->growThreshold = bucketCount / 2;
    map->shrinkThreshold = static_cast<uint32_t>(bucketCount * 0.2);
    map->considerShrink = false;
    return map;
}

void DeleteMap(TextureHandleMap* map)
{
    if (map == nullptr)
        return;
    FreeMemory(map->buckets, kMemGfxDevice);
    DeleteLabelled(map, kMemGfxDevice);
}

// The bucket holding key, else the empty bucket that ended the probe; the
// first erased bucket met is returned in firstDeleted.
TextureHandleBucket* Probe(const TextureHandleMap& map, int32_t key, TextureHandleBucket** firstDeleted)
{
    const uint32_t mask = map.bucketCount - 1;
    uint32_t index = TextureHandleMap::FirstBucket(key, map.bucketCount);
    for (uint32_t step = 1;; ++step)
    {
        TextureHandleBucket& bucket = map.buckets[index];
        // Writers hold the mutex: their own stores are all they can see.
        const int32_t stored = bucket.key.load(std::memory_order_relaxed);
        if (stored == key || stored == map.emptyKey)
            return &bucket;
        if (firstDeleted != nullptr && *firstDeleted == nullptr && stored == map.deletedKey)
            *firstDeleted = &bucket;
        index = (index + step) & mask;
    }
}

void InsertInPlace(TextureHandleMap& map, int32_t key, void* value)
{
    TextureHandleBucket* firstDeleted = nullptr;
    TextureHandleBucket* bucket = Probe(map, key, map.deletedCount != 0 ? &firstDeleted : nullptr);
    if (firstDeleted != nullptr)
    {
        bucket = firstDeleted;
        --map.deletedCount;
    }
    else
    {
        ++map.elementCount;
    }
    // The value first, then the key with release: a lock-free reader that
    // matches the key also sees the value.
    bucket->value.store(value, std::memory_order_relaxed);
    bucket->key.store(key, std::memory_order_release);
}

// The smallest power of two, at least 32, whose half exceeds count.
uint32_t BucketsFor(uint32_t count)
{
    uint32_t buckets = TextureHandleMap::kMinimumBuckets;
    while (buckets / 2 <= count)
        buckets *= 2;
    return buckets;
}
} // namespace

// Owns a replaced map until the deferred-delete queue releases it.
struct TextureHandleTable::RetiredMap final : DeferredDeletable
{
    explicit RetiredMap(TextureHandleMap* retired) : map(retired) {}
    void DestroyDeferred() override
    {
        DeleteMap(map);
        RetiredMap* self = this;
        DeleteLabelled(self, kMemGfxDevice);
    }
    TextureHandleMap* map;
};

TextureHandleTable::TextureHandleTable() : m_Map(NewMap(TextureHandleMap::kMinimumBuckets))
{
}

TextureHandleTable::~TextureHandleTable()
{
    DeleteMap(m_Map.load(std::memory_order_relaxed));
}

void TextureHandleTable::Rebuild(uint32_t bucketCount)
{
    TextureHandleMap* old = m_Map.load(std::memory_order_relaxed);
    TextureHandleMap* map = NewMap(bucketCount);
    RetiredMap* retired = new (kMemGfxDevice, 16, "", __LINE__) RetiredMap(old);
    if (map == nullptr || retired == nullptr)
    {
        // Out of memory: the current map stays, and the insert goes there.
        DeleteMap(map);
        DeleteLabelled(retired, kMemGfxDevice);
        return;
    }
    for (uint32_t i = 0; i < old->bucketCount; ++i)
    {
        const TextureHandleBucket& bucket = old->buckets[i];
        const int32_t key = bucket.key.load(std::memory_order_relaxed);
        if (key != old->emptyKey && key != old->deletedKey)
            InsertInPlace(*map, key, bucket.LoadValue());
    }
    // Release: readers that load the new map see it filled.
    m_Map.store(map, std::memory_order_release);
    QueueDeferredDelete(retired, true);
}

void TextureHandleTable::Register(int32_t textureID, void* native)
{
    if (textureID == TextureHandleMap::kEmptyKey || textureID == TextureHandleMap::kDeletedKey)
        return;
    Mutex::AutoLock lock(m_Mutex);
    TextureHandleMap* map = m_Map.load(std::memory_order_relaxed);
    if (map == nullptr || Probe(*map, textureID, nullptr)->key.load(std::memory_order_relaxed) == textureID)
        return;
    const uint32_t used = map->elementCount;
    const uint32_t live = used - map->deletedCount;
    if (map->considerShrink && live < map->shrinkThreshold && map->bucketCount > TextureHandleMap::kMinimumBuckets)
    {
        uint32_t size = map->bucketCount / 2;
        while (size > TextureHandleMap::kMinimumBuckets && live < size * 0.2)
            size /= 2;
        Rebuild(size);
    }
    else if (used + 1 > map->growThreshold && BucketsFor(used + 1) > map->bucketCount)
    {
        Rebuild(BucketsFor(live + 1));
    }
    map = m_Map.load(std::memory_order_relaxed);
    // A map at its grow threshold after a failed rebuild takes no more.
    if (map->elementCount + 1 > map->bucketCount - 1)
        return;
    InsertInPlace(*map, textureID, native);
}

void TextureHandleTable::Unregister(int32_t textureID)
{
    Mutex::AutoLock lock(m_Mutex);
    TextureHandleMap* map = m_Map.load(std::memory_order_relaxed);
    if (map == nullptr || map->deletedCount == map->elementCount || textureID == TextureHandleMap::kEmptyKey ||
        textureID == TextureHandleMap::kDeletedKey)
        return;
    TextureHandleBucket* bucket = Probe(*map, textureID, nullptr);
    if (bucket->key.load(std::memory_order_relaxed) != textureID)
        return;
    // The key first: a reader that still matches it reads the old value,
    // which stays valid until the texture's owner frees it.
    bucket->key.store(map->deletedKey, std::memory_order_release);
    bucket->value.store(nullptr, std::memory_order_relaxed);
    ++map->deletedCount;
    map->considerShrink = true;
}

void CreateTextureHandleTable()
{
    if (gTable == nullptr)
        gTable = new (kMemRenderer, 16, "", __LINE__) TextureHandleTable();
}

void DestroyTextureHandleTable()
{
    DeleteLabelled(gTable, kMemRenderer);
    gTable = nullptr;
}

TextureHandleTable* GetTextureHandleTable()
{
    return gTable;
}
