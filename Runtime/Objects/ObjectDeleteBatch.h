#pragma once
// Objects collected for deletion and deleted together: one hold of the
// object lock per batch instead of one per object. A full batch deletes its
// content and starts over at the largest capacity. Main thread only.
#include <cstddef>

class Object;

class ObjectDeleteBatch
{
public:
    static constexpr size_t kMaxObjects = 256;

    // The capacity is min(requested, 256).
    explicit ObjectDeleteBatch(size_t requestedCapacity);
    // Whatever is still collected is deleted.
    ~ObjectDeleteBatch();
    ObjectDeleteBatch(const ObjectDeleteBatch&) = delete;
    ObjectDeleteBatch& operator=(const ObjectDeleteBatch&) = delete;

    // Drops nothing: a batch that is not empty is deleted first.
    void Initialize(size_t requestedCapacity);
    // Null is ignored.
    void Add(Object* object);
    // Under the object lock: each object leaves the instance-ID map, runs its
    // destructor and is freed with its label. Empties the batch.
    void DeleteAll();

    size_t GetCapacity() const { return m_Capacity; }
    size_t GetCount() const { return m_Count; }

private:
    size_t m_Capacity = 0;
    size_t m_Count = 0;
    Object* m_Objects[kMaxObjects];
};
