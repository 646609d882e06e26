#include "Runtime/Memory/CombinedAllocation.h"

#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstring>

void CombinedAllocation::Add(uintptr_t pointerLocation, int32_t parent, size_t elementSize, size_t count, size_t align)
{
    if (m_MemberCount >= kMaxMembers)
        return;
    Member& member = m_Members[m_MemberCount++];
    member.pointerLocation = pointerLocation;
    member.parent = parent;
    member.offset = RoundUpToMultiple(m_TotalSize, align);
    member.copyBytes = 0;
    m_TotalSize = member.offset + elementSize * count;
    if (align > m_Alignment)
        m_Alignment = align;
}

void CombinedAllocation::AddWithCopy(void* pointerAddress, size_t elementSize, size_t count, size_t oldCount,
                                     size_t align)
{
    Add(reinterpret_cast<uintptr_t>(pointerAddress), -1, elementSize, count, align);
    if (m_MemberCount > 0 &&
        m_Members[m_MemberCount - 1].pointerLocation == reinterpret_cast<uintptr_t>(pointerAddress))
        m_Members[m_MemberCount - 1].copyBytes = elementSize * (count < oldCount ? count : oldCount);
}

void CombinedAllocation::AlignTo64()
{
    m_TotalSize = RoundUpToMultiple(m_TotalSize, 64);
    if (m_Alignment < 64)
        m_Alignment = 64;
}

void* CombinedAllocation::Commit(MemoryLabel label, const char* file, int32_t line)
{
    char* block = static_cast<char*>(AllocateMemory(m_TotalSize, m_Alignment, label, 0, file, line));
    if (block == nullptr)
        return nullptr;
    for (size_t index = 0; index < m_MemberCount; ++index)
    {
        const Member& member = m_Members[index];
        char* place = block + member.offset;
        void** pointer =
            member.parent < 0
                ? reinterpret_cast<void**>(member.pointerLocation)
                : reinterpret_cast<void**>(block + m_Members[member.parent].offset + member.pointerLocation);
        if (member.copyBytes != 0 && *pointer != nullptr)
            std::memcpy(place, *pointer, member.copyBytes);
        *pointer = place;
    }
    return block;
}
