#include "Modules/ParticleSystem/SpatialContactCache.h"

#include "Runtime/Core/CityHash.h"
#include "Runtime/Memory/MemoryManager.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Read by every map that never grew; never written (insertions grow first,
// since an empty map's budget is 0) and never freed.
SpatialContactCache::Entry gSharedEmptyTable[1] = {{SpatialContactCache::kEmptyTag, 0, {}, {}, 0, 0}};

uint32_t TagOf(uint64_t key)
{
    return static_cast<uint32_t>(key >> 32) & ~3u;
}

// Units of 16: the mask keeps both the slot bits and the scaling.
uint32_t HomeOffset(uint32_t tag, uint32_t indexMask)
{
    return tag & indexMask;
}

void WriteLittleEndian(uint8_t* out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

// A cell beyond the int32 range (or of a NaN) becomes INT32_MIN, the value
// the processor's own conversion gives, rather than undefined behaviour.
int32_t FloorToCell(float coordinate, float cellSize)
{
    const float cell = std::floor(coordinate / cellSize);
    if (!(cell >= -2147483648.0f && cell < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(cell);
}
} // namespace

int SpatialContactCache::DirectionIndex(const Vector3f& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t SpatialContactCache::ComputeKey(const Vector3f& p, const Vector3f& d, float s)
{
    uint8_t cell[12];
    WriteLittleEndian(cell, FloorToCell(p.x, s));
    WriteLittleEndian(cell + 4, FloorToCell(p.y, 4.0f * s));
    WriteLittleEndian(cell + 8, FloorToCell(p.z, s));
    return CityHash64(cell, sizeof(cell)) ^ static_cast<uint64_t>(DirectionIndex(d));
}

void SpatialContactCache::Init()
{
    slots = gSharedEmptyTable;
    indexMask = 0;
    count = 0;
    freeBudget = 0;
    label = kMemHashMap;
}

bool SpatialContactCache::UsesSharedEmptyTable() const
{
    return slots == gSharedEmptyTable;
}

bool SpatialContactCache::Find(const Vector3f& position, const Vector3f& direction, Vector3f* normal, Vector3f* point,
                               int32_t* hitId, float cellSize, uint32_t* secondId) const
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    const uint32_t tag = TagOf(key);
    uint32_t offset = HomeOffset(tag, indexMask);
    // Every slot is visited once at most: the triangular steps reach them all
    // on a power-of-two table, and the budget keeps at least one empty.
    for (uint32_t step = 1;; ++step)
    {
        const Entry& entry = slots[offset / 16];
        if (entry.tag == tag && entry.key == key)
        {
            *normal = entry.normal;
            *point = entry.point;
            *hitId = entry.hitId;
            *secondId = entry.secondId;
            return true;
        }
        if (entry.tag == kEmptyTag)
            return false;
        offset = (offset + step * 16) & indexMask;
    }
}

bool SpatialContactCache::InsertOrUpdate(const Vector3f& position, const Vector3f& direction, const Vector3f& normal,
                                         const Vector3f& point, int32_t hitId, float cellSize, uint32_t secondId)
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    const uint32_t tag = TagOf(key);
    // Before the search, so that an update made with no budget left grows too.
    if (freeBudget == 0)
        Grow();

    Entry* firstDeleted = nullptr;
    uint32_t offset = HomeOffset(tag, indexMask);
    for (uint32_t step = 1;; ++step)
    {
        Entry& entry = slots[offset / 16];
        if (entry.tag == tag && entry.key == key)
        {
            entry.normal = normal;
            entry.point = point;
            entry.hitId = hitId;
            entry.secondId = secondId;
            return true;
        }
        if (entry.tag == kEmptyTag)
        {
            Entry* target = &entry;
            if (firstDeleted != nullptr)
                target = firstDeleted;
            else
                --freeBudget;
            *target = Entry{tag, key, normal, point, hitId, secondId};
            ++count;
            return true;
        }
        if (entry.tag == kDeletedTag && firstDeleted == nullptr)
            firstDeleted = &entry;
        offset = (offset + step * 16) & indexMask;
    }
}

void SpatialContactCache::Grow()
{
    const bool wasEmpty = UsesSharedEmptyTable();
    const uint32_t oldCapacity = wasEmpty ? 0 : Capacity();
    const uint32_t newCapacity = wasEmpty ? kFirstCapacity : oldCapacity * 2;
    const uint32_t newMask = (newCapacity - 1) * 16;

    Entry* table =
        static_cast<Entry*>(AllocateMemory(static_cast<size_t>(newCapacity) * sizeof(Entry), 8,
                                           static_cast<MemoryLabel>(label), kAllocateOptionNone, __FILE__, __LINE__));
    for (uint32_t i = 0; i < newCapacity; ++i)
        table[i].tag = kEmptyTag;

    if (!wasEmpty)
    {
        for (uint32_t i = 0; i < oldCapacity; ++i)
        {
            const Entry& entry = slots[i];
            if (entry.tag == kEmptyTag || entry.tag == kDeletedTag)
                continue;
            uint32_t offset = HomeOffset(entry.tag, newMask);
            for (uint32_t step = 1; table[offset / 16].tag != kEmptyTag; ++step)
                offset = (offset + step * 16) & newMask;
            std::memcpy(&table[offset / 16], &entry, sizeof(Entry));
        }
        FreeMemory(slots, static_cast<MemoryLabel>(label));
    }

    slots = table;
    indexMask = newMask;
    freeBudget = static_cast<int32_t>(2 * newCapacity / 3) - count;
}

void SpatialContactCache::Release()
{
    if (!UsesSharedEmptyTable())
        FreeMemory(slots, static_cast<MemoryLabel>(label));
    Init();
}

SpatialContactCache* NewSpatialContactCache()
{
    SpatialContactCache* cache = static_cast<SpatialContactCache*>(
        AllocateMemory(sizeof(SpatialContactCache), 16, kMemParticles, kAllocateOptionNone, __FILE__, __LINE__));
    if (cache != nullptr)
        cache->Init();
    return cache;
}

void DeleteSpatialContactCache(SpatialContactCache* cache)
{
    if (cache == nullptr)
        return;
    cache->Release();
    FreeMemory(cache, kMemParticles);
}
