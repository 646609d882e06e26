#include "Runtime/Mono/Scripts/TextAsset.h"

#include <cstring>

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_TextAssetType = ORVIX_UNREGISTERED_TYPE_RECORD;
// What the type tree records for a byte content beside the hidden bit.
constexpr TransferMetaFlags kScriptTextMetaFlags = 0x4000001;

} // namespace

TextAsset::TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() = default;

const TypeRecord* TextAsset::GetClassType()
{
    return &s_TextAssetType;
}

const TypeRecord* TextAsset::GetType() const
{
    return &s_TextAssetType;
}

void TextAsset::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptTextMetaFlags);
}

void TextAsset::VirtualTransfer(BinaryReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    // The stored length is checked against the bytes left before the string
    // is sized: a corrupted length leaves the content empty.
    transfer.Transfer(m_Script, "m_Script", kScriptTextMetaFlags);
}

void TextAsset::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
}

void TextAsset::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptTextMetaFlags);
}

void TextAsset::VirtualTransfer(SafeReadTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptTextMetaFlags);
}

ManagedStringRef TextAssetGetText(const TextAsset& asset)
{
    // The managed text ends at the first NUL of the content.
    return NewManagedString(asset.GetScript().c_str());
}

ManagedObjectRef TextAssetGetBytes(const TextAsset& asset)
{
    const EngineString& content = asset.GetScript();
    const int length = static_cast<int>(content.size());
    ManagedArrayRef array = NewManagedArray(GetStandardManagedClasses().byteClass, 1, length);
    if (array == nullptr)
        return nullptr;
    if (length > 0)
        std::memcpy(ManagedArrayElementAddress(array, 0, 1), content.c_str(), static_cast<size_t>(length));
    return reinterpret_cast<ManagedObjectRef>(array);
}

void RegisterTextAssetClass()
{
    RegisterConcreteClass(s_TextAssetType, "TextAsset", "Core", 49, NamedObject::GetClassType(),
                          static_cast<int32_t>(sizeof(TextAsset)), &ProduceObjectOfClass<TextAsset>);
}
