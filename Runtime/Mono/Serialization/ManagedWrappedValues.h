#pragma once
// The protocol shared by managed classes that wrap a native value in their
// first field: the field's wrapper is found (or made with its constructor),
// the transfer works on a native copy, and the copy goes back into the
// wrapper. A traits class gives the value's type name and bodies:
//   using Value; static const char* TypeName();
//   static constexpr uint64_t kMinimumStreamSize;  (fewest bytes of a body)
//   static constexpr bool kHasReferences;
//   static void Describe(TypeTreeBuildTransfer&, Value&);
//   static void SafeReadBody(SafeReadTransfer&, Value&);
//   template<class V> static bool ReadBody(V&, Value&);  (both byte orders;
//       false when a stored count inside was refused)
//   static void WriteBody(BinaryWriteTransfer&, Value&);
//   static void RemapReferences(PPtrRemapTransfer&, Value&);
//   static void AfterRead(ManagedObjectRef);  (each object read)
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Serialization/ManagedCollectionTransfers.h"
#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"
#include "Runtime/Mono/Serialization/ManagedValueShapes.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace wrapped_values
{
inline ManagedObjectRef LoadWrapper(const uint8_t* slot)
{
    ManagedObjectRef wrapper;
    std::memcpy(&wrapper, slot, sizeof wrapper);
    return wrapper;
}

// A wrapper whose constructor failed may have no native value: nothing is
// copied into it and it is not stored, so the slot keeps what it held.
template<class T> bool CopyIntoSlot(uint8_t* slot, MonoClass* klass, const T& value)
{
    ManagedObjectRef wrapper = LoadWrapper(slot);
    if (wrapper == nullptr)
        wrapper = NewManagedObjectWithConstructor(klass);
    T* native = static_cast<T*>(GetNativeObjectPointer(wrapper));
    if (native == nullptr)
        return false;
    *native = value;
    StoreManagedReference(slot, wrapper);
    return true;
}

// The slot's value; a null slot reads as a new wrapper's, which is not stored.
template<class T> void CopyFromSlot(const uint8_t* slot, MonoClass* klass, T& value)
{
    ManagedObjectRef wrapper = LoadWrapper(slot);
    if (wrapper == nullptr)
        wrapper = NewManagedObjectWithConstructor(klass);
    if (const T* native = static_cast<const T*>(GetNativeObjectPointer(wrapper)))
        value = *native;
}

template<class T> bool ResizeStaging(dynamic_array<T>& staging, int32_t count)
{
    ResizeTransferArray(staging, static_cast<size_t>(count));
    return staging.size() == static_cast<size_t>(count);
}

inline void* ElementSlot(ScriptingArray* array, int32_t index)
{
    return ManagedArrayElementAddress(array, index, static_cast<int>(sizeof(void*)));
}

// The managed elements' values; null elements stay starting values.
template<class T> bool StageFromManaged(const ManagedArrayHolder& holder, dynamic_array<T>& staging)
{
    const int32_t count = ParticipatingElementCount(holder);
    if (!ResizeStaging(staging, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        ManagedObjectRef wrapper = LoadWrapper(static_cast<const uint8_t*>(ElementSlot(holder.array, i)));
        if (const T* native = static_cast<const T*>(GetNativeObjectPointer(wrapper)))
            staging[i] = *native;
    }
    return true;
}

// Another count gets a new array, which the holder then carries; every element
// gets its wrapper, made for null slots, and the staged value.
template<class T>
bool CopyToManaged(const SerializationCommand& command, ManagedArrayHolder& holder, const dynamic_array<T>& staging)
{
    const int32_t count = static_cast<int32_t>(staging.size());
    if (!MakeRoomForElements(command, holder, count, ArrayElementSizeOfClass(command.valueClass)))
        return false;
    for (int32_t i = 0; i < count; ++i)
        CopyIntoSlot(static_cast<uint8_t*>(ElementSlot(holder.array, i)), command.valueClass, staging[i]);
    return true;
}

template<class Traits> void AfterReadElements(const ManagedArrayHolder& holder)
{
    const int32_t count = ParticipatingElementCount(holder);
    for (int32_t i = 0; i < count; ++i)
        Traits::AfterRead(LoadWrapper(static_cast<const uint8_t*>(ElementSlot(holder.array, i))));
}

template<class Traits, class V>
void TransferSingle(const void*, ManagedTransferContext& context, const SerializationCommand& command,
                    const SerializationCommand*)
{
    using T = typename Traits::Value;
    V& visitor = context.Visitor<V>();
    T value{};
    uint8_t* slot = context.base != nullptr ? context.FieldAddress(command.offset) : nullptr;
    if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
    {
        visitor.BeginField(command.name, Traits::TypeName(), nullptr, command.metaFlags);
        Traits::Describe(visitor, value);
        visitor.EndField();
    }
    else if (slot == nullptr)
    {
        return;
    }
    else if constexpr (std::is_same_v<V, SafeReadTransfer>)
    {
        const bool flagged = visitor.GetCachedReader().IsOutOfBounds();
        ConversionFunction converter = nullptr;
        const int32_t found = visitor.BeginField(command.name, Traits::TypeName(), &converter, true);
        if (found == kSafeReadFieldAbsent)
            return;
        if (found == kSafeReadTypeDiffers)
        {
            if (converter != nullptr)
                converter(&value, visitor);
        }
        else
        {
            Traits::SafeReadBody(visitor, value);
        }
        visitor.EndField();
        // A stored count refused inside leaves the field as it was.
        if (!visitor.DidReadLastProperty() || (!flagged && visitor.GetCachedReader().IsOutOfBounds()))
            return;
        if (CopyIntoSlot(slot, command.valueClass, value))
            Traits::AfterRead(LoadWrapper(slot));
    }
    else if constexpr (std::is_same_v<V, BinaryWriteTransfer>)
    {
        CopyFromSlot(slot, command.valueClass, value);
        Traits::WriteBody(visitor, value);
    }
    else if constexpr (std::is_same_v<V, PPtrRemapTransfer>)
    {
        if constexpr (Traits::kHasReferences)
        {
            CopyFromSlot(slot, command.valueClass, value);
            if (command.metaFlags != 0)
                visitor.PushMetaFlags(command.metaFlags);
            Traits::RemapReferences(visitor, value);
            if (command.metaFlags != 0)
                visitor.PopMetaFlags();
            CopyIntoSlot(slot, command.valueClass, value);
        }
    }
    else
    {
        // A refused count leaves the field as it was.
        if (!Traits::ReadBody(visitor, value))
            return;
        if (CopyIntoSlot(slot, command.valueClass, value))
            Traits::AfterRead(LoadWrapper(slot));
    }
}

template<class Traits> void DescribeElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    TypeTreeBuildTransfer& visitor = context.Visitor<TypeTreeBuildTransfer>();
    typename Traits::Value value{};
    visitor.BeginField(command.name, "vector", nullptr, command.metaFlags);
    visitor.BeginArray("Array", "Array", nullptr, 0);
    visitor.BeginField("data", Traits::TypeName(), nullptr, 0);
    Traits::Describe(visitor, value);
    visitor.EndField();
    visitor.EndArray();
    visitor.Align();
    visitor.EndField();
}

template<class Traits, class V> void ReadElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    V& visitor = context.Visitor<V>();
    // A count the bytes left cannot hold is refused before anything is sized.
    const int32_t count = visitor.ReadCount(Traits::kMinimumStreamSize);
    if (visitor.GetCachedReader().IsOutOfBounds())
        return;
    dynamic_array<typename Traits::Value> staging(kMemTempAlloc);
    if (!ResizeStaging(staging, count))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!Traits::ReadBody(visitor, staging[i]))
            return;
    }
    visitor.Align();
    if (CopyToManaged(command, *context.holder, staging))
        AfterReadElements<Traits>(*context.holder);
}

template<class Traits> void WriteElements(const SerializationCommand&, ManagedCollectionContext& context)
{
    BinaryWriteTransfer& visitor = context.Visitor<BinaryWriteTransfer>();
    dynamic_array<typename Traits::Value> staging(kMemTempAlloc);
    if (!StageFromManaged(*context.holder, staging))
        return;
    const int32_t count = static_cast<int32_t>(staging.size());
    visitor.GetCachedWriter().Write4Bytes(&count);
    for (auto& value : staging)
        Traits::WriteBody(visitor, value);
    visitor.Align();
}

template<class Traits> void SafeReadElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    using T = typename Traits::Value;
    SafeReadTransfer& visitor = context.Visitor<SafeReadTransfer>();
    const bool flagged = visitor.GetCachedReader().IsOutOfBounds();
    ConversionFunction converter = nullptr;
    const int32_t found = visitor.BeginField(command.name, "vector", &converter, true);
    if (found == kSafeReadFieldAbsent)
        return;
    dynamic_array<T> staging(kMemTempAlloc);
    int32_t count = 0;
    if (found == kSafeReadTypeDiffers)
    {
        if (converter != nullptr)
            converter(&staging, visitor);
    }
    else if (visitor.BeginArray("Array", "Array", &count))
    {
        CachedStreamReader& reader = visitor.GetCachedReader();
        const uint64_t range = reader.GetRangeEnd() - reader.GetRangeStart();
        if (count < 0 || static_cast<uint64_t>(count) > range)
        {
            reader.RefuseStoredCount();
            count = 0;
        }
        if (ResizeStaging(staging, count) && count > 0)
        {
            const int32_t probe = visitor.BeginField("data", Traits::TypeName(), &converter, true);
            visitor.SetArrayElementIndex(0);
            if (probe == kSafeReadFieldFixedSize)
            {
                // Elements of a fixed stored size lie one after another.
                const uint64_t first = visitor.GetCurrentBytePosition();
                const int32_t storedSize = visitor.GetCurrentNode().GetNode().m_ByteSize;
                for (int32_t i = 0; i < count; ++i)
                {
                    visitor.SetCurrentBytePosition(first +
                                                   static_cast<uint64_t>(i) * static_cast<uint64_t>(storedSize));
                    Traits::SafeReadBody(visitor, staging[i]);
                }
                visitor.EndField();
            }
            else if (probe != kSafeReadFieldAbsent)
            {
                visitor.EndField();
                for (int32_t i = 0; i < count; ++i)
                {
                    const int32_t element = visitor.BeginField("data", Traits::TypeName(), &converter, true);
                    if (element == kSafeReadFieldAbsent)
                        continue;
                    if (element == kSafeReadTypeDiffers)
                    {
                        if (converter != nullptr)
                            converter(&staging[i], visitor);
                    }
                    else
                    {
                        Traits::SafeReadBody(visitor, staging[i]);
                    }
                    visitor.EndField();
                }
            }
        }
        visitor.EndArray();
    }
    visitor.EndField();
    if (!visitor.DidReadLastProperty() || (!flagged && visitor.GetCachedReader().IsOutOfBounds()))
        return;
    if (CopyToManaged(command, *context.holder, staging))
        AfterReadElements<Traits>(*context.holder);
}

template<class Traits> void RemapElements(const SerializationCommand& command, ManagedCollectionContext& context)
{
    if constexpr (Traits::kHasReferences)
    {
        PPtrRemapTransfer& visitor = context.Visitor<PPtrRemapTransfer>();
        dynamic_array<typename Traits::Value> staging(kMemTempAlloc);
        if (!StageFromManaged(*context.holder, staging))
            return;
        if (command.metaFlags != 0)
            visitor.PushMetaFlags(command.metaFlags);
        for (auto& value : staging)
            Traits::RemapReferences(visitor, value);
        if (command.metaFlags != 0)
            visitor.PopMetaFlags();
        CopyToManaged(command, *context.holder, staging);
    }
    else
    {
        // The value holds no engine-object references.
        (void)command;
        (void)context;
    }
}

template<class Traits> CommandTransferFunction SingleTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &TransferSingle<Traits, BinaryReadTransfer>;
    case kManagedBinaryReadSwapped: return &TransferSingle<Traits, SwappedBinaryReadTransfer>;
    case kManagedBinaryWrite: return &TransferSingle<Traits, BinaryWriteTransfer>;
    case kManagedSafeRead: return &TransferSingle<Traits, SafeReadTransfer>;
    case kManagedTypeTreeBuild: return &TransferSingle<Traits, TypeTreeBuildTransfer>;
    case kManagedPPtrRemap: return &TransferSingle<Traits, PPtrRemapTransfer>;
    default: return nullptr;
    }
}

template<class Traits> ElementArrayTransferFunction ArrayTransfer(uint8_t kind)
{
    switch (kind)
    {
    case kManagedBinaryRead: return &ReadElements<Traits, BinaryReadTransfer>;
    case kManagedBinaryReadSwapped: return &ReadElements<Traits, SwappedBinaryReadTransfer>;
    case kManagedBinaryWrite: return &WriteElements<Traits>;
    case kManagedSafeRead: return &SafeReadElements<Traits>;
    case kManagedTypeTreeBuild: return &DescribeElements<Traits>;
    case kManagedPPtrRemap: return &RemapElements<Traits>;
    default: return nullptr;
    }
}
} // namespace wrapped_values
