#include "Runtime/Mono/ExecutionOrderTable.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Written at start-up and by class initialisers on the main thread, read
// while loading and sorting.
dynamic_array<ExecutionOrderEntry>* g_Table = nullptr;
ScriptExecutionOrderReader g_ScriptOrder = nullptr;

void EnsureEntries(size_t count)
{
    if (g_Table == nullptr)
    {
        void* block = AllocateMemory(sizeof(dynamic_array<ExecutionOrderEntry>), alignof(dynamic_array<ExecutionOrderEntry>),
                                     kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
        g_Table = ::new (block) dynamic_array<ExecutionOrderEntry>(kMemBaseObject);
    }
    while (g_Table->size() < count)
        g_Table->push_back({kLoadGroupNotSet, 0});
}

const ExecutionOrderEntry* EntryOf(const TypeRecord* type)
{
    if (g_Table == nullptr || type == nullptr || type->typeIndex >= g_Table->size())
        return nullptr;
    return &(*g_Table)[type->typeIndex];
}

bool ScriptOrderOf(const Object& object, int32_t& order)
{
    order = 0;
    return g_ScriptOrder != nullptr && g_ScriptOrder(object, order);
}
} // namespace

void ExecutionOrderTable::Create(size_t typeCount)
{
    EnsureEntries(typeCount);
}

void ExecutionOrderTable::Destroy()
{
    if (g_Table == nullptr)
        return;
    g_Table->~dynamic_array<ExecutionOrderEntry>();
    FreeMemory(g_Table, kMemBaseObject);
    g_Table = nullptr;
}

void ExecutionOrderTable::SetTypeOrder(const TypeRecord* type, int32_t loadGroup, int32_t executionOrder)
{
    if (type == nullptr)
        return;
    EnsureEntries(static_cast<size_t>(type->typeIndex) + 1);
    (*g_Table)[type->typeIndex] = {loadGroup, executionOrder};
}

int32_t ExecutionOrderTable::GetLoadGroup(const TypeRecord* type)
{
    const ExecutionOrderEntry* entry = EntryOf(type);
    return entry != nullptr ? entry->loadGroup : kLoadGroupNotSet;
}

int32_t ExecutionOrderTable::GetTypeExecutionOrder(const TypeRecord* type)
{
    const ExecutionOrderEntry* entry = EntryOf(type);
    return entry != nullptr ? entry->executionOrder : 0;
}

const dynamic_array<ExecutionOrderEntry>* GetExecutionOrderTable()
{
    return g_Table;
}

void SetScriptExecutionOrderReader(ScriptExecutionOrderReader reader)
{
    g_ScriptOrder = reader;
}

int32_t GetExecutionOrderForInstanceID(InstanceID id)
{
    if (id == 0)
        return 0;
    Object* object = FindObjectForAwake(id);
    if (object == nullptr)
        return 0;
    int32_t order = 0;
    if (ScriptOrderOf(*object, order))
        return order;
    return ExecutionOrderTable::GetTypeExecutionOrder(object->GetType());
}

int32_t GetExecutionOrderForObject(InstanceID id, const TypeRecord* type)
{
    return GetExecutionOrderForFoundObject(id != 0 ? FindObjectForAwake(id) : nullptr, type);
}

int32_t GetExecutionOrderForFoundObject(const Object* object, const TypeRecord* type)
{
    int32_t order = 0;
    if (object != nullptr && ScriptOrderOf(*object, order))
        return order;
    return ExecutionOrderTable::GetTypeExecutionOrder(type);
}

bool CompareExecutionOrder(InstanceID a, InstanceID b)
{
    return GetExecutionOrderForInstanceID(a) < GetExecutionOrderForInstanceID(b);
}
