#include "Runtime/Mono/Serialization/ManagedReferenceTransfers.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/Serialization/ManagedCollectionTransfers.h"
#include "Runtime/Mono/Serialization/ManagedValueTransfers.h"
#include "Runtime/Mono/Wrappers/ManagedWrappers.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"

namespace
{
struct StoredReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

ManagedObjectRef LoadWrapperInSlot(const uint8_t* slot)
{
    ManagedObjectRef object;
    std::memcpy(&object, slot, sizeof object);
    return object;
}

bool ReadsOrWritesStoredFile(const TransferVisitor& visitor)
{
    return visitor.HasFlag(kReadWriteFromSerializedFile);
}

int32_t ToInstanceID(const TransferVisitor& visitor, const StoredReference& stored)
{
    if (!ReadsOrWritesStoredFile(visitor))
        return stored.fileID;
    FileIDAndPathID pair;
    pair.fileID = stored.fileID;
    pair.pathID = stored.pathID;
    InstanceID id = 0;
    FileIDAndPathIDToInstanceID(pair, id);
    return id;
}

StoredReference ToStoredReference(const TransferVisitor& visitor, int32_t instanceID)
{
    StoredReference stored;
    if (!ReadsOrWritesStoredFile(visitor))
    {
        stored.fileID = instanceID;
        return stored;
    }
    FileIDAndPathID pair;
    InstanceIDToFileIDAndPathID(instanceID, pair);
    stored.fileID = pair.fileID;
    stored.pathID = pair.pathID;
    return stored;
}

template<class V> StoredReference ReadStoredReference(V& visitor)
{
    StoredReference stored;
    ReadPrimitiveValue(visitor, reinterpret_cast<uint8_t*>(&stored.fileID), 4);
    ReadPrimitiveValue(visitor, reinterpret_cast<uint8_t*>(&stored.pathID), 8);
    return stored;
}

void WriteStoredReference(BinaryWriteTransfer& visitor, const StoredReference& stored)
{
    WritePrimitiveValue(visitor, reinterpret_cast<const uint8_t*>(&stored.fileID), 4);
    WritePrimitiveValue(visitor, reinterpret_cast<const uint8_t*>(&stored.pathID), 8);
}

// "m_FileID" and "m_PathID" of the open reference node, each kept when absent.
StoredReference SafeReadStoredReference(SafeReadTransfer& transfer)
{
    StoredReference stored;
    transfer.Transfer(stored.fileID, "m_FileID");
    transfer.Transfer(stored.pathID, "m_PathID");
    return stored;
}

void BuildReferenceChildren(TypeTreeBuildTransfer& transfer)
{
    constexpr uint32_t kReferenceMemberFlags = 0x800001;
    transfer.BeginField("m_FileID", "int", nullptr, kReferenceMemberFlags);
    transfer.SetByteSize(4);
    transfer.EndField();
    transfer.BeginField("m_PathID", "SInt64", nullptr, kReferenceMemberFlags);
    transfer.SetByteSize(8);
    transfer.EndField();
}

EngineString ReferenceTypeName(MonoClass* klass)
{
    EngineString name("PPtr<$", 6, kMemTempAlloc);
    if (klass != nullptr)
        name += GetManagedClassName(klass);
    name += ">";
    return name;
}

int32_t InstanceIDInSlot(const uint8_t* slot)
{
    return GetInstanceIDFromManagedWrapper(LoadWrapperInSlot(slot));
}

// Whether a resolved object may go into a field of the declared class. The
// answer depends only on the object's class, so it is kept per vtable word
// of the object's header for the length of one field or array: repeated
// classes skip the runtime's class queries.
class DeclaredClassFilter
{
public:
    explicit DeclaredClassFilter(MonoClass* declared) : m_Declared(declared) {}
    DeclaredClassFilter(const DeclaredClassFilter&) = delete;
    DeclaredClassFilter& operator=(const DeclaredClassFilter&) = delete;

    ManagedObjectRef Filter(ManagedObjectRef object)
    {
        if (object == nullptr || m_Declared == nullptr)
            return object;
        const void* vtable = object->header.vtable;
        for (int32_t i = 0; i < m_Count; ++i)
        {
            if (m_Vtables[i] == vtable)
                return m_Derives[i] ? object : nullptr;
        }
        const bool derives = IsManagedSubclassOf(GetManagedObjectMonoClass(object), m_Declared);
        const int32_t at = m_Count < kEntries ? m_Count++ : m_Next++ % kEntries;
        m_Vtables[at] = vtable;
        m_Derives[at] = derives;
        return derives ? object : nullptr;
    }

private:
    static constexpr int32_t kEntries = 8;
    MonoClass* m_Declared;
    const void* m_Vtables[kEntries] = {};
    bool m_Derives[kEntries] = {};
    int32_t m_Count = 0;
    uint32_t m_Next = 0;
};

ManagedObjectRef ResolveFiltered(int32_t instanceID, DeclaredClassFilter& filter, uint32_t transferFlags)
{
    return filter.Filter(InstanceIDToManagedWrapperThreaded(instanceID, transferFlags));
}

// A slot that holds the reference already is left alone: an unchanged slot
// needs no barrier, and reads that find what is there are the common case.
void ReplaceManagedReference(uint8_t* slot, ManagedObjectRef value)
{
    if (LoadWrapperInSlot(slot) != value)
        StoreManagedReference(slot, value);
}

void ResolveIntoSlot(uint8_t* slot, int32_t instanceID, MonoClass* declaredClass, uint32_t transferFlags)
{
    DeclaredClassFilter filter(declaredClass);
    ReplaceManagedReference(slot, ResolveFiltered(instanceID, filter, transferFlags));
}

template<class V>
void TransferObjectReference(const void*, ManagedTransferContext& context, const SerializationCommand& command,
                             const SerializationCommand*)
{
    V& visitor = context.Visitor<V>();
    uint8_t* slot = context.base != nullptr ? context.FieldAddress(command.offset) : nullptr;
    if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
    {
        const EngineString typeName = ReferenceTypeName(command.valueClass);
        visitor.BeginField(command.name, typeName.c_str(), slot, command.metaFlags);
        BuildReferenceChildren(visitor);
        visitor.EndField();
    }
    else if constexpr (std::is_same_v<V, BinaryWriteTransfer>)
    {
        WriteStoredReference(visitor, ToStoredReference(visitor, slot != nullptr ? InstanceIDInSlot(slot) : 0));
    }
    else if constexpr (std::is_same_v<V, SafeReadTransfer>)
    {
        ConversionFunction converter = nullptr;
        // Any stored reference type is taken: the stored one names its own
        // class, which the declared field's need not match.
        if (visitor.BeginField(command.name, "PPtr<$>", &converter, true) == kSafeReadFieldAbsent)
            return;
        const int32_t id = ToInstanceID(visitor, SafeReadStoredReference(visitor));
        visitor.EndField();
        if (slot != nullptr)
            ResolveIntoSlot(slot, id, command.valueClass, visitor.GetFlags());
    }
    else if constexpr (std::is_same_v<V, PPtrRemapTransfer>)
    {
        if (slot == nullptr)
            return;
        int32_t id = InstanceIDInSlot(slot);
        if (command.metaFlags != 0)
            visitor.PushMetaFlags(command.metaFlags);
        // Changes the ID only when the remapped references are written back.
        visitor.TransferInstanceID(id);
        if (command.metaFlags != 0)
            visitor.PopMetaFlags();
        ResolveIntoSlot(slot, id, command.valueClass, visitor.GetFlags());
    }
    else
    {
        const int32_t id = ToInstanceID(visitor, ReadStoredReference(visitor));
        if (slot != nullptr)
            ResolveIntoSlot(slot, id, command.valueClass, visitor.GetFlags());
    }
}

// Every slot is assigned, also when the array is kept.
void FillManagedArrayFromInstanceIDs(const dynamic_array<int32_t>& ids, const SerializationCommand& command,
                                     ManagedArrayHolder& holder, uint32_t transferFlags)
{
    const int32_t count = static_cast<int32_t>(ids.size());
    if (!MakeRoomForElements(command, holder, count, sizeof(void*)) || count == 0)
        return;
    DeclaredClassFilter filter(command.valueClass);
    uint8_t* slots = static_cast<uint8_t*>(ManagedArrayElementAddress(holder.array, 0, sizeof(void*)));
    for (int32_t i = 0; i < count; ++i)
        ReplaceManagedReference(slots + static_cast<size_t>(i) * sizeof(void*),
                                ResolveFiltered(ids[i], filter, transferFlags));
}

void CollectInstanceIDs(const ManagedArrayHolder& holder, dynamic_array<int32_t>& ids)
{
    const int32_t count = ParticipatingElementCount(holder);
    if (!ids.ResizeInitialized(static_cast<size_t>(count), true))
        return;
    for (int32_t i = 0; i < count; ++i)
        ids[i] = InstanceIDInSlot(static_cast<const uint8_t*>(ManagedArrayElementAddress(holder.array, i, sizeof(void*))));
}

constexpr int32_t kStoredReferenceSize = 12;

template<class V> void ReadReferenceElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    V& visitor = context.Visitor<V>();
    const int32_t count = visitor.ReadCount(kStoredReferenceSize);
    if (visitor.GetCachedReader().IsOutOfBounds())
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    if (!ids.ResizeInitialized(static_cast<size_t>(count), true))
        return;
    for (int32_t i = 0; i < count; ++i)
        ids[i] = ToInstanceID(visitor, ReadStoredReference(visitor));
    visitor.Align();
    FillManagedArrayFromInstanceIDs(ids, command, *context.holder, visitor.GetFlags());
}

void WriteReferenceElements(const SerializationCommand&, ManagedCollectionContext& context)
{
    BinaryWriteTransfer& visitor = context.Visitor<BinaryWriteTransfer>();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectInstanceIDs(*context.holder, ids);
    const int32_t count = static_cast<int32_t>(ids.size());
    visitor.GetCachedWriter().Write4Bytes(&count);
    for (int32_t id : ids)
        WriteStoredReference(visitor, ToStoredReference(visitor, id));
    visitor.Align();
}

void BuildReferenceElementsTree(const SerializationCommand& command, ManagedCollectionContext& context)
{
    TypeTreeBuildTransfer& transfer = context.Visitor<TypeTreeBuildTransfer>();
    transfer.BeginField(command.name, "vector", nullptr, command.metaFlags);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    const EngineString typeName = ReferenceTypeName(command.valueClass);
    transfer.BeginField("data", typeName.c_str(), nullptr, 0);
    BuildReferenceChildren(transfer);
    transfer.EndField();
    transfer.EndArray();
    transfer.EndField();
}

void SafeReadReferenceElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    SafeReadTransfer& transfer = context.Visitor<SafeReadTransfer>();
    ConversionFunction converter = nullptr;
    if (transfer.BeginField(command.name, "vector", &converter, true) == kSafeReadFieldAbsent)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    int32_t count = 0;
    if (transfer.BeginArray("Array", "Array", &count))
    {
        CachedStreamReader& reader = transfer.GetCachedReader();
        const uint64_t range = reader.GetRangeEnd() - reader.GetRangeStart();
        if (count < 0 || static_cast<uint64_t>(count) * kStoredReferenceSize > range)
        {
            if (count != 0)
                reader.RefuseStoredCount();
            count = 0;
        }
        if (ids.ResizeInitialized(static_cast<size_t>(count), true) && count > 0)
        {
            const int32_t probe = transfer.BeginField("data", "PPtr<$>", &converter, true);
            transfer.SetArrayElementIndex(0);
            if (probe == kSafeReadFieldFixedSize)
            {
                const uint64_t first = transfer.GetCurrentBytePosition();
                const int32_t storedSize = transfer.GetCurrentNode().GetNode().m_ByteSize;
                for (int32_t i = 0; i < count; ++i)
                {
                    transfer.SetCurrentBytePosition(first + static_cast<uint64_t>(i) * static_cast<uint64_t>(storedSize));
                    ids[i] = ToInstanceID(transfer, SafeReadStoredReference(transfer));
                }
                transfer.EndField();
            }
            else if (probe != kSafeReadFieldAbsent)
            {
                transfer.EndField();
                for (int32_t i = 0; i < count; ++i)
                {
                    // A missing element becomes null.
                    if (transfer.BeginField("data", "PPtr<$>", &converter, true) == kSafeReadFieldAbsent)
                        continue;
                    ids[i] = ToInstanceID(transfer, SafeReadStoredReference(transfer));
                    transfer.EndField();
                }
            }
        }
        transfer.EndArray();
    }
    transfer.EndField();
    FillManagedArrayFromInstanceIDs(ids, command, *context.holder, transfer.GetFlags());
}

void RemapReferenceElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    PPtrRemapTransfer& visitor = context.Visitor<PPtrRemapTransfer>();
    ManagedArrayHolder& holder = *context.holder;
    // No collection and nothing written back: nothing to resolve.
    if (holder.count == -1)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectInstanceIDs(holder, ids);
    if (command.metaFlags != 0)
        visitor.PushMetaFlags(command.metaFlags);
    for (int32_t& id : ids)
        visitor.TransferInstanceID(id);
    if (command.metaFlags != 0)
        visitor.PopMetaFlags();
    FillManagedArrayFromInstanceIDs(ids, command, holder, visitor.GetFlags());
}
} // namespace

ManagedObjectRef GetManagedObjectForInstanceID(int32_t instanceID, MonoClass* declaredClass, uint32_t transferFlags)
{
    DeclaredClassFilter filter(declaredClass);
    return ResolveFiltered(instanceID, filter, transferFlags);
}

CommandTransferFunction GetObjectReferenceTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &TransferObjectReference<BinaryReadTransfer>;
    case kManagedBinaryReadSwapped: return &TransferObjectReference<SwappedBinaryReadTransfer>;
    case kManagedBinaryWrite: return &TransferObjectReference<BinaryWriteTransfer>;
    case kManagedSafeRead: return &TransferObjectReference<SafeReadTransfer>;
    case kManagedTypeTreeBuild: return &TransferObjectReference<TypeTreeBuildTransfer>;
    case kManagedPPtrRemap: return &TransferObjectReference<PPtrRemapTransfer>;
    default: return nullptr;
    }
}

ElementArrayTransferFunction GetObjectReferenceArrayTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &ReadReferenceElements<BinaryReadTransfer>;
    case kManagedBinaryReadSwapped: return &ReadReferenceElements<SwappedBinaryReadTransfer>;
    case kManagedBinaryWrite: return &WriteReferenceElements;
    case kManagedSafeRead: return &SafeReadReferenceElements;
    case kManagedTypeTreeBuild: return &BuildReferenceElementsTree;
    case kManagedPPtrRemap: return &RemapReferenceElements;
    default: return nullptr;
    }
}
