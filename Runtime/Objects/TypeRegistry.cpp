#include "Runtime/Objects/TypeRegistry.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/RegistryHashMap.h"
#include "Runtime/Threading/Semaphore.h"

namespace
{
// Main-thread state of start-up; only the placeholder map is shared later.
std::atomic<TypeRegistry*> g_TypeRegistry{nullptr};
TypeTable g_TypeTable;
TypeAttributeRegistration* g_AttributeRegistrations = nullptr;

TypeRecord g_NonObjectTypes[kNonObjectTypeCount] = {
    ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD,
    ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD,
    ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD,
    ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD, ORVIX_UNREGISTERED_TYPE_RECORD,
};

const char* const kNonObjectTypeNames[kNonObjectTypeCount] = {
    "int",
    "bool",
    "float",
    "MonoObject",
    "Collision",
    "Vector3f",
    "RootMotionData",
    "Collision2D",
    "AudioMixerLiveUpdateFloat",
    "AudioMixerLiveUpdateBool",
    "Polygon2D",
    "void",
};

constexpr int64_t kActiveReaderOne = int64_t(1);
constexpr int64_t kWaitingReaderOne = int64_t(1) << 21;
constexpr int64_t kWriterOne = int64_t(1) << 42;
constexpr int64_t kFieldMask = (int64_t(1) << 21) - 1;

int64_t ActiveReaders(int64_t state)
{
    return state & kFieldMask;
}
int64_t WaitingReaders(int64_t state)
{
    return (state >> 21) & kFieldMask;
}
int64_t Writers(int64_t state)
{
    return static_cast<int64_t>(static_cast<uint64_t>(state) >> 42);
}

// The function pointer first: an entry must not be constructible from a
// memory label, which the array would take for a labelled element.
struct TypeCallbacks
{
    TypeCallback initialize;
    TypeCallback postInitialize;
    TypeCallback cleanup;
    int32_t classID;
};

struct TreeNode
{
    TypeRecord* record;
    int32_t firstChild;
    int32_t nextSibling;
};
} // namespace

struct TypeRegistryLock::Impl
{
    Semaphore readers;
    Semaphore writers;
};

TypeRegistryLock::TypeRegistryLock() : m_Impl(new (kMemBaseObject, 16, __FILE__, __LINE__) Impl) {}

TypeRegistryLock::~TypeRegistryLock()
{
    DeleteLabelled(m_Impl, kMemBaseObject);
}

void TypeRegistryLock::ReadLock()
{
    int64_t state = m_State.load(std::memory_order_relaxed);
    int64_t next;
    do
    {
        next = Writers(state) != 0 ? state + kWaitingReaderOne : state + kActiveReaderOne;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_acquire, std::memory_order_relaxed));
    if (Writers(state) != 0)
        m_Impl->readers.WaitForSignal();
}

void TypeRegistryLock::ReadUnlock()
{
    // Acquire too: the last reader out wakes the writer, which must see what
    // every earlier reader did, not only the last one.
    const int64_t previous = m_State.fetch_sub(kActiveReaderOne, std::memory_order_acq_rel);
    if (ActiveReaders(previous) == 1 && Writers(previous) != 0)
        m_Impl->writers.Signal();
}

void TypeRegistryLock::WriteLock()
{
    const int64_t previous = m_State.fetch_add(kWriterOne, std::memory_order_acquire);
    if (ActiveReaders(previous) != 0 || Writers(previous) != 0)
        m_Impl->writers.WaitForSignal();
}

void TypeRegistryLock::WriteUnlock()
{
    int64_t state = m_State.load(std::memory_order_relaxed);
    int64_t next;
    int64_t waking;
    do
    {
        next = state - kWriterOne;
        waking = WaitingReaders(state);
        if (waking != 0)
            next = (next & ~(kFieldMask << 21) & ~kFieldMask) | (ActiveReaders(state) + waking);
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed));
    if (waking != 0)
        m_Impl->readers.Signal(static_cast<int>(waking));
    else if (Writers(next) != 0)
        m_Impl->writers.Signal();
}

struct TypeRegistry::Impl
{
    Impl() : callbacks(kMemHashMap), names(kMemHashMap), ids(kMemHashMap), placeholders(kMemHashMap) {}

    dynamic_array<TypeCallbacks> callbacks; // sorted by class ID
    RegistryHashMap<const char*, TypeRecord*, RegistryNameKey> names;
    RegistryHashMap<int32_t, TypeRecord*, RegistryIntKey> ids;
    RegistryHashMap<int32_t, TypeRecord*, RegistryIntKey> placeholders;
    TypeRegistryLock placeholderLock;
};

TypeRegistry::TypeRegistry() : m_Impl(new (kMemBaseObject, 16, __FILE__, __LINE__) Impl) {}

TypeRegistry::~TypeRegistry()
{
    m_Impl->placeholders.ForEach([](int32_t, TypeRecord* record) { FreeMemory(record, kMemBaseObject); });
    DeleteLabelled(m_Impl, kMemBaseObject);
}

void TypeRegistry::CreateGlobal()
{
    if (g_TypeRegistry.load(std::memory_order_acquire) != nullptr)
        return;
    g_TypeTable.count = 0;
    void* storage = AllocateLabelled(sizeof(TypeRegistry), kMemBaseObject, 16, __FILE__, __LINE__);
    g_TypeRegistry.store(::new (storage) TypeRegistry, std::memory_order_release);
}

void TypeRegistry::Destroy()
{
    TypeRegistry* registry = g_TypeRegistry.exchange(nullptr, std::memory_order_acq_rel);
    g_TypeTable.count = 0;
    if (registry == nullptr)
        return;
    registry->~TypeRegistry();
    FreeMemory(registry, kMemBaseObject);
}

TypeRegistry* GetTypeRegistry()
{
    return g_TypeRegistry.load(std::memory_order_acquire);
}

const TypeTable& GetTypeTable()
{
    return g_TypeTable;
}

void TypeRegistry::Register(const TypeRegistrationDescriptor& descriptor)
{
    const int32_t classID = descriptor.init.persistentTypeID;
    if (TypeRecord** existing = m_Impl->ids.Find(classID))
    {
        EngineString message =
            PrintfToString("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                           classID, descriptor.init.className, (*existing)->className);
        LogMessage(message.c_str(), 0, "", __LINE__, 0x8011, 0, 0, 0);
    }
    TypeRecord* record = descriptor.type;
    *record = descriptor.init;
    m_Impl->ids.Insert(classID, record) = record;

    if (descriptor.initializeCallback != nullptr || descriptor.postInitializeCallback != nullptr ||
        descriptor.cleanupCallback != nullptr)
    {
        const TypeCallbacks entry = {descriptor.initializeCallback, descriptor.postInitializeCallback,
                                     descriptor.cleanupCallback, classID};
        dynamic_array<TypeCallbacks>& callbacks = m_Impl->callbacks;
        size_t at = 0;
        while (at < callbacks.size() && callbacks[at].classID < classID)
            ++at;
        if (at < callbacks.size() && callbacks[at].classID == classID)
        {
            callbacks[at] = entry;
        }
        else if (callbacks.push_back(entry))
        {
            for (size_t i = callbacks.size() - 1; i > at; --i)
                callbacks[i] = callbacks[i - 1];
            callbacks[at] = entry;
        }
    }
    m_Impl->names.Insert(record->className, record) = record;
}

namespace
{
int32_t AddToTree(dynamic_array<TreeNode>& nodes, TypeRecord* record)
{
    if (record->typeIndex != kNoTypeIndex)
        return static_cast<int32_t>(record->typeIndex);
    int32_t baseNode = -1;
    if (record->base != nullptr)
        baseNode = AddToTree(nodes, const_cast<TypeRecord*>(record->base));
    const int32_t index = static_cast<int32_t>(nodes.size());
    if (!nodes.push_back({record, -1, -1}))
        return -1;
    record->typeIndex = static_cast<uint32_t>(index);
    if (baseNode >= 0)
    {
        // Siblings in name order, so that the numbering ignores registration order.
        int32_t* link = &nodes[static_cast<size_t>(baseNode)].firstChild;
        while (*link != -1 && std::strcmp(nodes[static_cast<size_t>(*link)].record->className, record->className) < 0)
            link = &nodes[static_cast<size_t>(*link)].nextSibling;
        nodes[static_cast<size_t>(index)].nextSibling = *link;
        *link = index;
    }
    return index;
}

uint32_t NumberSubtree(dynamic_array<TreeNode>& nodes, int32_t node, uint32_t& nextIndex)
{
    TypeRecord* record = nodes[static_cast<size_t>(node)].record;
    record->typeIndex = nextIndex++;
    uint32_t count = 1;
    for (int32_t child = nodes[static_cast<size_t>(node)].firstChild; child != -1;
         child = nodes[static_cast<size_t>(child)].nextSibling)
        count += NumberSubtree(nodes, child, nextIndex);
    record->descendantCount = count;
    return count;
}
} // namespace

void TypeRegistry::InitializeAllTypes()
{
    dynamic_array<TreeNode> nodes(kMemTempAlloc);
    // While the tree is built an index field holds a node number; indexes
    // of an earlier pass must not pass for one.
    m_Impl->ids.ForEach([](int32_t, TypeRecord* record) { record->typeIndex = kNoTypeIndex; });
    TypeRecord* objectRecord = const_cast<TypeRecord*>(Object::GetClassType());
    if (objectRecord->typeIndex == kNoTypeIndex && m_Impl->ids.Find(objectRecord->persistentTypeID) != nullptr)
        AddToTree(nodes, objectRecord);
    m_Impl->ids.ForEach([&nodes](int32_t, TypeRecord* record) { AddToTree(nodes, record); });

    if (nodes.size() > TypeTable::kCapacity)
    {
        // The table and the header's index field hold no more: stop start-up
        // here rather than write past either.
        EngineString message =
            PrintfToString("%zu engine classes are registered but the type table holds %u; the player cannot start.",
                           nodes.size(), TypeTable::kCapacity);
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        std::exit(1);
    }

    for (TreeNode& node : nodes)
        node.record->typeIndex = kNoTypeIndex;
    uint32_t nextIndex = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i].record->typeIndex == kNoTypeIndex)
            NumberSubtree(nodes, static_cast<int32_t>(i), nextIndex);
    }
    g_TypeTable.count = nextIndex;

    m_Impl->ids.ForEach([](int32_t, TypeRecord* record) {
        g_TypeTable.records[record->typeIndex] = record;
        for (size_t a = 0; a < record->attributeCount; ++a)
        {
            for (TypeAttributeRegistration* r = g_AttributeRegistrations; r != nullptr; r = r->next)
            {
                if (r->identity == record->attributes[a].identity)
                    r->bits[record->typeIndex / 32] |= 1u << (record->typeIndex % 32);
            }
        }
    });
}

void TypeRegistry::CallInitializeCallbacks()
{
    for (const TypeCallbacks& entry : m_Impl->callbacks)
    {
        if (entry.initialize != nullptr)
            entry.initialize();
    }
}

void TypeRegistry::CallPostInitializeCallbacks()
{
    for (const TypeCallbacks& entry : m_Impl->callbacks)
    {
        if (entry.postInitialize != nullptr)
            entry.postInitialize();
    }
}

void TypeRegistry::CallCleanupCallbacks()
{
    for (size_t i = m_Impl->callbacks.size(); i-- > 0;)
    {
        if (m_Impl->callbacks[i].cleanup != nullptr)
            m_Impl->callbacks[i].cleanup();
    }
}

const TypeRecord* TypeRegistry::FindTypeByName(const char* name, int32_t mode) const
{
    if (name == nullptr)
        return nullptr;
    if (mode == 1)
    {
        const TypeRecord* found = nullptr;
        m_Impl->names.ForEach([&](const char* key, TypeRecord* record) {
            if (found == nullptr && CompareNoCase(key, name) == 0)
                found = record;
        });
        return found;
    }
    TypeRecord* const* record = m_Impl->names.Find(name);
    return record != nullptr ? *record : nullptr;
}

const TypeRecord* TypeRegistry::FindTypeByPersistentTypeID(int32_t classID) const
{
    TypeRecord* const* record = m_Impl->ids.Find(classID);
    return record != nullptr ? *record : nullptr;
}

const TypeRecord* TypeRegistry::GetOrCreateTypeForPersistentTypeID(int32_t classID)
{
    m_Impl->placeholderLock.ReadLock();
    TypeRecord** found = m_Impl->placeholders.Find(classID);
    TypeRecord* record = found != nullptr ? *found : nullptr;
    m_Impl->placeholderLock.ReadUnlock();
    if (record != nullptr)
        return record;

    m_Impl->placeholderLock.WriteLock();
    auto* created =
        static_cast<TypeRecord*>(AllocateLabelled(sizeof(TypeRecord), kMemBaseObject, 16, __FILE__, __LINE__));
    *created = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    created->module = "Core";
    created->persistentTypeID = classID;
    bool inserted = false;
    record = m_Impl->placeholders.Insert(classID, created, &inserted);
    if (!inserted)
        FreeMemory(created, kMemBaseObject);
    m_Impl->placeholderLock.WriteUnlock();
    return record;
}

EngineString TypeRecord::GetFullName(const TypeRecord& type)
{
    if (type.classNamespace == nullptr || type.classNamespace[0] == '\0')
        return EngineString(type.className);
    EngineString name(type.classNamespace);
    name.append("::");
    name.append(type.className);
    return name;
}

void RegisterTypeAttribute(TypeAttributeRegistration& registration, const void* identity)
{
    std::memset(registration.bits, 0, sizeof(registration.bits));
    registration.identity = identity;
    // Linked a second time it would point at itself and every walk of the
    // list would never end.
    for (const TypeAttributeRegistration* listed = g_AttributeRegistrations; listed != nullptr; listed = listed->next)
    {
        if (listed == &registration)
            return;
    }
    registration.next = g_AttributeRegistrations;
    g_AttributeRegistrations = &registration;
}

void RegisterType(const TypeRegistrationDescriptor& descriptor)
{
    if (TypeRegistry* registry = GetTypeRegistry())
        registry->Register(descriptor);
}

namespace
{
// A class of module "Core" without a factory: the abstract classes and the
// plain value types that messages carry.
TypeRegistrationDescriptor CoreClassWithoutFactory(TypeRecord& record, const char* name, int32_t classID,
                                                   const TypeRecord* base, int32_t size)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = size;
    descriptor.type = &record;
    return descriptor;
}
} // namespace

void RegisterAbstractCoreClass(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base,
                               int32_t size)
{
    TypeRegistrationDescriptor descriptor = CoreClassWithoutFactory(record, name, classID, base, size);
    descriptor.init.isAbstract = 1;
    RegisterType(descriptor);
}

void RegisterCoreClass(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base, int32_t size,
                       ObjectFactory factory, TypeCallback initializeCallback)
{
    TypeRegistrationDescriptor descriptor = CoreClassWithoutFactory(record, name, classID, base, size);
    descriptor.init.factory = factory;
    descriptor.initializeCallback = initializeCallback;
    RegisterType(descriptor);
}

void RegisterNonObjectType(int32_t classID, TypeRecord& record, const char* name, const char* classNamespace)
{
    TypeRegistrationDescriptor descriptor = CoreClassWithoutFactory(record, name, classID, nullptr, 0);
    descriptor.init.classNamespace = classNamespace;
    RegisterType(descriptor);
}

void RegisterNonObjectTypes()
{
    for (int i = 0; i < kNonObjectTypeCount; ++i)
        RegisterNonObjectType(100000 + i, g_NonObjectTypes[i], kNonObjectTypeNames[i], "");
}

TypeRecord& GetNonObjectTypeRecord(NonObjectType type)
{
    return g_NonObjectTypes[type];
}

const TypeRecord* FindTypeByName(const char* name, int32_t mode)
{
    const TypeRegistry* registry = GetTypeRegistry();
    return registry != nullptr ? registry->FindTypeByName(name, mode) : nullptr;
}

const TypeRecord* FindTypeByPersistentTypeID(int32_t classID)
{
    const TypeRegistry* registry = GetTypeRegistry();
    return registry != nullptr ? registry->FindTypeByPersistentTypeID(classID) : nullptr;
}

const TypeRecord* GetOrCreateTypeForPersistentTypeID(int32_t classID)
{
    TypeRegistry* registry = GetTypeRegistry();
    return registry != nullptr ? registry->GetOrCreateTypeForPersistentTypeID(classID) : nullptr;
}

void FindDerivedClasses(const TypeRecord* base, dynamic_array<const TypeRecord*>& out, int32_t mode)
{
    if (base == nullptr || base->typeIndex == kNoTypeIndex)
        return;
    for (uint32_t i = base->typeIndex; i < base->typeIndex + base->descendantCount && i < g_TypeTable.count; ++i)
    {
        const TypeRecord* record = g_TypeTable.records[i];
        if (record == nullptr || (mode == 1 && record->isAbstract))
            continue;
        out.push_back(record);
    }
}

const TypeRecord* GetTypeByRuntimeIndex(uint32_t typeIndex)
{
    return typeIndex < g_TypeTable.count ? g_TypeTable.records[typeIndex] : nullptr;
}
