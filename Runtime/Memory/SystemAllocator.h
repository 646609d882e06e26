#pragma once

// C-library blocks that the allocator can still recognise: every live block
// is recorded, one bit per 16-byte granule, in a radix tree per 4 GB address
// window, so that Contains works without a header lookup.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Threading/Mutex.h"

#include <cstddef>
#include <cstdint>

// The windows and their trees. Not locked: the owner holds its lock.
class BlockAddressSet
{
public:
    static constexpr int kWindowCount = 5;

    BlockAddressSet() = default;
    ~BlockAddressSet();
    BlockAddressSet(const BlockAddressSet&) = delete;
    BlockAddressSet& operator=(const BlockAddressSet&) = delete;

    // Both answer the change of node bytes (tree nodes are bookkeeping).
    // Addresses beyond the five windows are kept in a side list instead,
    // after the message "Using memoryadresses from more that 16GB of memory".
    int64_t Insert(const void* ptr);
    int64_t Remove(const void* ptr);
    bool Contains(const void* ptr) const;

    bool WindowHasTree(int window) const { return m_Windows[window].root != nullptr; }
    // Nodes alive in the trees (all levels), for tests of node release.
    int32_t GetNodeCount() const { return m_NodeCount; }
    uint32_t GetOutsideCount() const { return m_OutsideCount; }

private:
    struct Window
    {
        uint32_t key = 0;
        void* root = nullptr;
    };

    // -1 when no window holds or can take the address.
    int FindWindow(const void* ptr, bool claim);
    int FindWindow(const void* ptr) const;
    bool AllWindowsTaken() const;
    // First index of the sorted side list whose address is not below ptr.
    uint32_t LowerBoundOutside(const void* ptr) const;
    bool InsertOutside(const void* ptr);
    bool RemoveOutside(const void* ptr);
    bool ContainsOutside(const void* ptr) const;

    Window m_Windows[kWindowCount];
    int32_t m_NodeCount = 0;
    // Blocks beyond the five windows, so that they are still found; sorted by address.
    const void** m_Outside = nullptr;
    uint32_t m_OutsideCount = 0;
    uint32_t m_OutsideCapacity = 0;
};

class SystemAllocator : public AllocatorInterface
{
public:
    explicit SystemAllocator(const char* name);
    ~SystemAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;

private:
    void Record(void* block, size_t size);
    void RemoveRecord(void* block, size_t size);

    // Guards the address set and the statistics; the C-library calls run outside it.
    Mutex m_Mutex;
    BlockAddressSet m_Blocks;
};
