#pragma once
// The value reads and writes shared by single fields and element runs: one
// primitive, one engine value type, one string payload, for each visitor.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Serialization/ManagedValueShapes.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

template<class V> constexpr bool kSwappingReader = std::is_same_v<V, SwappedBinaryReadTransfer>;

template<class V> void ReadPrimitiveValue(V& visitor, uint8_t* storage, int32_t size)
{
    CachedStreamReader& reader = visitor.GetCachedReader();
    reader.ReadFast(storage, static_cast<uint64_t>(size));
    if constexpr (kSwappingReader<V>)
        SwapBytesInPlace(storage, size);
}

inline void WritePrimitiveValue(BinaryWriteTransfer& visitor, const uint8_t* storage, int32_t size)
{
    visitor.GetCachedWriter().WriteFast(storage, static_cast<uint64_t>(size));
}

template<class V> void ReadShapeValue(V& visitor, uint8_t* storage, const ManagedValueShape& shape)
{
    CachedStreamReader& reader = visitor.GetCachedReader();
    for (int32_t i = 0; i < shape.leafCount; ++i)
    {
        uint32_t word = 0;
        reader.ReadValue(word);
        if constexpr (kSwappingReader<V>)
        {
            if (!shape.keepsByteOrder)
                word = SwapBytes32(word);
        }
        std::memcpy(storage + 4 * shape.leaves[i].slot, &word, 4);
    }
    if (shape.alignsAfterLeaves)
        reader.Align();
}

inline void WriteShapeValue(BinaryWriteTransfer& visitor, const uint8_t* storage, const ManagedValueShape& shape)
{
    CachedStreamWriter& writer = visitor.GetCachedWriter();
    for (int32_t i = 0; i < shape.leafCount; ++i)
        writer.Write4Bytes(storage + 4 * shape.leaves[i].slot);
    if (shape.alignsAfterLeaves)
        writer.Align();
}

void BuildPrimitiveTree(TypeTreeBuildTransfer& transfer, const char* name, const ManagedPrimitiveInfo& info,
                        const void* storage, uint32_t metaFlags);
void BuildShapeTree(TypeTreeBuildTransfer& transfer, const char* name, const ManagedValueShape& shape,
                    const void* storage, uint32_t metaFlags);
void BuildStringTree(TypeTreeBuildTransfer& transfer, const char* name, uint32_t metaFlags);

// The safe reader's leaf protocol: absent keeps the storage, another stored
// type converts when a conversion exists.
void SafeReadPrimitive(SafeReadTransfer& transfer, const char* name, const char* typeName, int32_t size,
                       uint8_t* storage);
void SafeReadShape(SafeReadTransfer& transfer, const char* name, const ManagedValueShape& shape, uint8_t* storage);
// False when the field is absent (the text is untouched then).
bool SafeReadStringText(SafeReadTransfer& transfer, const char* name, EngineString& text);

// An int32 byte count and the bytes, then alignment. False when the count
// cannot be what the stream holds (refused before sizing, reported once).
template<class V> bool ReadStringPayload(V& visitor, EngineString& text)
{
    const int32_t count = visitor.ReadCount(1);
    if (visitor.GetCachedReader().IsOutOfBounds())
        return false;
    if (!text.resize(static_cast<size_t>(count)))
        return false;
    if (count > 0)
    {
        if constexpr (kSwappingReader<V>)
        {
            char* chars = text.GetMutableData();
            for (int32_t i = 0; i < count; ++i)
                visitor.GetCachedReader().Read1Byte(chars + i);
        }
        else
        {
            visitor.ReadDirect(text.GetMutableData(), count);
        }
    }
    visitor.Align();
    return true;
}

// Cut at the first NUL; a null reference writes the empty string.
void WriteManagedString(BinaryWriteTransfer& visitor, ManagedStringRef managed);
// A new managed string of the text up to its first NUL.
ManagedStringRef NewManagedStringFromText(const EngineString& text);
