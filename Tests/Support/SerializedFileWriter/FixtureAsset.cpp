#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_FixtureAsset = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_FixtureWideAsset = ORVIX_UNREGISTERED_TYPE_RECORD;
std::vector<FixtureAwake> g_AwakeLog;
InstanceID g_DereferenceOnRead = 0;
bool g_PullOnPrepare = false;
} // namespace

void RegisterFixtureClass(TypeRecord& record, const TypeRecord* base, ObjectFactory factory, const char* name,
                          int32_t classID, int32_t size)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = size;
    descriptor.type = &record;
    RegisterType(descriptor);
}

const TypeRecord* FixtureAsset::GetType() const
{
    return &s_FixtureAsset;
}
const TypeRecord* FixtureAsset::GetClassType()
{
    return &s_FixtureAsset;
}
const TypeRecord* FixtureWideAsset::GetType() const
{
    return &s_FixtureWideAsset;
}
const TypeRecord* FixtureWideAsset::GetClassType()
{
    return &s_FixtureWideAsset;
}

void FixtureAsset::AwakeAfterLoad(int32_t mode)
{
    ++awakeCount;
    g_AwakeLog.push_back(FixtureAwake{GetInstanceID(), mode});
}

void FixtureAsset::PrepareAfterLoadThreaded()
{
    ++prepareCount;
    if (g_PullOnPrepare && m_Ref.GetInstanceID() != 0)
        dereferenced = InstanceIDToObject(m_Ref.GetInstanceID(), true);
}

template<class Visitor> void FixtureAsset::TransferFields(Visitor& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Ref, "m_Ref");
}

void FixtureAsset::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void FixtureAsset::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
    if (g_DereferenceOnRead != 0)
        dereferenced = InstanceIDToObject(g_DereferenceOnRead, false);
}
void FixtureAsset::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Ref, "m_Ref");
}
void FixtureAsset::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void FixtureAsset::VirtualTransfer(SafeReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}

void FixtureWideAsset::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    FixtureAsset::VirtualTransfer(transfer);
    transfer.Transfer(m_Extra, "m_Extra");
}
void FixtureWideAsset::VirtualTransfer(BinaryReadTransfer& transfer)
{
    FixtureAsset::VirtualTransfer(transfer);
    transfer.Transfer(m_Extra, "m_Extra");
}
void FixtureWideAsset::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    FixtureAsset::VirtualTransfer(transfer);
    transfer.Transfer(m_Extra, "m_Extra");
}
void FixtureWideAsset::VirtualTransfer(SafeReadTransfer& transfer)
{
    FixtureAsset::VirtualTransfer(transfer);
    transfer.Transfer(m_Extra, "m_Extra");
}

void SetUpFixtureWorld(void (*registerMore)())
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
    if (!FileSystemExists())
        CreateFileSystem();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    RegisterFixtureClass(s_FixtureAsset, NamedObject::GetClassType(), &ProduceObjectOfClass<FixtureAsset>,
                         "FixtureAsset", kFixtureAssetClassID, static_cast<int32_t>(sizeof(FixtureAsset)));
    RegisterFixtureClass(s_FixtureWideAsset, &s_FixtureAsset, &ProduceObjectOfClass<FixtureWideAsset>,
                         "FixtureWideAsset", kFixtureWideAssetClassID, static_cast<int32_t>(sizeof(FixtureWideAsset)));
    if (registerMore != nullptr)
        registerMore();
    GetTypeRegistry()->InitializeAllTypes();
    g_AwakeLog.clear();
    g_DereferenceOnRead = 0;
    g_PullOnPrepare = false;
}

void TearDownFixtureWorld()
{
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObjectWithoutStore(object);
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    g_DereferenceOnRead = 0;
}

std::vector<FixtureAwake>& FixtureAwakeLog()
{
    return g_AwakeLog;
}

void SetFixtureDereferenceOnRead(InstanceID id)
{
    g_DereferenceOnRead = id;
}

void SetFixturePullReferencesOnPrepare(bool pull)
{
    g_PullOnPrepare = pull;
}
