#include "Runtime/Serialization/FieldRenameRegistry.h"

#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
struct KeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int byClass = std::strcmp(a.first, b.first);
        if (byClass != 0)
            return byClass < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

FieldRenameRegistry* g_GlobalRenames = nullptr;

FieldRenameRegistry* NewRegistry(bool ownsNames);

void CreateGlobalRenamesEntry(void*)
{
    CreateGlobalFieldRenameRegistry();
}
void DestroyGlobalRenamesEntry(void*)
{
    DestroyGlobalFieldRenameRegistry();
}
const RegisterRuntimeInitializeAndCleanup s_GlobalRenames(&CreateGlobalRenamesEntry, &DestroyGlobalRenamesEntry, 0);
} // namespace

// Entries come from the global new (label NewDelete), as the map's own nodes do.
struct FieldRenameSet
{
    std::set<const char*, TextLess> names;
};

struct FieldRenameRegistry::Impl
{
    std::map<std::pair<const char*, const char*>, FieldRenameSet, KeyLess> entries;
};

namespace
{
FieldRenameRegistry* NewRegistry(bool ownsNames)
{
    void* storage = AllocateMemory(sizeof(FieldRenameRegistry), 16, kMemSerialization);
    if (storage == nullptr)
        return nullptr;
    FieldRenameRegistry* registry = ::new (storage) FieldRenameRegistry;
    registry->m_Impl = new FieldRenameRegistry::Impl;
    registry->m_OwnsNames = ownsNames;
    return registry;
}
} // namespace

int32_t GetFieldRenameCount(const FieldRenameSet* set)
{
    return set != nullptr ? static_cast<int32_t>(set->names.size()) : 0;
}

const char* GetFieldRenameAt(const FieldRenameSet* set, int32_t index)
{
    if (set == nullptr || index < 0 || index >= GetFieldRenameCount(set))
        return nullptr;
    return *std::next(set->names.begin(), index);
}

bool FieldRenameSetContains(const FieldRenameSet* set, const char* oldName)
{
    return set != nullptr && set->names.find(oldName) != set->names.end();
}

const FieldRenameSet* FieldRenameRegistry::Find(const FieldRenameRegistry* registry, const char* className,
                                                const char* fieldName)
{
    if (registry == nullptr || className == nullptr || fieldName == nullptr)
        return nullptr;
    const auto found = registry->m_Impl->entries.find({className, fieldName});
    return found != registry->m_Impl->entries.end() ? &found->second : nullptr;
}

void FieldRenameRegistry::Add(FieldRenameRegistry* registry, const char* className, const char* oldName,
                              const char* fieldName)
{
    if (registry == nullptr)
        return;
    const char* name = oldName;
    char* copy = nullptr;
    if (registry->m_OwnsNames)
    {
        const size_t length = std::strlen(oldName) + 1;
        copy = static_cast<char*>(AllocateMemory(length, 1, kMemSerialization));
        if (copy == nullptr)
            return;
        std::memcpy(copy, oldName, length);
        name = copy;
    }
    FieldRenameSet& set = registry->m_Impl->entries[{className, fieldName}];
    if (!set.names.insert(name).second && copy != nullptr)
        FreeMemory(copy, kMemSerialization);
}

void FieldRenameRegistry::Destroy(FieldRenameRegistry* registry)
{
    if (registry == nullptr)
        return;
    if (registry->m_OwnsNames)
    {
        for (auto& entry : registry->m_Impl->entries)
        {
            for (const char* name : entry.second.names)
                FreeMemory(const_cast<char*>(name), kMemSerialization);
        }
    }
    delete registry->m_Impl;
    registry->~FieldRenameRegistry();
    FreeMemory(registry, kMemSerialization);
}

void CreateGlobalFieldRenameRegistry()
{
    if (g_GlobalRenames == nullptr)
        g_GlobalRenames = NewRegistry(false);
}

void DestroyGlobalFieldRenameRegistry()
{
    FieldRenameRegistry::Destroy(g_GlobalRenames);
    g_GlobalRenames = nullptr;
}

FieldRenameRegistry* GetGlobalFieldRenameRegistry()
{
    return g_GlobalRenames;
}

FieldRenameRegistry* CreateFieldRenameRegistry()
{
    return NewRegistry(true);
}

void RegisterRenamedSerializedField(const char* className, const char* oldName, const char* fieldName)
{
    FieldRenameRegistry::Add(g_GlobalRenames, className, oldName, fieldName);
}
