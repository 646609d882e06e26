#include "Runtime/Mono/TextAsset/TextAsset.h"

#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_TextAssetType = ORVIX_UNREGISTERED_TYPE_RECORD;
} // namespace

TextAsset::TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_Script(kMemString) {}

TextAsset::~TextAsset() = default;

const TypeRecord* TextAsset::GetClassType()
{
    return &s_TextAssetType;
}

const TypeRecord* TextAsset::GetType() const
{
    return &s_TextAssetType;
}

void TextAsset::SetScript(const char* text, size_t length)
{
    m_Script = EngineString(text, length, kMemString);
}

void TextAsset::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
}

void TextAsset::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
}

void TextAsset::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    // The text holds no references.
    NamedObject::VirtualTransfer(transfer);
}

void TextAsset::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
}

void TextAsset::VirtualTransfer(SafeReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
}

void RegisterTextAssetClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = NamedObject::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<TextAsset>;
    descriptor.init.className = "TextAsset";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = kTextAssetClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(TextAsset));
    descriptor.type = &s_TextAssetType;
    RegisterType(descriptor);
}
