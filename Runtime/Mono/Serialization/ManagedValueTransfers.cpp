#include "Runtime/Mono/Serialization/ManagedValueTransfers.h"

#include "Runtime/Mono/ManagedStrings.h"

void BuildPrimitiveTree(TypeTreeBuildTransfer& transfer, const char* name, const ManagedPrimitiveInfo& info,
                        const void* storage, uint32_t metaFlags)
{
    transfer.BeginField(name, info.typeName, storage, metaFlags);
    transfer.SetByteSize(info.size);
    transfer.EndField();
    if (info.size < 4)
        transfer.Align();
}

void BuildShapeTree(TypeTreeBuildTransfer& transfer, const char* name, const ManagedValueShape& shape,
                    const void* storage, uint32_t metaFlags)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(storage);
    transfer.BeginField(name, shape.typeName, storage, metaFlags);
    if (shape.nodeFlags != 0)
        transfer.AddMetaFlagToCurrent(shape.nodeFlags);
    if (shape.version != 0)
        transfer.SetVersion(shape.version);
    for (int32_t i = 0; i < shape.leafCount; ++i)
    {
        const ManagedValueLeaf& leaf = shape.leaves[i];
        const void* address = bytes != nullptr ? bytes + 4 * leaf.slot : nullptr;
        if (shape.groupType != nullptr && i % 3 == 0)
            transfer.BeginField(shape.groupNames[i / 3], shape.groupType, address, 0x200000);
        transfer.BeginField(leaf.name, leaf.typeName, address, leaf.metaFlags);
        transfer.SetByteSize(4);
        transfer.EndField();
        if (shape.groupType != nullptr && i % 3 == 2)
            transfer.EndField();
    }
    if (shape.alignsAfterLeaves)
        transfer.Align();
    transfer.EndField();
}

void BuildStringTree(TypeTreeBuildTransfer& transfer, const char* name, uint32_t metaFlags)
{
    EngineString empty(kMemString);
    transfer.TransferString(&empty, name, metaFlags);
}

void SafeReadPrimitive(SafeReadTransfer& transfer, const char* name, const char* typeName, int32_t size,
                       uint8_t* storage)
{
    ConversionFunction converter = nullptr;
    const int32_t result = transfer.BeginField(name, typeName, &converter, false);
    if (result == kSafeReadFieldAbsent)
        return;
    if (result == kSafeReadTypeDiffers)
    {
        if (converter != nullptr)
            converter(storage, transfer);
    }
    else
    {
        CachedStreamReader& reader = transfer.GetCachedReader();
        reader.PlaceCursor(transfer.GetCurrentBytePosition());
        reader.ReadFast(storage, static_cast<uint64_t>(size));
        if (transfer.ConvertEndianess())
            SwapBytesInPlace(storage, size);
    }
    transfer.EndField();
}

void SafeReadShape(SafeReadTransfer& transfer, const char* name, const ManagedValueShape& shape, uint8_t* storage)
{
    ConversionFunction converter = nullptr;
    // Any stored type of that name is taken; its children are found by name.
    if (transfer.BeginField(name, shape.typeName, &converter, true) == kSafeReadFieldAbsent)
        return;
    if (shape.version != 0)
        transfer.SetVersion(shape.version);
    for (int32_t i = 0; i < shape.leafCount; ++i)
    {
        const ManagedValueLeaf& leaf = shape.leaves[i];
        if (shape.groupType != nullptr && i % 3 == 0)
        {
            if (transfer.BeginField(shape.groupNames[i / 3], shape.groupType, &converter, true) ==
                kSafeReadFieldAbsent)
            {
                i += 2;
                continue;
            }
        }
        uint8_t* slot = storage + 4 * leaf.slot;
        SafeReadPrimitive(transfer, leaf.name, leaf.typeName, 4, slot);
        // The colour word lands in stream order whatever the byte order.
        if (shape.keepsByteOrder && transfer.ConvertEndianess())
            SwapBytesInPlace(slot, 4);
        if (shape.groupType != nullptr && i % 3 == 2)
            transfer.EndField();
    }
    transfer.EndField();
}

bool SafeReadStringText(SafeReadTransfer& transfer, const char* name, EngineString& text)
{
    ConversionFunction converter = nullptr;
    const int32_t result = transfer.BeginField(name, "string", &converter, false);
    if (result == kSafeReadFieldAbsent)
        return false;
    if (result == kSafeReadTypeDiffers)
    {
        if (converter != nullptr)
            converter(&text, transfer);
    }
    else
    {
        transfer.TransferString(text);
    }
    transfer.EndField();
    return true;
}

void WriteManagedString(BinaryWriteTransfer& visitor, ManagedStringRef managed)
{
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, managed);
    const int32_t length = static_cast<int32_t>(std::strlen(text.c_str()));
    CachedStreamWriter& writer = visitor.GetCachedWriter();
    writer.Write4Bytes(&length);
    if (length > 0)
        writer.WriteLarge(text.c_str(), static_cast<uint64_t>(length));
    writer.Align();
}

ManagedStringRef NewManagedStringFromText(const EngineString& text)
{
    return NewManagedStringInRuntime(text.c_str(), static_cast<int32_t>(std::strlen(text.c_str())));
}
