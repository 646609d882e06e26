#pragma once
// Per managed transfer kind, the functions that transfer each registered
// managed class. Rebuilt after every load of the managed assemblies, since
// the entries hold the runtime's class handles.
#include <cstdint>

#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

// The rows every engine registry lists, in registration order.
enum ManagedValueRow : int32_t
{
    kRowInt32,
    kRowBoolean,
    kRowSingle,
    kRowString,
    kRowVector3,
    kRowVector3Int,
    kRowVector2,
    kRowVector2Int,
    kRowQuaternion,
    kRowColor,
    kRowBounds,
    kRowBoundsInt,
    kRowByte,
    kRowInt16,
    kRowInt64,
    kRowChar,
    kRowVector4,
    kRowRect,
    kRowRectInt,
    kRowMatrix4x4,
    kRowColor32,
    kRowLayerMask,
    kRowPropertyName,
    kRowAnimationCurve,
    kRowGradient,
    kRowRectOffset,
    kRowSByte,
    kRowUInt16,
    kRowUInt32,
    kRowUInt64,
    kRowDouble,
    kManagedValueRowCount,
};

// Null for kind 4 and for kinds at or beyond the table.
TransferFunctionRegistry* GetTransferRegistry(int32_t kind);
// Grows the table to kind + 1 slots when needed; replaces without freeing.
void SetTransferRegistry(int32_t kind, TransferFunctionRegistry* registry);
// Frees every registry, then the table's storage.
void ClearTransferRegistries();
// The six engine registries, in the order 1, 2, 3, 6, 7, 5.
void BuildTransferRegistries();
void AddTransferEntry(TransferFunctionRegistry& registry, const TransferFunctionEntry& entry);
void ClearTransferEntries(TransferFunctionRegistry& registry);

// Where the core library's List<T> keeps its items array and its size, found
// by name once per assembly load (class libraries differ: one keeps the size
// at 24, another at 32). Zero before the first load.
struct ManagedListLayout
{
    int32_t itemsOffset = 0;
    int32_t sizeOffset = 0;
};
const ManagedListLayout& GetManagedListLayout();
// Looks the two fields up again; called with the registries' rebuild.
void FindManagedListLayout();
