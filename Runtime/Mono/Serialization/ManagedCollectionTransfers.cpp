#include "Runtime/Mono/Serialization/ManagedCollectionTransfers.h"

#include <array>
#include <cstring>
#include <utility>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/Serialization/ManagedValueTransfers.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"

namespace
{
template<class T> T LoadFrom(const uint8_t* address)
{
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

int32_t RowElementSize(int32_t row)
{
    if (const ManagedPrimitiveInfo* primitive = GetManagedPrimitiveInfo(row))
        return primitive->size;
    if (const ManagedValueShape* shape = GetManagedValueShape(row))
        return shape->size;
    return static_cast<int32_t>(sizeof(void*));
}

// The fewest stream bytes one element takes: a count beyond what is left
// is corrupt and refused before any storage is sized.
int32_t RowMinimumStreamSize(int32_t row)
{
    return row == kRowString ? 4 : RowElementSize(row);
}

void StoreValueElements(const SerializationCommand& command, ManagedArrayHolder& holder, int32_t count,
                        int32_t elementSize, const uint8_t* elements)
{
    if (!MakeRoomForElements(command, holder, count, elementSize))
        return;
    if (count > 0)
        std::memcpy(ManagedArrayElementAddress(holder.array, 0, elementSize), elements,
                    static_cast<size_t>(count) * static_cast<size_t>(elementSize));
}

void StoreStringElements(const SerializationCommand& command, ManagedArrayHolder& holder,
                         const dynamic_array<EngineString>& texts)
{
    const int32_t count = static_cast<int32_t>(texts.size());
    if (!MakeRoomForElements(command, holder, count, sizeof(void*)))
        return;
    for (int32_t i = 0; i < count; ++i)
        StoreManagedReference(ManagedArrayElementAddress(holder.array, i, sizeof(void*)),
                              NewManagedStringFromText(texts[i]));
}

template<class V, int32_t Row> void ReadElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    V& visitor = context.Visitor<V>();
    const int32_t size = RowElementSize(Row);
    const int32_t count = visitor.ReadCount(static_cast<uint64_t>(RowMinimumStreamSize(Row)));
    if (visitor.GetCachedReader().IsOutOfBounds())
        return;
    if constexpr (Row == kRowString)
    {
        dynamic_array<EngineString> texts(kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
        {
            if (!texts.push_back(EngineString(kMemString)) || !ReadStringPayload(visitor, texts[i]))
                return;
        }
        visitor.Align();
        StoreStringElements(command, *context.holder, texts);
    }
    else
    {
        const ManagedPrimitiveInfo* primitive = GetManagedPrimitiveInfo(Row);
        const ManagedValueShape* shape = GetManagedValueShape(Row);
        const bool block = primitive != nullptr ? (!kSwappingReader<V> || size == 1)
                                                : (!kSwappingReader<V> && Row != kRowMatrix4x4 && Row != kRowPropertyName);
        if (block)
        {
            // The stored form is the managed one and the count fits the bytes
            // left: straight into the array, kept or replaced as the counts say.
            ManagedArrayHolder& holder = *context.holder;
            if (!MakeRoomForElements(command, holder, count, size))
                return;
            if (count > 0)
                visitor.GetCachedReader().ReadDirect(ManagedArrayElementAddress(holder.array, 0, size),
                                                     static_cast<uint64_t>(count) * static_cast<uint64_t>(size));
            visitor.Align();
            return;
        }
        dynamic_array<uint8_t> elements(kMemTempAlloc);
        if (!elements.ResizeInitialized(static_cast<size_t>(count) * static_cast<size_t>(size), true))
            return;
        {
            for (int32_t i = 0; i < count; ++i)
            {
                uint8_t* element = elements.data() + static_cast<size_t>(i) * static_cast<size_t>(size);
                if (primitive != nullptr)
                    ReadPrimitiveValue(visitor, element, size);
                else
                    ReadShapeValue(visitor, element, *shape);
            }
        }
        visitor.Align();
        StoreValueElements(command, *context.holder, count, size, elements.data());
    }
}

template<int32_t Row> void WriteElements(const SerializationCommand&, ManagedCollectionContext& context)
{
    BinaryWriteTransfer& visitor = context.Visitor<BinaryWriteTransfer>();
    CachedStreamWriter& writer = visitor.GetCachedWriter();
    const ManagedArrayHolder& holder = *context.holder;
    const int32_t count = ParticipatingElementCount(holder);
    writer.Write4Bytes(&count);
    const int32_t size = RowElementSize(Row);
    const uint8_t* elements =
        count > 0 ? static_cast<const uint8_t*>(ManagedArrayElementAddress(holder.array, 0, size)) : nullptr;
    if constexpr (Row == kRowString)
    {
        for (int32_t i = 0; i < count; ++i)
            WriteManagedString(visitor, LoadFrom<ManagedStringRef>(elements + static_cast<size_t>(i) * sizeof(void*)));
    }
    else if (const ManagedValueShape* shape = GetManagedValueShape(Row))
    {
        for (int32_t i = 0; i < count; ++i)
            WriteShapeValue(visitor, elements + static_cast<size_t>(i) * static_cast<size_t>(size), *shape);
    }
    else if (count > 0)
    {
        writer.WriteLarge(elements, static_cast<uint64_t>(count) * static_cast<uint64_t>(size));
    }
    writer.Align();
}

template<int32_t Row> void BuildElementsTree(const SerializationCommand& command, ManagedCollectionContext& context)
{
    TypeTreeBuildTransfer& transfer = context.Visitor<TypeTreeBuildTransfer>();
    transfer.BeginField(command.name, "vector", nullptr, command.metaFlags);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    const ManagedPrimitiveInfo* primitive = GetManagedPrimitiveInfo(Row);
    if (primitive != nullptr)
    {
        transfer.BeginField("data", primitive->typeName, nullptr, 0);
        transfer.SetByteSize(primitive->size);
        transfer.EndField();
    }
    else if (const ManagedValueShape* shape = GetManagedValueShape(Row))
    {
        BuildShapeTree(transfer, "data", *shape, nullptr, 0);
    }
    else
    {
        BuildStringTree(transfer, "data", 0);
    }
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();
    if (primitive != nullptr && primitive->size < 4)
        transfer.Align();
}

// The stored elements of the field into the temporaries (count elements of
// the row's size, or count texts); false when the field is absent. A field
// without "Array" gives no elements.
template<int32_t Row>
bool SafeReadStoredElements(SafeReadTransfer& transfer, const char* name, int32_t& count,
                            dynamic_array<uint8_t>& elements, dynamic_array<EngineString>& texts)
{
    ConversionFunction converter = nullptr;
    if (transfer.BeginField(name, "vector", &converter, true) == kSafeReadFieldAbsent)
        return false;
    const int32_t size = RowElementSize(Row);
    count = 0;
    if (transfer.BeginArray("Array", "Array", &count))
    {
        CachedStreamReader& reader = transfer.GetCachedReader();
        const uint64_t range = reader.GetRangeEnd() - reader.GetRangeStart();
        if (count < 0 || static_cast<uint64_t>(count) * static_cast<uint64_t>(RowMinimumStreamSize(Row)) > range)
        {
            if (count != 0)
                reader.RefuseStoredCount();
            count = 0;
        }
        const ManagedPrimitiveInfo* primitive = GetManagedPrimitiveInfo(Row);
        const ManagedValueShape* shape = GetManagedValueShape(Row);
        if constexpr (Row == kRowString)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                if (!texts.push_back(EngineString(kMemString)))
                    break;
                SafeReadStringText(transfer, "data", texts[i]);
            }
        }
        else if (elements.ResizeInitialized(static_cast<size_t>(count) * static_cast<size_t>(size), true) && count > 0)
        {
            int32_t probe = kSafeReadFieldPresent;
            if (primitive != nullptr)
            {
                probe = transfer.BeginField("data", primitive->typeName, &converter, false);
                transfer.SetArrayElementIndex(0);
            }
            if (probe == kSafeReadFieldFixedSize)
            {
                // Fixed-size elements lie one after another: no lookups.
                const uint64_t first = transfer.GetCurrentBytePosition();
                const int32_t storedSize = transfer.GetCurrentNode().GetNode().m_ByteSize;
                for (int32_t i = 0; i < count; ++i)
                {
                    uint8_t* element = elements.data() + static_cast<size_t>(i) * static_cast<size_t>(size);
                    reader.PlaceCursor(first + static_cast<uint64_t>(i) * static_cast<uint64_t>(storedSize));
                    reader.ReadFast(element, static_cast<uint64_t>(size));
                    if (transfer.ConvertEndianess())
                        SwapBytesInPlace(element, size);
                }
                transfer.EndField();
            }
            else if (probe != kSafeReadFieldAbsent)
            {
                if (primitive != nullptr)
                    transfer.EndField();
                for (int32_t i = 0; i < count; ++i)
                {
                    uint8_t* element = elements.data() + static_cast<size_t>(i) * static_cast<size_t>(size);
                    if (primitive != nullptr)
                        SafeReadPrimitive(transfer, "data", primitive->typeName, size, element);
                    else
                        SafeReadShape(transfer, "data", *shape, element);
                }
            }
        }
        transfer.EndArray();
    }
    transfer.EndField();
    if constexpr (Row == kRowString)
        count = static_cast<int32_t>(texts.size());
    else
        count = static_cast<int32_t>(elements.size() / static_cast<size_t>(size));
    return true;
}

template<int32_t Row>
void SafeReadElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    SafeReadTransfer& transfer = context.Visitor<SafeReadTransfer>();
    int32_t count = 0;
    dynamic_array<uint8_t> elements(kMemTempAlloc);
    dynamic_array<EngineString> texts(kMemTempAlloc);
    if (!SafeReadStoredElements<Row>(transfer, command.name, count, elements, texts))
        return;
    if constexpr (Row == kRowString)
        StoreStringElements(command, *context.holder, texts);
    else
        StoreValueElements(command, *context.holder, count, RowElementSize(Row), elements.data());
}

// A fixed-size buffer holds capacity elements inline in the field and is
// stored as an array of them: reads fill at most the capacity (stored
// elements beyond it are consumed and dropped, those missing keep theirs),
// writes always store the full capacity.
template<class V, int32_t Row>
void TransferFixedBuffer(const void*, ManagedTransferContext& context, const SerializationCommand& command,
                         const SerializationCommand*)
{
    V& visitor = context.Visitor<V>();
    const int32_t size = RowElementSize(Row);
    if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
    {
        ManagedCollectionContext described;
        static_cast<ManagedTransferContext&>(described) = context;
        BuildElementsTree<Row>(command, described);
        return;
    }
    else if constexpr (!std::is_same_v<V, PPtrRemapTransfer>)
    {
        if (context.base == nullptr)
            return;
        uint8_t* buffer = context.FieldAddress(command.offset);
        const int32_t capacity = ArrayElementSizeOfClass(command.fieldClass) / size;
        if constexpr (std::is_same_v<V, BinaryWriteTransfer>)
        {
            CachedStreamWriter& writer = visitor.GetCachedWriter();
            writer.Write4Bytes(&capacity);
            if (capacity > 0)
                writer.WriteLarge(buffer, static_cast<uint64_t>(capacity) * static_cast<uint64_t>(size));
            writer.Align();
        }
        else
        {
            dynamic_array<uint8_t> elements(kMemTempAlloc);
            int32_t count = 0;
            if constexpr (std::is_same_v<V, SafeReadTransfer>)
            {
                dynamic_array<EngineString> texts(kMemTempAlloc);
                if (!SafeReadStoredElements<Row>(visitor, command.name, count, elements, texts))
                    return;
            }
            else
            {
                count = visitor.ReadCount(static_cast<uint64_t>(size));
                if (visitor.GetCachedReader().IsOutOfBounds() ||
                    !elements.ResizeInitialized(static_cast<size_t>(count) * static_cast<size_t>(size), true))
                    return;
                for (int32_t i = 0; i < count; ++i)
                    ReadPrimitiveValue(visitor, elements.data() + static_cast<size_t>(i) * static_cast<size_t>(size),
                                       size);
                visitor.Align();
            }
            const int32_t taken = count < capacity ? count : capacity;
            if (taken > 0)
                std::memcpy(buffer, elements.data(), static_cast<size_t>(taken) * static_cast<size_t>(size));
        }
    }
}

template<uint8_t Kind, int32_t Row> constexpr CommandTransferFunction FixedBufferFunction()
{
    // Boolean and Char take the functions of Byte and UInt16.
    if constexpr (!(Row == kRowInt32 || Row == kRowSingle || Row == kRowByte || Row == kRowInt16 || Row == kRowInt64 ||
                    Row == kRowSByte || Row == kRowUInt16 || Row == kRowUInt32 || Row == kRowUInt64 ||
                    Row == kRowDouble))
        return nullptr;
    else if constexpr (Kind == kManagedBinaryRead)
        return &TransferFixedBuffer<BinaryReadTransfer, Row>;
    else if constexpr (Kind == kManagedBinaryReadSwapped)
        return &TransferFixedBuffer<SwappedBinaryReadTransfer, Row>;
    else if constexpr (Kind == kManagedBinaryWrite)
        return &TransferFixedBuffer<BinaryWriteTransfer, Row>;
    else if constexpr (Kind == kManagedTypeTreeBuild)
        return &TransferFixedBuffer<TypeTreeBuildTransfer, Row>;
    else if constexpr (Kind == kManagedSafeRead)
        return &TransferFixedBuffer<SafeReadTransfer, Row>;
    else if constexpr (Kind == kManagedPPtrRemap)
        return &TransferFixedBuffer<PPtrRemapTransfer, Row>;
    else
        return nullptr;
}

template<uint8_t Kind, size_t... Rows>
constexpr std::array<CommandTransferFunction, kManagedValueRowCount>
MakeFixedBufferTable(std::index_sequence<Rows...>)
{
    return {FixedBufferFunction<Kind, static_cast<int32_t>(Rows)>()...};
}

template<uint8_t Kind>
constexpr auto kFixedBufferTable = MakeFixedBufferTable<Kind>(std::make_index_sequence<kManagedValueRowCount>());

void RemapNoElements(const SerializationCommand&, ManagedCollectionContext&)
{
    // Plain values hold no engine-object references.
}

constexpr bool HasArrayFunctions(int32_t row)
{
    return row != kRowAnimationCurve && row != kRowGradient && row != kRowRectOffset;
}

template<uint8_t Kind, int32_t Row> constexpr ElementArrayTransferFunction ArrayFunction()
{
    if constexpr (!HasArrayFunctions(Row))
        return nullptr;
    else if constexpr (Kind == kManagedBinaryRead)
        return &ReadElements<BinaryReadTransfer, Row>;
    else if constexpr (Kind == kManagedBinaryReadSwapped)
        return &ReadElements<SwappedBinaryReadTransfer, Row>;
    else if constexpr (Kind == kManagedBinaryWrite)
        return &WriteElements<Row>;
    else if constexpr (Kind == kManagedTypeTreeBuild)
        return &BuildElementsTree<Row>;
    else if constexpr (Kind == kManagedSafeRead)
        return &SafeReadElements<Row>;
    else if constexpr (Kind == kManagedPPtrRemap)
        return &RemapNoElements;
    else
        return nullptr;
}

template<uint8_t Kind, size_t... Rows>
constexpr std::array<ElementArrayTransferFunction, kManagedValueRowCount> MakeArrayTable(std::index_sequence<Rows...>)
{
    return {ArrayFunction<Kind, static_cast<int32_t>(Rows)>()...};
}

template<uint8_t Kind>
constexpr auto kArrayTable = MakeArrayTable<Kind>(std::make_index_sequence<kManagedValueRowCount>());

template<uint8_t Kind> void TransferCollection(const void*, ManagedTransferContext& context,
                                               const SerializationCommand& command, const SerializationCommand*)
{
    if (command.elementTransfer == nullptr)
        return;
    ManagedCollectionAccessor accessor;
    ManagedArrayHolder holder;
    if (context.base != nullptr)
    {
        accessor.Init(context, command);
        holder = accessor.GetHolder();
    }
    bool store = Kind == kManagedBinaryRead || Kind == kManagedBinaryReadSwapped || Kind == kManagedSafeRead;
    if constexpr (Kind == kManagedPPtrRemap)
    {
        store = context.Visitor<PPtrRemapTransfer>().IsWritingBack();
        if (holder.count == -1 && store)
        {
            MonoClass* element = accessor.GetElementClass();
            holder.array = NewManagedArray(reinterpret_cast<ScriptingClass*>(element), ArrayElementSizeOfClass(element), 0);
            holder.count = holder.array != nullptr ? 0 : -1;
        }
    }
    ManagedCollectionContext elementContext;
    static_cast<ManagedTransferContext&>(elementContext) = context;
    elementContext.holder = &holder;
    command.elementTransfer(command, elementContext);
    if (store && context.base != nullptr && holder.count != -1)
        accessor.StoreHolder(holder);
}
} // namespace

int32_t ArrayElementSizeOfClass(MonoClass* klass)
{
    MonoApiTable& mono = GetMonoApi();
    return klass != nullptr && mono.mono_class_array_element_size != nullptr ? mono.mono_class_array_element_size(klass)
                                                                              : 0;
}

bool MakeRoomForElements(const SerializationCommand& command, ManagedArrayHolder& holder, int32_t count, int32_t elementSize)
{
    if (count != holder.count || holder.array == nullptr)
    {
        ManagedArrayRef array =
            NewManagedArray(reinterpret_cast<ScriptingClass*>(command.valueClass), elementSize, count);
        if (array == nullptr)
            return false;
        holder.array = array;
        holder.count = count;
    }
    return true;
}

int32_t ParticipatingElementCount(const ManagedArrayHolder& holder)
{
    if (holder.array == nullptr || holder.count <= 0)
        return 0;
    const int32_t length = GetManagedArrayLength(holder.array);
    return holder.count < length ? holder.count : length;
}

void ManagedCollectionAccessor::Init(const ManagedTransferContext& context, const SerializationCommand& command)
{
    m_ElementClass = command.valueClass;
    if (command.typeKind == kManagedTypeSZArray)
    {
        m_Kind = 0;
        m_ItemsOffset = command.offset;
        m_HolderContext = context;
        return;
    }
    m_Kind = 1;
    m_ItemsOffset = GetManagedListLayout().itemsOffset;
    m_ListFieldOffset = command.offset;
    m_OuterContext = context;
    ManagedObjectRef list = LoadFrom<ManagedObjectRef>(context.FieldAddress(command.offset));
    // A list made for a null field reaches the field only when stored.
    if (list == nullptr)
        list = NewManagedObjectWithConstructor(command.fieldClass);
    m_HolderContext = ManagedTransferContext();
    m_HolderContext.base = reinterpret_cast<uint8_t*>(list);
    m_HolderContext.managedClass = command.fieldClass;
}

ManagedArrayHolder ManagedCollectionAccessor::GetHolder() const
{
    ManagedArrayHolder holder;
    if (m_HolderContext.base == nullptr || (m_Kind == 1 && m_ItemsOffset == 0))
        return holder;
    holder.array = LoadFrom<ScriptingArray*>(m_HolderContext.FieldAddress(m_ItemsOffset));
    if (holder.array == nullptr)
        return holder;
    holder.count = m_Kind == 1 ? LoadFrom<int32_t>(m_HolderContext.base + GetManagedListLayout().sizeOffset)
                               : GetManagedArrayLength(holder.array);
    return holder;
}

void ManagedCollectionAccessor::StoreHolder(const ManagedArrayHolder& holder) const
{
    if (m_HolderContext.base == nullptr || (m_Kind == 1 && m_ItemsOffset == 0))
        return;
    StoreManagedReference(m_HolderContext.FieldAddress(m_ItemsOffset), holder.array);
    if (m_Kind != 1)
        return;
    std::memcpy(m_HolderContext.base + GetManagedListLayout().sizeOffset, &holder.count, sizeof holder.count);
    StoreManagedReference(m_OuterContext.FieldAddress(m_ListFieldOffset), m_HolderContext.base);
}

CommandTransferFunction GetCollectionTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &TransferCollection<kManagedBinaryRead>;
    case kManagedBinaryReadSwapped: return &TransferCollection<kManagedBinaryReadSwapped>;
    case kManagedBinaryWrite: return &TransferCollection<kManagedBinaryWrite>;
    case kManagedSafeRead: return &TransferCollection<kManagedSafeRead>;
    case kManagedTypeTreeBuild: return &TransferCollection<kManagedTypeTreeBuild>;
    case kManagedPPtrRemap: return &TransferCollection<kManagedPPtrRemap>;
    default: return nullptr;
    }
}

ElementArrayTransferFunction GetValueArrayTransfer(uint8_t kind, int32_t row)
{
    if (row < 0 || row >= kManagedValueRowCount)
        return nullptr;
    row = SharedFunctionRow(row);
    switch (kind)
    {
    case kManagedBinaryRead: return kArrayTable<kManagedBinaryRead>[row];
    case kManagedBinaryReadSwapped: return kArrayTable<kManagedBinaryReadSwapped>[row];
    case kManagedBinaryWrite: return kArrayTable<kManagedBinaryWrite>[row];
    case kManagedSafeRead: return kArrayTable<kManagedSafeRead>[row];
    case kManagedTypeTreeBuild: return kArrayTable<kManagedTypeTreeBuild>[row];
    case kManagedPPtrRemap: return kArrayTable<kManagedPPtrRemap>[row];
    default: return nullptr;
    }
}

CommandTransferFunction GetFixedBufferTransfer(uint8_t kind, int32_t row)
{
    if (row < 0 || row >= kManagedValueRowCount)
        return nullptr;
    row = SharedFunctionRow(row);
    switch (kind)
    {
    case kManagedBinaryRead: return kFixedBufferTable<kManagedBinaryRead>[row];
    case kManagedBinaryReadSwapped: return kFixedBufferTable<kManagedBinaryReadSwapped>[row];
    case kManagedBinaryWrite: return kFixedBufferTable<kManagedBinaryWrite>[row];
    case kManagedSafeRead: return kFixedBufferTable<kManagedSafeRead>[row];
    case kManagedTypeTreeBuild: return kFixedBufferTable<kManagedTypeTreeBuild>[row];
    case kManagedPPtrRemap: return kFixedBufferTable<kManagedPPtrRemap>[row];
    default: return nullptr;
    }
}
