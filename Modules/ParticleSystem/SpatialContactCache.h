#pragma once
// Contacts that the particle collision module remembers per spatial cell and
// direction of motion, so that particles skipped in a step can borrow the
// contact of a tested neighbour moving the same way.
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Memory/MemoryLabel.h"

#include <cstdint>

struct SpatialContactCache
{
    struct Entry
    {
        uint32_t tag; // kEmptyTag, kDeletedTag, or the key's high word with its two low bits cleared
        uint64_t key;
        Vector3f normal;
        Vector3f point;
        int32_t hitId;
        uint32_t secondId;
    };

    static constexpr uint32_t kEmptyTag = 0xFFFFFFFFu;
    static constexpr uint32_t kDeletedTag = 0xFFFFFFFEu;
    static constexpr uint32_t kFirstCapacity = 64;

    Entry* slots;
    // (capacity - 1) x 16: positions are counted in units of 16, so the home
    // slot comes from bit 4 upward of the key's high word. 0 for the empty map.
    uint32_t indexMask;
    int32_t count;
    // Never-used slots that insertions may still take before the table grows.
    int32_t freeBudget;
    int32_t label;

    // The empty state over the shared empty table; allocates nothing.
    void Init();
    // False, outputs untouched, when no contact is stored under the key.
    bool Find(const Vector3f& position, const Vector3f& direction, Vector3f* normal, Vector3f* point, int32_t* hitId,
              float cellSize, uint32_t* secondId) const;
    // Stores the contact under the key, replacing one stored before; true.
    bool InsertOrUpdate(const Vector3f& position, const Vector3f& direction, const Vector3f& normal,
                        const Vector3f& point, int32_t hitId, float cellSize, uint32_t secondId);
    void Grow();
    // Frees the slot table and returns to the state Init sets.
    void Release();

    uint32_t Capacity() const { return indexMask == 0 ? 0 : indexMask / 16 + 1; }
    bool UsesSharedEmptyTable() const;

    // The cell (floored; y cells are 4 x cellSize tall) hashed, XOR the index
    // of the dominant direction: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);
    static int DirectionIndex(const Vector3f& direction);
};

// The collision module's map object, under the particle label.
SpatialContactCache* NewSpatialContactCache();
void DeleteSpatialContactCache(SpatialContactCache* cache);
