#include "Runtime/Objects/NamedObject.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_EditorExtensionType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_NamedObjectType = ORVIX_UNREGISTERED_TYPE_RECORD;

void StoreReadName(SharedConstString& name, const EngineString& text)
{
    name.SetTextWithLabel(text.c_str(), kMemString);
}
} // namespace

const TypeRecord* EditorExtension::GetClassType()
{
    return &s_EditorExtensionType;
}

const TypeRecord* EditorExtension::GetType() const
{
    return &s_EditorExtensionType;
}

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject()
{
    m_Name.Release();
}

const TypeRecord* NamedObject::GetClassType()
{
    return &s_NamedObjectType;
}

const TypeRecord* NamedObject::GetType() const
{
    return &s_NamedObjectType;
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.SetTextWithLabel(name, GetMemoryLabel());
}

void NamedObject::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
    EngineString text = EngineString::Reference(m_Name.c_str());
    transfer.Transfer(text, "m_Name", kHideInEditorMask);
}

void NamedObject::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
    EngineString text(kMemString);
    transfer.Transfer(text, "m_Name", kHideInEditorMask);
    StoreReadName(m_Name, text);
}

void NamedObject::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    // A name holds no references.
    Transfer(transfer);
}

void NamedObject::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Transfer(transfer);
    transfer.TransferString(&m_Name, "m_Name", kHideInEditorMask);
}

void NamedObject::VirtualTransfer(SafeReadTransfer& transfer)
{
    Transfer(transfer);
    EngineString text(m_Name.c_str(), std::strlen(m_Name.c_str()), kMemString);
    transfer.Transfer(text, "m_Name", kHideInEditorMask);
    if (std::strcmp(text.c_str(), m_Name.c_str()) != 0)
        StoreReadName(m_Name, text);
}

void RegisterEditorExtensionClass()
{
    RegisterAbstractCoreClass(s_EditorExtensionType, "EditorExtension", 18, Object::GetClassType(), 48);
}

void RegisterNamedObjectClass()
{
    RegisterAbstractCoreClass(s_NamedObjectType, "NamedObject", 130, &s_EditorExtensionType,
                              static_cast<int32_t>(sizeof(NamedObject)));
}
