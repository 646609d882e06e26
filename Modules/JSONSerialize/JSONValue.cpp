#include "Modules/JSONSerialize/JSONValue.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

void* JSONAllocator::Malloc(size_t size)
{
    return size == 0 ? nullptr : AllocateMemory(size, 16, kMemSerialization);
}

void* JSONAllocator::Realloc(void* block, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(block);
        return nullptr;
    }
    return ReallocateMemory(block, newSize, 16, kMemSerialization);
}

void JSONAllocator::Free(void* block)
{
    if (block != nullptr)
        FreeMemory(block, kMemSerialization);
}

JSONValue JSONValue::FindMember(const char* name) const
{
    if (!IsObject() || name == nullptr)
        return JSONValue();
    const size_t length = std::strlen(name);
    for (auto member = m_Node->MemberBegin(); member != m_Node->MemberEnd(); ++member)
    {
        if (member->name.GetStringLength() == length && std::memcmp(member->name.GetString(), name, length) == 0)
            return JSONValue(&member->value);
    }
    return JSONValue();
}

EngineString JSONValue::GetString(MemoryLabel label) const
{
    if (!IsString())
        return EngineString(label);
    return EngineString(m_Node->GetString(), m_Node->GetStringLength(), label);
}

EngineString JSONValue::GetIntegerText(MemoryLabel label) const
{
    char digits[32] = {};
    if (m_Node != nullptr && m_Node->IsInt64())
        std::snprintf(digits, sizeof(digits), "%" PRId64, m_Node->GetInt64());
    else if (m_Node != nullptr && m_Node->IsUint64())
        std::snprintf(digits, sizeof(digits), "%" PRIu64, m_Node->GetUint64());
    return EngineString(digits, std::strlen(digits), label);
}
