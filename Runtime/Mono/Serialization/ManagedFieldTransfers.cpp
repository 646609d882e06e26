#include "Runtime/Mono/Serialization/ManagedFieldTransfers.h"

#include <array>
#include <utility>

#include "Runtime/Mono/Serialization/ManagedValueTransfers.h"
#include "Runtime/Rendering/BitField.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"

namespace
{
constexpr bool HasSingleFunctions(int32_t row)
{
    // AnimationCurve, Gradient and RectOffset carry native values.
    return row != kRowAnimationCurve && row != kRowGradient && row != kRowRectOffset;
}

template<class V, int32_t Row> void TransferSingleValue(const void*, ManagedTransferContext& context,
                                                        const SerializationCommand& command,
                                                        const SerializationCommand*)
{
    if constexpr (std::is_same_v<V, PPtrRemapTransfer>)
    {
        // Plain values hold no engine-object references.
        (void)context;
        (void)command;
    }
    else
    {
        V& visitor = context.Visitor<V>();
        uint8_t* storage = context.base != nullptr ? context.FieldAddress(command.offset) : nullptr;
        const ManagedPrimitiveInfo* primitive = GetManagedPrimitiveInfo(Row);
        const ManagedValueShape* shape = GetManagedValueShape(Row);
        if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
        {
            if (primitive != nullptr)
                BuildPrimitiveTree(visitor, command.name, *primitive, storage, command.metaFlags);
            else if (shape != nullptr)
                BuildShapeTree(visitor, command.name, *shape, storage, command.metaFlags);
            else
                BuildStringTree(visitor, command.name, command.metaFlags);
        }
        else if constexpr (std::is_same_v<V, BinaryWriteTransfer>)
        {
            if (primitive != nullptr)
            {
                WritePrimitiveValue(visitor, storage, primitive->size);
                if (primitive->size < 4)
                    visitor.Align();
            }
            else if (shape != nullptr)
            {
                WriteShapeValue(visitor, storage, *shape);
            }
            else
            {
                ManagedStringRef managed = nullptr;
                std::memcpy(&managed, storage, sizeof managed);
                WriteManagedString(visitor, managed);
            }
        }
        else if constexpr (std::is_same_v<V, SafeReadTransfer>)
        {
            if (primitive != nullptr)
            {
                SafeReadPrimitive(visitor, command.name, primitive->typeName, primitive->size, storage);
            }
            else if (Row == kRowLayerMask)
            {
                ConversionFunction converter = nullptr;
                if (visitor.BeginField(command.name, "BitField", &converter, true) == kSafeReadFieldAbsent)
                    return;
                BitField mask;
                std::memcpy(&mask.m_Bits, storage, 4);
                mask.Transfer(visitor);
                std::memcpy(storage, &mask.m_Bits, 4);
                visitor.EndField();
            }
            else if (shape != nullptr)
            {
                SafeReadShape(visitor, command.name, *shape, storage);
            }
            else
            {
                EngineString text(kMemString);
                if (SafeReadStringText(visitor, command.name, text))
                    StoreManagedReference(storage, NewManagedStringFromText(text));
            }
        }
        else
        {
            if (primitive != nullptr)
            {
                ReadPrimitiveValue(visitor, storage, primitive->size);
                if (primitive->size < 4)
                    visitor.Align();
            }
            else if (shape != nullptr)
            {
                ReadShapeValue(visitor, storage, *shape);
            }
            else
            {
                EngineString text(kMemString);
                if (ReadStringPayload(visitor, text))
                    StoreManagedReference(storage, NewManagedStringFromText(text));
            }
        }
    }
}

template<class V, int32_t Row> constexpr CommandTransferFunction SingleFunction()
{
    if constexpr (HasSingleFunctions(Row))
        return &TransferSingleValue<V, Row>;
    else
        return nullptr;
}

template<class V, size_t... Rows>
constexpr std::array<CommandTransferFunction, kManagedValueRowCount> MakeSingleTable(std::index_sequence<Rows...>)
{
    return {SingleFunction<V, static_cast<int32_t>(Rows)>()...};
}

template<class V> constexpr auto kSingleTable = MakeSingleTable<V>(std::make_index_sequence<kManagedValueRowCount>());
} // namespace

CommandTransferFunction GetValueSingleTransfer(uint8_t kind, int32_t row)
{
    if (row < 0 || row >= kManagedValueRowCount)
        return nullptr;
    row = SharedFunctionRow(row);
    switch (kind)
    {
    case kManagedBinaryRead: return kSingleTable<BinaryReadTransfer>[row];
    case kManagedBinaryReadSwapped: return kSingleTable<SwappedBinaryReadTransfer>[row];
    case kManagedBinaryWrite: return kSingleTable<BinaryWriteTransfer>[row];
    case kManagedSafeRead: return kSingleTable<SafeReadTransfer>[row];
    case kManagedTypeTreeBuild: return kSingleTable<TypeTreeBuildTransfer>[row];
    case kManagedPPtrRemap: return kSingleTable<PPtrRemapTransfer>[row];
    default: return nullptr;
    }
}
