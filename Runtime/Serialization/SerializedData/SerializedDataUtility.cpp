#include "Runtime/Serialization/SerializedData/SerializedDataUtility.h"

#include <cstring>
#include <new>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
void LogError(const char* message)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

void EmptyArray(dynamic_array<uint8_t>& bytes)
{
    // The array keeps its label; its storage is freed.
    const MemoryLabel label = bytes.GetMemoryLabel();
    bytes.~dynamic_array();
    ::new (static_cast<void*>(&bytes)) dynamic_array<uint8_t>(label);
}

Object* ResolveObject(InstanceID id)
{
    if (id == 0)
        return nullptr;
    if (Object* object = FindInObjectRegistry(id))
        return object;
    return LoadObjectByInstanceID(id);
}

// Follows strong references depth first; each object is walked once. The
// objects still to walk wait on a stack of their own, so a long chain of
// references costs heap, not call depth.
class ReferenceCollector : public ReferenceRemapper
{
public:
    explicit ReferenceCollector(InstanceIDSet& collected) : m_Collected(collected), m_ToWalk(kMemTempAlloc) {}

    int32_t Remap(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        if ((metaFlags & kStrongPPtrMask) == 0 || instanceID == 0)
            return instanceID;
        Object* object = ResolveObject(instanceID);
        if (object == nullptr || !m_Collected.insert(instanceID).second)
            return instanceID;
        m_ToWalk.push_back(instanceID);
        return instanceID;
    }

    void WalkFrom(Object& root)
    {
        Walk(root);
        while (!m_ToWalk.empty())
        {
            const InstanceID id = m_ToWalk.back();
            m_ToWalk.pop_back();
            if (Object* object = ResolveObject(id))
                Walk(*object);
        }
    }

private:
    void Walk(Object& object)
    {
        PPtrRemapTransfer transfer(0, false);
        transfer.SetRemapper(this);
        object.VirtualTransfer(transfer);
    }

    InstanceIDSet& m_Collected;
    dynamic_array<InstanceID> m_ToWalk;
};

bool IsScriptBehaviour(const Object& object)
{
    const TypeRecord* type = object.GetType();
    return type != nullptr && type->className != nullptr && std::strcmp(type->className, "MonoBehaviour") == 0;
}
} // namespace

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options)
{
    tree.Reset();
    const TypeRecord* type = object.GetType();
    TypeTreeBuildTransfer transfer(tree, options, &object, type != nullptr ? type->size : 0);
    if (IsScriptBehaviour(object))
    {
        ScriptingWrapper* instance = GetManagedInstance(object.GetManagedHandle());
        transfer.SetSecondRange(instance, instance != nullptr ? GetManagedInstanceSize(instance) : 0);
    }
    transfer.BeginField("Base", type != nullptr ? type->className : "Object", &object, 0);
    object.VirtualTransfer(transfer);
    transfer.EndField();
}

void WriteObjectToByteArray(Object& object, dynamic_array<uint8_t>& bytes, uint32_t options)
{
    EmptyArray(bytes);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().InitWrite(cache);
    object.VirtualTransfer(transfer);
    const uint64_t written = transfer.GetCachedWriter().GetPosition();
    if (!transfer.GetCachedWriter().CompleteWriting() || written != bytes.size())
        LogError("Error while writing serialized data.");
}

void ReadObjectFromByteArray(Object& object, dynamic_array<uint8_t>& bytes, uint32_t options)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer(options, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
    object.VirtualTransfer(transfer);
    const uint64_t reached = transfer.GetCachedReader().End();
    if (reached > bytes.size())
        LogError("Error while reading serialized data.");
}

bool IsSerializedDataEqual(Object& first, Object& second)
{
    dynamic_array<uint8_t> a(kMemTempAlloc);
    dynamic_array<uint8_t> b(kMemTempAlloc);
    WriteObjectToByteArray(first, a, kTransferInMemory);
    WriteObjectToByteArray(second, b, kTransferInMemory);
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

void CopySerializedData(Object& source, Object& destination)
{
    if (source.GetType() != destination.GetType())
    {
        LogError("Source and Destination Types do not match");
        return;
    }
    if (source.UsesManagedSerialization())
    {
        TypeTree sourceTree(kMemTypeTree);
        TypeTree destinationTree(kMemTypeTree);
        GenerateTypeTree(source, sourceTree, kTransferInMemory);
        GenerateTypeTree(destination, destinationTree, kTransferInMemory);
        if (!sourceTree.Root().IsEqual(destinationTree.Root()))
        {
            LogError("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToByteArray(source, bytes, kTransferInMemory);
    ReadObjectFromByteArray(destination, bytes, kTransferInMemory);
    destination.CheckConsistency();
    destination.AwakeAfterLoad(0);
}

void CopySerializedDataIfDifferent(Object& source, Object& destination)
{
    if (!IsSerializedDataEqual(source, destination))
        CopySerializedData(source, destination);
}

void CollectReferencedObjectIDs(InstanceID root, InstanceIDSet& collected)
{
    Object* object = ResolveObject(root);
    if (object == nullptr || !collected.insert(root).second)
        return;
    ReferenceCollector collector(collected);
    collector.WalkFrom(*object);
}

void CollectReferencedObjects(InstanceID root, dynamic_array<Object*>& objects)
{
    InstanceIDSet collected;
    CollectReferencedObjectIDs(root, collected);
    for (InstanceID id : collected)
    {
        if (id == 0)
            continue;
        if (Object* object = ResolveObject(id))
            objects.push_back(object);
    }
}
