#pragma once
// The JSON value tree of the module, over RapidJSON: its memory comes from
// the engine's allocator under the serialization label.
#include <cstddef>
#include <cstdint>

#include <rapidjson/document.h>

#include "Runtime/Core/EngineString.h"

struct JSONAllocator
{
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    static void Free(void* block);
};

using JSONMemoryPool = rapidjson::MemoryPoolAllocator<JSONAllocator>;
using JSONDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JSONMemoryPool, JSONAllocator>;
using JSONNode = rapidjson::GenericValue<rapidjson::UTF8<>, JSONMemoryPool>;

// A read-only handle on one node of a tree, null when it names none. The
// tree must outlive it.
class JSONValue
{
public:
    JSONValue() = default;
    explicit JSONValue(const JSONNode* node) : m_Node(node) {}

    bool IsNull() const { return m_Node == nullptr; }
    bool IsObject() const { return m_Node != nullptr && m_Node->IsObject(); }
    bool IsString() const { return m_Node != nullptr && m_Node->IsString(); }
    bool IsBool() const { return m_Node != nullptr && m_Node->IsBool(); }
    // A number without fraction or exponent that fits 64 bits.
    bool IsInteger() const { return m_Node != nullptr && (m_Node->IsInt64() || m_Node->IsUint64()); }
    bool IsNumber() const { return m_Node != nullptr && m_Node->IsNumber(); }

    // The member of that name of an object node (the first when the text
    // repeats it); null when there is none or this is not an object.
    JSONValue FindMember(const char* name) const;

    // Each answers its type's empty value for a node of another type.
    EngineString GetString(MemoryLabel label = kMemString) const;
    bool GetBool() const { return IsBool() && m_Node->GetBool(); }
    // Unsigned values above the signed range are written in full by
    // GetIntegerText; here they give 0.
    int64_t GetInt64() const { return m_Node != nullptr && m_Node->IsInt64() ? m_Node->GetInt64() : 0; }
    double GetDouble() const { return IsNumber() ? m_Node->GetDouble() : 0.0; }
    // The integer in decimal; empty for a node that is not one.
    EngineString GetIntegerText(MemoryLabel label = kMemString) const;

private:
    const JSONNode* m_Node = nullptr;
};
