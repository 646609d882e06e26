#include "Runtime/Assets/PreloadData.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/UnusedAssets/NotScannedForUnloadAttribute.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_PreloadDataType = ORVIX_UNREGISTERED_TYPE_RECORD;

// One stored element of the asset list: a file index and a path identifier
// from a serialized file, otherwise the instance ID itself in the first 4
// bytes and 8 bytes that carry nothing.
struct StoredPreloadAsset
{
    InstanceID id = 0;

    void Transfer(BinaryWriteTransfer& transfer)
    {
        int32_t fileID = id;
        int64_t pathID = 0;
        if (transfer.HasFlag(kReadWriteFromSerializedFile))
            InstanceIDToStoredPPtr(id, transfer, fileID, pathID);
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
    void Transfer(BinaryReadTransfer& transfer)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
        id = transfer.HasFlag(kReadWriteFromSerializedFile) ? StoredPPtrToInstanceID(fileID, pathID, transfer) : fileID;
    }
};
} // namespace

// A stored element takes 12 bytes: a count that the data cannot hold is
// refused before anything is sized.
template<> constexpr uint64_t MinimumStreamSize<StoredPreloadAsset>()
{
    return 12;
}

namespace
{
void CopyToStored(const dynamic_array<PPtr<Object>>& assets, dynamic_array<StoredPreloadAsset>& stored)
{
    if (!stored.reserve(assets.size()))
        return;
    for (const PPtr<Object>& asset : assets)
        stored.push_back(StoredPreloadAsset{asset.GetInstanceID()});
}

void StoreAssets(dynamic_array<PPtr<Object>>& assets, const dynamic_array<StoredPreloadAsset>& stored)
{
    assets.clear();
    if (!assets.reserve(stored.size()))
        return;
    for (const StoredPreloadAsset& element : stored)
        assets.push_back(PPtr<Object>(element.id));
}

void CopyNames(const dynamic_array<SharedConstString>& names, dynamic_array<EngineString>& out)
{
    if (!out.reserve(names.size()))
        return;
    for (const SharedConstString& name : names)
        out.push_back(EngineString::Reference(name.c_str()));
}
} // namespace

PreloadData::PreloadData(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Assets(kMemDynamicArray), m_Dependencies(kMemDynamicArray)
{
}

PreloadData::~PreloadData()
{
    ReleaseDependencies();
    m_Dependencies.FreeStorage();
    m_Assets.FreeStorage();
}

const TypeRecord* PreloadData::GetType() const
{
    return &s_PreloadDataType;
}

const TypeRecord* PreloadData::GetClassType()
{
    return &s_PreloadDataType;
}

void PreloadData::ReleaseDependencies()
{
    for (SharedConstString& name : m_Dependencies)
        name.Release();
    m_Dependencies.clear();
}

void PreloadData::AddDependency(const char* name)
{
    SharedConstString shared;
    shared.SetTextWithLabel(name, kMemString);
    m_Dependencies.push_back(shared);
}

void PreloadData::GetAssets(dynamic_array<InstanceID>& out) const
{
    if (!out.resize_uninitialized(m_Assets.size()))
        return;
    for (size_t i = 0; i < m_Assets.size(); ++i)
        out[i] = m_Assets[i].GetInstanceID();
}

void PreloadData::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    dynamic_array<StoredPreloadAsset> stored(kMemTempAlloc);
    CopyToStored(m_Assets, stored);
    transfer.Transfer(stored, "m_Assets");
    dynamic_array<EngineString> names(kMemTempAlloc);
    CopyNames(m_Dependencies, names);
    transfer.Transfer(names, "m_Dependencies");
}

void PreloadData::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    {
        dynamic_array<StoredPreloadAsset> stored(kMemTempAlloc);
        transfer.Transfer(stored, "m_Assets");
        StoreAssets(m_Assets, stored);
    }
    dynamic_array<EngineString> names(kMemTempAlloc);
    transfer.Transfer(names, "m_Dependencies");
    ReleaseDependencies();
    if (!m_Dependencies.reserve(names.size()))
        return;
    for (const EngineString& name : names)
        AddDependency(name.c_str());
}

void PreloadData::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    for (PPtr<Object>& asset : m_Assets)
        transfer.Transfer(asset, "data");
}

void PreloadData::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    dynamic_array<EngineString> names(kMemTempAlloc);
    transfer.Transfer(names, "m_Dependencies");
}

void PreloadData::VirtualTransfer(SafeReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    // A field the stored layout lacks keeps its value.
    transfer.Transfer(m_Assets, "m_Assets");
    dynamic_array<EngineString> names(kMemTempAlloc);
    transfer.Transfer(names, "m_Dependencies");
    if (!transfer.DidReadLastProperty())
        return;
    ReleaseDependencies();
    if (!m_Dependencies.reserve(names.size()))
        return;
    for (const EngineString& name : names)
        AddDependency(name.c_str());
}

void RegisterPreloadDataClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = NamedObject::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<PreloadData>;
    descriptor.init.className = "PreloadData";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = PreloadData::kPersistentTypeID;
    descriptor.init.size = sizeof(PreloadData);
    descriptor.init.attributes = &NotScannedForUnloadAttribute::kEntry;
    descriptor.init.attributeCount = 1;
    descriptor.type = &s_PreloadDataType;
    RegisterType(descriptor);
}

void FinishSceneIntegration()
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(kRunAfterSceneLoad);
}
