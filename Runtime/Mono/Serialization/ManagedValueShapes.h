#pragma once
// The stored shapes of the engine's managed value types: every one is a run
// of 32-bit leaves (floats, ints or one mask word) in a fixed stored order,
// each leaf taken from one 32-bit slot of the managed value.
#include <cstdint>

#include "Runtime/Mono/Serialization/TransferRegistries.h"
#include "Runtime/Serialization/TransferTraits.h"

struct ManagedValueLeaf
{
    const char* name;
    const char* typeName;
    // The 32-bit slot of the managed value that the leaf holds.
    uint8_t slot;
    uint32_t metaFlags;
};

struct ManagedValueShape
{
    const char* typeName;
    // Bytes of the managed value.
    int32_t size;
    uint32_t nodeFlags;
    // 0: the node keeps the default version.
    int16_t version;
    // Two sub-nodes of three leaves each (bounds), or none.
    const char* groupType;
    const char* groupNames[2];
    // The 32-bit colour word is stored in stream order in both byte orders.
    bool keepsByteOrder;
    // The name's id is followed by alignment inside the node.
    bool alignsAfterLeaves;
    int32_t leafCount;
    ManagedValueLeaf leaves[16];
};

// The shape of an engine value row, null for the primitive, string and
// native-value rows.
const ManagedValueShape* GetManagedValueShape(int32_t row);

// Rows whose values are the primitive of that width and leaf type.
struct ManagedPrimitiveInfo
{
    const char* typeName;
    int32_t size;
    bool isFloat;
};
// Null for the other rows. Boolean shares Byte's form and Char UInt16's.
const ManagedPrimitiveInfo* GetManagedPrimitiveInfo(int32_t row);

// The two 32-bit halves exchanged and each byte-reversed.
inline void SwapBytes64(void* value)
{
    uint64_t bits;
    __builtin_memcpy(&bits, value, 8);
    bits = __builtin_bswap64(bits);
    __builtin_memcpy(value, &bits, 8);
}
inline void SwapBytesInPlace(void* value, int32_t size)
{
    if (size == 2)
    {
        uint16_t bits;
        __builtin_memcpy(&bits, value, 2);
        bits = SwapBytes16(bits);
        __builtin_memcpy(value, &bits, 2);
    }
    else if (size == 4)
    {
        uint32_t bits;
        __builtin_memcpy(&bits, value, 4);
        bits = SwapBytes32(bits);
        __builtin_memcpy(value, &bits, 4);
    }
    else if (size == 8)
    {
        SwapBytes64(value);
    }
}

// Boolean is stored as Byte and Char as UInt16: the pairs share functions and
// differ only in their entries' meta flags.
inline int32_t SharedFunctionRow(int32_t row)
{
    return row == kRowBoolean ? kRowByte : row == kRowChar ? kRowUInt16 : row;
}

// A reference stored into managed memory, through the collector's barrier.
void StoreManagedReference(void* slot, void* value);
