#pragma once
// The process-wide map from texture identifier to the device's native texture
// record. Changes take the table's mutex and never touch the current map in
// place, so devices look textures up without the lock.

#include <atomic>
#include <cstdint>

#include "Runtime/Threading/Mutex.h"

// Inlined: every texture lookup of the devices hashes its key.
#define XXH_INLINE_ALL
#include <xxhash.h>

// Readers load the key with acquire and writers store it with release after
// the value, so a reader that matches a key sees its value. The value itself
// is relaxed: an erase may clear it while a reader that matched the key just
// before reads it, and that reader gets either the old value or null.
struct TextureHandleBucket
{
    std::atomic<int32_t> key;
    std::atomic<void*> value;

    int32_t LoadKey() const { return key.load(std::memory_order_acquire); }
    void* LoadValue() const { return value.load(std::memory_order_relaxed); }
};

struct TextureHandleMap
{
    static constexpr int32_t kEmptyKey = static_cast<int32_t>(0xFEFEFEFEu);
    static constexpr int32_t kDeletedKey = 0;
    static constexpr uint32_t kMinimumBuckets = 32;

    TextureHandleBucket* buckets;
    uint32_t bucketCount;
    // Used buckets, erased ones included.
    uint32_t elementCount;
    uint32_t deletedCount;
    int32_t emptyKey;
    int32_t deletedKey;
    uint32_t growThreshold;
    uint32_t shrinkThreshold;
    // Set by an erase: the next insert considers shrinking.
    bool considerShrink;

    static constexpr uint32_t kHashSeed = 0x8f37154bu;

    // The first bucket of a key's probe sequence in a map of this size.
    static uint32_t FirstBucket(int32_t key, uint32_t bucketCount)
    {
        return XXH32(&key, sizeof(key), kHashSeed) & (bucketCount - 1);
    }

    // Null when absent. The empty and erased keys find null values too.
    void* Find(int32_t key) const
    {
        const uint32_t mask = bucketCount - 1;
        uint32_t index = FirstBucket(key, bucketCount);
        // Triangular steps visit every bucket of a power-of-two table, and an
        // empty one always exists below the grow threshold.
        for (uint32_t step = 1;; ++step)
        {
            const TextureHandleBucket& bucket = buckets[index];
            const int32_t stored = bucket.LoadKey();
            if (stored == key)
                return bucket.LoadValue();
            if (stored == emptyKey)
                return nullptr;
            index = (index + step) & mask;
        }
    }
};

class TextureHandleTable
{
public:
    TextureHandleTable();
    ~TextureHandleTable();

    TextureHandleTable(const TextureHandleTable&) = delete;
    TextureHandleTable& operator=(const TextureHandleTable&) = delete;

    // The current map; any thread, no lock (acquire pairs with the release
    // that publishes a rebuilt map).
    const TextureHandleMap* GetMap() const { return m_Map.load(std::memory_order_acquire); }
    void* Find(int32_t textureID) const
    {
        const TextureHandleMap* map = GetMap();
        return map != nullptr ? map->Find(textureID) : nullptr;
    }

    // Keeps the first native texture of an identifier already present.
    void Register(int32_t textureID, void* native);
    void Unregister(int32_t textureID);

private:
    void Rebuild(uint32_t bucketCount);

    std::atomic<TextureHandleMap*> m_Map;
    Mutex m_Mutex;
    // Replaced maps go to the deferred-delete queue for the next frame's
    // flush: readers of this frame may still hold them.
    struct RetiredMap;
};

// Made before the device, freed with the main device.
void CreateTextureHandleTable();
void DestroyTextureHandleTable();
// Null outside a device's lifetime.
TextureHandleTable* GetTextureHandleTable();
