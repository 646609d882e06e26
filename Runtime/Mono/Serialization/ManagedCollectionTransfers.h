#pragma once
// Arrays (T[]) and generic lists (List<T>) of plain values: how a collection
// command reaches the managed array, and the element-run functions of the
// primitive, string and engine value rows.
#include <cstdint>

#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

// Resolves a collection field to the array that holds its elements and
// stores a changed array (and, for a list, its size and the list) back.
class ManagedCollectionAccessor
{
public:
    void Init(const ManagedTransferContext& context, const SerializationCommand& command);
    ManagedArrayHolder GetHolder() const;
    void StoreHolder(const ManagedArrayHolder& holder) const;
    MonoClass* GetElementClass() const { return m_ElementClass; }

private:
    int32_t m_ItemsOffset = 0;
    ManagedTransferContext m_HolderContext;
    MonoClass* m_ElementClass = nullptr;
    // 0 for a T[] field, 1 for a list.
    int32_t m_Kind = 0;
    int32_t m_ListFieldOffset = 0;
    ManagedTransferContext m_OuterContext;
};

// The size of one element of the class inside a managed array.
int32_t ArrayElementSizeOfClass(MonoClass* klass);
// An equal count keeps the array and overwrites it; another count replaces
// it (a new array of the command's element class), so other references to
// the old array keep the old elements. False when no array can be made.
bool MakeRoomForElements(const SerializationCommand& command, ManagedArrayHolder& holder, int32_t count,
                         int32_t elementSize);
// Elements that take part: a list's size never reaches past its items.
int32_t ParticipatingElementCount(const ManagedArrayHolder& holder);

// The registry's collection function of a kind; null for unknown kinds.
CommandTransferFunction GetCollectionTransfer(uint8_t kind);
// The element-run function of a kind and registry row; null for the rows
// whose functions are not made here.
ElementArrayTransferFunction GetValueArrayTransfer(uint8_t kind, int32_t row);
// The fixed-size buffer function of a kind and primitive row; null for the
// other rows.
CommandTransferFunction GetFixedBufferTransfer(uint8_t kind, int32_t row);
