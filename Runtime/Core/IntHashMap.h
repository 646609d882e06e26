#pragma once
// Open-addressing map from 32-bit integer keys. Each node keeps the key's hash
// beside it, so probing compares integers only and growth never rehashes.
// The mask is counted in thirds of a node, so (hash & mask) * 3 is the byte
// offset of a node without a multiplication by its size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"

// Robert Jenkins' 32-bit integer hash.
inline uint32_t HashInteger32(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// One empty node shared by every map that never grew, large enough for any
// node shape; never written.
extern const uint32_t kIntHashMapEmptyNodes[16];

template<typename Key, typename Value> class IntHashMap
{
    static_assert(std::is_integral_v<Key> && sizeof(Key) == 4, "keys are 32-bit integers");
    static_assert(std::is_trivially_copyable_v<Value>, "values are moved as bytes");

    struct KeyValue
    {
        Key key;
        Value value;
    };

public:
    struct Node
    {
        uint32_t hash;
        KeyValue entry;

        Key& key() { return entry.key; }
        Value& value() { return entry.value; }
    };

    static constexpr uint32_t kEmptyHash = 0xFFFFFFFFu;   // -1
    static constexpr uint32_t kDeletedHash = 0xFFFFFFFEu; // -2
    static constexpr uint32_t kNodeSize = sizeof(Node);
    static constexpr uint32_t kMaskStep = kNodeSize / 3;
    static_assert(kNodeSize % 3 == 0 && (kMaskStep & (kMaskStep - 1)) == 0 && kNodeSize >= 12,
                  "a node is 3 times a power of two bytes");
    static_assert(kNodeSize <= sizeof(kIntHashMapEmptyNodes), "the shared empty node is too small");

    struct InsertResult
    {
        Node* node;    // null when the allocator gave no room for growth
        bool inserted; // false when the key was present already
    };

    IntHashMap() : IntHashMap(kMemHashMap) {}
    explicit IntHashMap(MemoryLabel label)
        : m_Nodes(SharedEmptyNodes()), m_Mask(0), m_Count(0), m_Free(0), m_Label(label)
    {
    }
    IntHashMap(const IntHashMap&) = delete;
    IntHashMap& operator=(const IntHashMap&) = delete;
    ~IntHashMap()
    {
        if (m_Nodes != SharedEmptyNodes())
            FreeMemory(m_Nodes, m_Label);
    }

    Node* Find(Key key)
    {
        const uint32_t hash = StoredHash(key);
        uint32_t position = hash & m_Mask;
        Node* node = NodeAt(position);
        // Most lookups end at the first node; the probe loop is the slow path.
        if (__builtin_expect(node->hash == hash && node->entry.key == key, 1))
            return node;
        for (uint32_t step = 1; node->hash != kEmptyHash; ++step)
        {
            position = (position + step * kMaskStep) & m_Mask;
            node = NodeAt(position);
            if (node->hash == hash && node->entry.key == key)
                return node;
        }
        return End();
    }

    Node* End() { return NodeAt(m_Mask + kMaskStep); }

    InsertResult Insert(Key key, const Value& value)
    {
        const Value stored = value; // the value may live in a node that growth frees
        if (m_Free == 0 && !Grow())
            return {nullptr, false};
        const uint32_t hash = StoredHash(key);
        uint32_t position = hash & m_Mask;
        Node* reusable = nullptr;
        for (uint32_t step = 1;; ++step)
        {
            Node* node = NodeAt(position);
            if (node->hash == hash && node->entry.key == key)
                return {node, false};
            if (node->hash == kDeletedHash && reusable == nullptr)
                reusable = node;
            if (node->hash == kEmptyHash)
            {
                if (reusable == nullptr)
                {
                    reusable = node;
                    --m_Free;
                }
                reusable->hash = hash;
                reusable->entry.key = key;
                reusable->entry.value = stored;
                ++m_Count;
                return {reusable, true};
            }
            position = (position + step * kMaskStep) & m_Mask;
        }
    }

    bool Erase(Key key)
    {
        Node* node = Find(key);
        if (node == End())
            return false;
        // Deleted nodes keep counting as used until the next growth.
        node->hash = kDeletedHash;
        --m_Count;
        return true;
    }

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    uint32_t GetBucketCount() const { return m_Mask / kMaskStep + 1; }
    uint32_t GetFreeCount() const { return m_Free; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

private:
    static Node* SharedEmptyNodes()
    {
        // Never written: a map without nodes has no free slot, so it grows
        // before its first insertion, and lookups only read the hash.
        return reinterpret_cast<Node*>(const_cast<uint32_t*>(kIntHashMapEmptyNodes));
    }

    static uint32_t StoredHash(Key key) { return HashInteger32(static_cast<uint32_t>(key)) & ~3u; }

    Node* NodeAt(uint32_t position) const
    {
        return reinterpret_cast<Node*>(reinterpret_cast<char*>(m_Nodes) + static_cast<size_t>(position) * 3);
    }

    bool Grow()
    {
        const uint32_t newMask = m_Mask == 0 ? 63 * kMaskStep : 2 * m_Mask + kMaskStep;
        const uint32_t newBuckets = newMask / kMaskStep + 1;
        if (newMask < m_Mask)
            return false; // more than 2^32 thirds of nodes cannot be addressed
        Node* nodes = static_cast<Node*>(
            AllocateMemory(static_cast<size_t>(newBuckets) * kNodeSize, alignof(Node), m_Label, 0, "", __LINE__));
        if (nodes == nullptr)
            return false;
        for (uint32_t i = 0; i < newBuckets; ++i)
            nodes[i].hash = kEmptyHash;

        for (uint32_t position = 0; position <= m_Mask && m_Nodes != SharedEmptyNodes(); position += kMaskStep)
        {
            const Node* old = NodeAt(position);
            if (old->hash == kEmptyHash || old->hash == kDeletedHash)
                continue;
            uint32_t target = old->hash & newMask;
            for (uint32_t step = 1;; ++step)
            {
                Node* slot = reinterpret_cast<Node*>(reinterpret_cast<char*>(nodes) + static_cast<size_t>(target) * 3);
                if (slot->hash == kEmptyHash)
                {
                    std::memcpy(static_cast<void*>(slot), old, kNodeSize);
                    break;
                }
                target = (target + step * kMaskStep) & newMask;
            }
        }
        if (m_Nodes != SharedEmptyNodes())
            FreeMemory(m_Nodes, m_Label);
        m_Nodes = nodes;
        m_Mask = newMask;
        m_Free = static_cast<uint32_t>(2ull * newBuckets / 3) - m_Count;
        return true;
    }

    Node* m_Nodes;
    uint32_t m_Mask;
    uint32_t m_Count;
    uint32_t m_Free;
    MemoryLabel m_Label;
};
