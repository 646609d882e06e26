#include "Runtime/Mono/Serialization/ManagedNestedClassTransfers.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/Serialization/ManagedCollectionTransfers.h"
#include "Runtime/Mono/Serialization/ManagedValueShapes.h"
#include "Runtime/Mono/Serialization/TransferManagedFields.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
constexpr const char* kMissingElementClassName = "Generic Mono";

ManagedObjectRef LoadReference(const uint8_t* slot)
{
    ManagedObjectRef object;
    std::memcpy(&object, slot, sizeof object);
    return object;
}

// A new default object (constructor run, an exception logged by the call
// layer) stored into the slot.
ManagedObjectRef CreateDefaultInto(uint8_t* slot, MonoClass* klass)
{
    ManagedObjectRef object = NewManagedObjectWithConstructor(klass);
    if (object != nullptr)
        StoreManagedReference(slot, object);
    return object;
}

ManagedTransferContext MakeNestedContext(const ManagedTransferContext& outer, const SerializationCommand& command)
{
    ManagedTransferContext nested;
    nested.transfer = outer.transfer;
    nested.managedClass = command.fieldClass;
    if (outer.base == nullptr)
    {
        // Only describing: a struct still needs storage of its own.
        if (command.isValueType != 0)
            nested.base = reinterpret_cast<uint8_t*>(NewManagedObject(command.fieldClass));
        return nested;
    }
    if (command.isValueType != 0)
    {
        // The struct's own field offsets count the header again.
        nested.isObject = 0;
        nested.base = outer.base;
        nested.valueOffset = command.offset + (outer.isObject != 0 ? 0 : outer.valueOffset - 16);
        return nested;
    }
    uint8_t* slot = outer.FieldAddress(command.offset);
    ManagedObjectRef object = LoadReference(slot);
    if (object == nullptr)
        object = CreateDefaultInto(slot, command.fieldClass);
    nested.base = reinterpret_cast<uint8_t*>(object);
    return nested;
}

template<class V>
void TransferNestedClass(const void*, ManagedTransferContext& context, const SerializationCommand& command,
                         const SerializationCommand*)
{
    const SerializationCommand* first = &command + 1;
    const SerializationCommand* end = TakeChildCommands(command, context);
    ManagedTransferContext nested = MakeNestedContext(context, command);
    V& visitor = context.Visitor<V>();
    if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
    {
        visitor.BeginField(command.name, command.typeName, nested.base, command.metaFlags);
        RunSerializationCommands(first, end, nested);
        visitor.EndField();
    }
    else if constexpr (std::is_same_v<V, SafeReadTransfer>)
    {
        ConversionFunction converter = nullptr;
        const int32_t found = visitor.BeginField(command.name, command.typeName, &converter, false);
        if (found == kSafeReadFieldAbsent)
            return;
        if (found == kSafeReadTypeDiffers)
        {
            if (converter != nullptr)
                converter(&nested, visitor);
        }
        else
        {
            RunSerializationCommands(first, end, nested);
        }
        visitor.EndField();
    }
    else if constexpr (std::is_same_v<V, PPtrRemapTransfer>)
    {
        if (command.metaFlags != 0)
            visitor.PushMetaFlags(command.metaFlags);
        RunSerializationCommands(first, end, nested);
        if (command.metaFlags != 0)
            visitor.PopMetaFlags();
    }
    else
    {
        // The stream holds the nested fields in line, nothing of the nesting.
        RunSerializationCommands(first, end, nested);
    }
}

const char* ElementTypeName(const SerializationCommand& command)
{
    return command.valueClass != nullptr && command.elementTypeName != nullptr ? command.elementTypeName
                                                                                : kMissingElementClassName;
}

template<class V> void ReadNestedElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    TakeChildCommands(command, context);
    V& visitor = context.Visitor<V>();
    ManagedArrayHolder& holder = *context.holder;
    ArrayElementCursor cursor(holder, command.valueClass, context, &command + 1, command.childCount);
    // Every element takes at least a byte: a count beyond the bytes left is
    // refused before the array is sized.
    const int32_t count = visitor.ReadCount(1);
    if (visitor.GetCachedReader().IsOutOfBounds() ||
        !MakeRoomForElements(command, holder, count, cursor.GetElementSize()))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        cursor.Prepare(i);
        cursor.RunChildCommands();
    }
}

void WriteNestedElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    TakeChildCommands(command, context);
    ManagedArrayHolder& holder = *context.holder;
    const int32_t count = ParticipatingElementCount(holder);
    context.Visitor<BinaryWriteTransfer>().GetCachedWriter().Write4Bytes(&count);
    ArrayElementCursor cursor(holder, command.valueClass, context, &command + 1, command.childCount);
    for (int32_t i = 0; i < count; ++i)
    {
        cursor.Prepare(i);
        cursor.RunChildCommands();
    }
}

void BuildNestedElementsTree(const SerializationCommand& command, ManagedCollectionContext& context)
{
    const SerializationCommand* end = TakeChildCommands(command, context);
    TypeTreeBuildTransfer& transfer = context.Visitor<TypeTreeBuildTransfer>();
    const char* elementName = ElementTypeName(command);
    transfer.BeginField(command.name, elementName, nullptr, command.metaFlags);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    transfer.BeginField("data", elementName, nullptr, 0);
    ManagedTransferContext described;
    described.isObject = 0;
    described.managedClass = command.valueClass;
    described.transfer = context.transfer;
    RunSerializationCommands(&command + 1, end, described);
    transfer.EndField();
    transfer.EndArray();
    transfer.EndField();
}

void SafeReadNestedElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    TakeChildCommands(command, context);
    SafeReadTransfer& transfer = context.Visitor<SafeReadTransfer>();
    ConversionFunction converter = nullptr;
    const char* elementName = ElementTypeName(command);
    if (transfer.BeginField(command.name, elementName, &converter, true) == kSafeReadFieldAbsent)
        return;
    ManagedArrayHolder& holder = *context.holder;
    int32_t count = holder.count > 0 ? holder.count : 0;
    if (!transfer.BeginArray("Array", "Array", &count))
    {
        transfer.EndField();
        return;
    }
    CachedStreamReader& reader = transfer.GetCachedReader();
    const uint64_t range = reader.GetRangeEnd() - reader.GetRangeStart();
    if (count < 0 || static_cast<uint64_t>(count) > range)
    {
        reader.RefuseStoredCount();
        count = 0;
    }
    ArrayElementCursor cursor(holder, command.valueClass, context, &command + 1, command.childCount);
    if (MakeRoomForElements(command, holder, count, cursor.GetElementSize()) && count > 0)
    {
        cursor.Prepare(0);
        const int32_t probe = transfer.BeginField("data", elementName, &converter, true);
        transfer.SetArrayElementIndex(0);
        if (probe == kSafeReadFieldFixedSize)
        {
            // Elements of a fixed stored size lie one after another.
            const uint64_t first = transfer.GetCurrentBytePosition();
            const int32_t storedSize = transfer.GetCurrentNode().GetNode().m_ByteSize;
            for (int32_t i = 0; i < count; ++i)
            {
                transfer.SetCurrentBytePosition(first + static_cast<uint64_t>(i) * static_cast<uint64_t>(storedSize));
                cursor.Prepare(i);
                cursor.RunChildCommands();
            }
            transfer.EndField();
        }
        else if (probe != kSafeReadFieldAbsent)
        {
            transfer.EndField();
            for (int32_t i = 0; i < count; ++i)
            {
                cursor.Prepare(i);
                // Without its stored "data" an element keeps its values.
                if (transfer.BeginField("data", elementName, &converter, true) == kSafeReadFieldAbsent)
                    continue;
                cursor.RunChildCommands();
                transfer.EndField();
            }
        }
    }
    transfer.EndArray();
    transfer.EndField();
}

void RemapNestedElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    TakeChildCommands(command, context);
    PPtrRemapTransfer& visitor = context.Visitor<PPtrRemapTransfer>();
    ManagedArrayHolder& holder = *context.holder;
    const int32_t count = ParticipatingElementCount(holder);
    ArrayElementCursor cursor(holder, command.valueClass, context, &command + 1, command.childCount);
    if (command.metaFlags != 0)
        visitor.PushMetaFlags(command.metaFlags);
    for (int32_t i = 0; i < count; ++i)
    {
        cursor.Prepare(i);
        cursor.RunChildCommands();
    }
    if (command.metaFlags != 0)
        visitor.PopMetaFlags();
}
} // namespace

const SerializationCommand* TakeChildCommands(const SerializationCommand& command, ManagedTransferContext& context)
{
    const SerializationCommand* end = &command + 1 + command.childCount;
    if (context.cursor != nullptr)
    {
        if (end > context.cursor->end)
            end = context.cursor->end;
        context.cursor->next = end;
    }
    return end;
}

ArrayElementCursor::ArrayElementCursor(ManagedArrayHolder& holder, MonoClass* elementClass,
                                       const ManagedTransferContext& outer, const SerializationCommand* firstChild,
                                       int32_t childCount)
    : m_Holder(&holder),
      m_IsValueType(IsManagedValueType(elementClass) ? 1 : 0),
      m_ElementSize(ArrayElementSizeOfClass(elementClass)),
      m_ElementClass(elementClass),
      m_FirstChild(firstChild),
      m_EndOfChildren(firstChild + childCount)
{
    m_Element.transfer = outer.transfer;
    m_Element.managedClass = elementClass;
}

void ArrayElementCursor::Prepare(int32_t index)
{
    m_Index = index;
    ScriptingArray* array = m_Holder->array;
    if (m_IsValueType != 0)
    {
        // The array's data start 32 bytes into it; the field-address rule
        // takes the 16-byte header off again.
        m_Element.isObject = 0;
        m_Element.base = reinterpret_cast<uint8_t*>(array);
        m_Element.valueOffset = m_ElementSize * index + 32;
        return;
    }
    m_Element.isObject = 1;
    m_Element.valueOffset = -1;
    m_Element.base = nullptr;
    if (array == nullptr)
        return;
    auto* slot = static_cast<uint8_t*>(ManagedArrayElementAddress(array, index, sizeof(void*)));
    ManagedObjectRef element = LoadReference(slot);
    if (element == nullptr)
        element = CreateDefaultInto(slot, m_ElementClass);
    m_Element.base = reinterpret_cast<uint8_t*>(element);
}

void ArrayElementCursor::RunChildCommands()
{
    if (m_Element.base == nullptr)
        return;
    RunSerializationCommands(m_FirstChild, m_EndOfChildren, m_Element);
}

CommandTransferFunction GetNestedClassTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &TransferNestedClass<BinaryReadTransfer>;
    case kManagedBinaryReadSwapped: return &TransferNestedClass<SwappedBinaryReadTransfer>;
    case kManagedBinaryWrite: return &TransferNestedClass<BinaryWriteTransfer>;
    case kManagedSafeRead: return &TransferNestedClass<SafeReadTransfer>;
    case kManagedTypeTreeBuild: return &TransferNestedClass<TypeTreeBuildTransfer>;
    case kManagedPPtrRemap: return &TransferNestedClass<PPtrRemapTransfer>;
    default: return nullptr;
    }
}

ElementArrayTransferFunction GetNestedClassArrayTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &ReadNestedElements<BinaryReadTransfer>;
    case kManagedBinaryReadSwapped: return &ReadNestedElements<SwappedBinaryReadTransfer>;
    case kManagedBinaryWrite: return &WriteNestedElements;
    case kManagedSafeRead: return &SafeReadNestedElements;
    case kManagedTypeTreeBuild: return &BuildNestedElementsTree;
    case kManagedPPtrRemap: return &RemapNestedElements;
    default: return nullptr;
    }
}
