#pragma once
// The open-addressing tables of the bundle manager: text keys hashed with
// xxHash32 (seed 0x8F37154B) and compared byte for byte, pointer keys hashed
// as their low 32 bits times 0x5497FDB5. Each bucket keeps its hash with the
// two low bits cleared; -1 marks a bucket never used and -2 a deleted one.
// The first growth makes 64 buckets, later ones double, so that at most two
// thirds of the buckets are in use (deleted ones count until a rehash).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Memory/MemoryManager.h"

uint32_t HashAssetBundleManagerText(const char* text, size_t length);

struct AssetBundleManagerTextKey
{
    using Key = EngineString;
    static uint32_t Hash(const EngineString& key) { return HashAssetBundleManagerText(key.c_str(), key.size()); }
    static bool Equal(const EngineString& a, const EngineString& b)
    {
        return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
    }
};

template<typename Pointer> struct AssetBundleManagerPointerKey
{
    using Key = Pointer;
    static uint32_t Hash(Pointer key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)) * 1419247029u; }
    static bool Equal(Pointer a, Pointer b) { return a == b; }
};

template<typename KeyTraits, typename Value> class AssetBundleManagerTable
{
public:
    using Key = typename KeyTraits::Key;

    struct Bucket
    {
        uint32_t hash;
        Key key;
        Value value;
    };

    static constexpr uint32_t kInitialBuckets = 64;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr uint32_t kDeleted = 0xFFFFFFFEu;

    explicit AssetBundleManagerTable(MemoryLabel label) : m_Label(label) {}
    ~AssetBundleManagerTable() { Clear(); }
    AssetBundleManagerTable(const AssetBundleManagerTable&) = delete;
    AssetBundleManagerTable& operator=(const AssetBundleManagerTable&) = delete;

    Value* Find(const Key& key) const
    {
        const int64_t index = FindIndex(key, KeyTraits::Hash(key) & ~3u);
        return index >= 0 ? &m_Buckets[index].value : nullptr;
    }
    // The table's own copy of a key that is present; null otherwise.
    const Key* FindKey(const Key& key) const
    {
        const int64_t index = FindIndex(key, KeyTraits::Hash(key) & ~3u);
        return index >= 0 ? &m_Buckets[index].key : nullptr;
    }

    // False when the key is present (nothing changes) or no storage could be had.
    bool Insert(const Key& key, const Value& value)
    {
        const uint32_t hash = KeyTraits::Hash(key) & ~3u;
        if (FindIndex(key, hash) >= 0)
            return false;
        if ((m_Used + 1) * 3 > m_BucketCount * 2 && !Grow())
            return false;
        const uint32_t mask = m_BucketCount - 1;
        uint32_t index = hash & mask;
        for (uint32_t step = 1; m_Buckets[index].hash < kDeleted; ++step)
            index = (index + step) & mask;
        if (m_Buckets[index].hash == kEmpty)
            ++m_Used;
        else
            m_Buckets[index].key.~Key();
        m_Buckets[index].hash = hash;
        ::new (static_cast<void*>(&m_Buckets[index].key)) Key(key);
        m_Buckets[index].value = value;
        ++m_Count;
        return true;
    }

    bool Erase(const Key& key)
    {
        const int64_t index = FindIndex(key, KeyTraits::Hash(key) & ~3u);
        if (index < 0)
            return false;
        // The key stays constructed in a deleted bucket until it is reused
        // or the table is freed, so every bucket but the empty ones owns one.
        m_Buckets[index].hash = kDeleted;
        --m_Count;
        return true;
    }

    template<typename Visit> void ForEach(Visit&& visit) const
    {
        for (uint32_t i = 0; i < m_BucketCount; ++i)
        {
            if (m_Buckets[i].hash < kDeleted)
                visit(m_Buckets[i].key, m_Buckets[i].value);
        }
    }

    void Clear()
    {
        for (uint32_t i = 0; i < m_BucketCount; ++i)
        {
            if (m_Buckets[i].hash != kEmpty)
                m_Buckets[i].key.~Key();
        }
        FreeMemory(m_Buckets, m_Label);
        m_Buckets = nullptr;
        m_BucketCount = m_Count = m_Used = 0;
    }

    uint32_t size() const { return m_Count; }
    uint32_t GetBucketCount() const { return m_BucketCount; }

private:
    int64_t FindIndex(const Key& key, uint32_t hash) const
    {
        if (m_BucketCount == 0)
            return -1;
        const uint32_t mask = m_BucketCount - 1;
        uint32_t index = hash & mask;
        for (uint32_t step = 1; step <= m_BucketCount; ++step)
        {
            const uint32_t stored = m_Buckets[index].hash;
            if (stored == kEmpty)
                return -1;
            if (stored == hash && KeyTraits::Equal(m_Buckets[index].key, key))
                return index;
            index = (index + step) & mask;
        }
        return -1;
    }

    // Rehashes into twice the buckets (64 the first time); deleted buckets go.
    bool Grow()
    {
        uint32_t newCount = m_BucketCount == 0 ? kInitialBuckets : m_BucketCount * 2;
        // Many deletions: the live entries fit the same size again.
        if (m_BucketCount != 0 && (m_Count + 1) * 3 <= m_BucketCount)
            newCount = m_BucketCount;
        auto* buckets = static_cast<Bucket*>(AllocateMemory(sizeof(Bucket) * newCount, alignof(Bucket), m_Label,
                                                            kAllocateOptionNone, __FILE__, __LINE__));
        if (buckets == nullptr)
            return false;
        for (uint32_t i = 0; i < newCount; ++i)
            buckets[i].hash = kEmpty;
        const uint32_t mask = newCount - 1;
        for (uint32_t i = 0; i < m_BucketCount; ++i)
        {
            Bucket& old = m_Buckets[i];
            if (old.hash == kEmpty)
                continue;
            if (old.hash != kDeleted)
            {
                uint32_t index = old.hash & mask;
                for (uint32_t step = 1; buckets[index].hash != kEmpty; ++step)
                    index = (index + step) & mask;
                buckets[index].hash = old.hash;
                ::new (static_cast<void*>(&buckets[index].key)) Key(std::move(old.key));
                buckets[index].value = old.value;
            }
            old.key.~Key();
        }
        FreeMemory(m_Buckets, m_Label);
        m_Buckets = buckets;
        m_BucketCount = newCount;
        m_Used = m_Count;
        return true;
    }

    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_Count = 0;
    // Buckets holding an entry or a deleted mark.
    uint32_t m_Used = 0;
    MemoryLabel m_Label;
};
