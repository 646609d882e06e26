#include "Tests/Runtime/Serialization/SerializedData/SerializedDataTestWorld.h"

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace orvix::test
{
namespace
{
TypeRecord s_DataThing = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_OtherThing = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_ScriptedThing = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_AbstractShape = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Circle = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Square = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Script = ORVIX_UNREGISTERED_TYPE_RECORD;

void Register(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base, ObjectFactory factory,
              int32_t size)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = size;
    descriptor.init.isAbstract = factory == nullptr ? 1 : 0;
    descriptor.type = &record;
    RegisterType(descriptor);
}

class Circle : public AbstractShape
{
public:
    using AbstractShape::AbstractShape;
    const TypeRecord* GetType() const override { return &s_Circle; }
};
class Square : public AbstractShape
{
public:
    using AbstractShape::AbstractShape;
    const TypeRecord* GetType() const override { return &s_Square; }
};
} // namespace

const TypeRecord* DataThing::GetType() const
{
    return &s_DataThing;
}
const TypeRecord* DataThing::GetClassType()
{
    return &s_DataThing;
}
const TypeRecord* OtherThing::GetType() const
{
    return &s_OtherThing;
}
const TypeRecord* OtherThing::GetClassType()
{
    return &s_OtherThing;
}
const TypeRecord* ScriptedThing::GetType() const
{
    return &s_ScriptedThing;
}
const TypeRecord* ScriptedThing::GetClassType()
{
    return &s_ScriptedThing;
}
const TypeRecord* AbstractShape::GetType() const
{
    return &s_AbstractShape;
}
const TypeRecord* AbstractShape::GetClassType()
{
    return &s_AbstractShape;
}
const TypeRecord* GetScriptTypeRecord()
{
    return &s_Script;
}

template<class T> void DataThing::TransferFields(T& transfer)
{
    transfer.Transfer(value, "m_Value");
    transfer.Transfer(ratio, "m_Ratio");
    transfer.Transfer(strong, "m_Strong", kStrongPPtrMask);
    transfer.Transfer(weak, "m_Weak");
}

void DataThing::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void DataThing::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void DataThing::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void DataThing::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}
void DataThing::VirtualTransfer(SafeReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    TransferFields(transfer);
}

template<class T> void ScriptedThing::TransferScriptFields(T& transfer)
{
    if (hasExtraField)
        transfer.Transfer(extra, "m_Extra");
}
void ScriptedThing::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    DataThing::VirtualTransfer(transfer);
    TransferScriptFields(transfer);
}
void ScriptedThing::VirtualTransfer(BinaryReadTransfer& transfer)
{
    DataThing::VirtualTransfer(transfer);
    TransferScriptFields(transfer);
}
void ScriptedThing::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    DataThing::VirtualTransfer(transfer);
    TransferScriptFields(transfer);
}

void SerializedDataTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterNonObjectTypes();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    Register(s_DataThing, "DataThing", 9101, NamedObject::GetClassType(), &ProduceObjectOfClass<DataThing>,
             static_cast<int32_t>(sizeof(DataThing)));
    Register(s_OtherThing, "OtherThing", 9102, &s_DataThing, &ProduceObjectOfClass<OtherThing>,
             static_cast<int32_t>(sizeof(OtherThing)));
    Register(s_ScriptedThing, "ScriptedThing", 9103, &s_DataThing, &ProduceObjectOfClass<ScriptedThing>,
             static_cast<int32_t>(sizeof(ScriptedThing)));
    Register(s_AbstractShape, "AbstractShape", 9104, NamedObject::GetClassType(), nullptr, 64);
    Register(s_Circle, "Circle", 9105, &s_AbstractShape, &ProduceObjectOfClass<Circle>, 64);
    Register(s_Square, "Square", 9106, &s_AbstractShape, &ProduceObjectOfClass<Square>, 64);
    Register(s_Script, "MonoBehaviour", 114, NamedObject::GetClassType(), nullptr, 64);
    GetTypeRegistry()->InitializeAllTypes();
}

void SerializedDataTest::TearDown()
{
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObject(object);
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
}
} // namespace orvix::test
