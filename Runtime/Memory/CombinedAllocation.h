#pragma once

// Several arrays laid out in one block with one allocation: describe the
// members, then commit. The first member starts the block, so the group is
// freed with one FreeMemory of its pointer under the same label.

#include "Runtime/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>

class CombinedAllocation
{
public:
    // The largest user adds 18 members.
    static constexpr size_t kMaxMembers = 32;

    CombinedAllocation() = default;

    // parent -1: pointerLocation is the address of the pointer variable;
    // otherwise it is the byte offset of the pointer field inside member parent.
    void Add(uintptr_t pointerLocation, int32_t parent, size_t elementSize, size_t count, size_t align);
    template<typename T> void Add(T** pointer, size_t count, size_t align = alignof(T))
    {
        Add(reinterpret_cast<uintptr_t>(pointer), -1, sizeof(T), count, align);
    }
    // Carries min(count, oldCount) elements from the pointer's current target.
    void AddWithCopy(void* pointerAddress, size_t elementSize, size_t count, size_t oldCount, size_t align);
    void AlignTo64();
    // The block, or null (then no pointer is set).
    void* Commit(MemoryLabel label, const char* file = "", int32_t line = 0);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetAlignment() const { return m_Alignment; }
    size_t GetMemberCount() const { return m_MemberCount; }
    size_t GetMemberOffset(size_t index) const { return m_Members[index].offset; }

private:
    struct Member
    {
        uintptr_t pointerLocation;
        int32_t parent;
        size_t offset;
        size_t copyBytes;
    };

    size_t m_TotalSize = 0;
    size_t m_MemberCount = 0;
    size_t m_Alignment = 4;
    Member m_Members[kMaxMembers] = {};
};
