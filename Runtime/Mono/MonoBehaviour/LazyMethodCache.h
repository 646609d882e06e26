#pragma once
// Script methods found by (class, name), null answers included, in one
// open-addressing table: SendMessage and the invocation calls look the same
// few names up every frame. The table keeps each name it was asked for, so
// two names whose hashes agree never share an entry.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryLabel.h"

struct MonoClass;
struct MonoMethod;

class LazyMethodCache
{
public:
    using Lookup = MonoMethod* (*)(MonoClass* klass, const char* name);

    LazyMethodCache(MemoryLabel label, Lookup lookup);
    ~LazyMethodCache();
    LazyMethodCache(const LazyMethodCache&) = delete;
    LazyMethodCache& operator=(const LazyMethodCache&) = delete;

    // A miss asks the lookup once and keeps its answer.
    MonoMethod* Find(MonoClass* klass, const char* name);
    // Empties the table; the buckets stay.
    void Clear();

    uint32_t GetBucketCount() const { return m_Buckets != nullptr ? m_Mask + 1 : 0; }
    uint32_t GetElementCount() const { return m_Count; }
    uint32_t GetFreeCount() const { return m_Free; }

    static uint32_t HashName(const char* name, size_t length);

private:
    struct Bucket
    {
        // The key hash with its two low bits cleared; kEmpty or kDeleted.
        uint32_t hash;
        uint32_t nameHash;
        MonoClass* klass;
        MonoMethod* method;
        // Where the name the entry was asked for starts in m_Names.
        uint32_t nameOffset;
        uint32_t padding;
    };
    static_assert(sizeof(Bucket) == 32, "a bucket fills half a cache line");
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr uint32_t kDeleted = 0xFFFFFFFEu;

    static uint32_t KeyHash(MonoClass* klass, uint32_t nameHash);
    // The stored hash's two low bits are always clear: the bits above them
    // pick the bucket, so that every bucket can be a first choice.
    uint32_t HomeBucket(uint32_t hash) const { return (hash >> 2) & m_Mask; }
    bool Grow();
    void InsertFresh(const Bucket& bucket);

    dynamic_array<char> m_Names;
    Bucket* m_Buckets = nullptr;
    uint32_t m_Mask = 0;
    uint32_t m_Count = 0;
    uint32_t m_Free = 0;
    MemoryLabel m_Label;
    Lookup m_Lookup;
};

// The process-wide table, made by the runtime start-up and emptied after
// every assembly reload.
LazyMethodCache* GetLazyMethodCache();
// The instance method of that name (any parameter count) in the class or its
// bases, through the process-wide table; null without one.
MonoMethod* FindMethodCached(MonoClass* klass, const char* name);
