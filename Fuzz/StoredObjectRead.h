#pragma once
// The stored-object harnesses take their input one way: the first byte picks
// the reader, the rest is the stored data in an array of its own, so that a
// read past the data is caught by the sanitizers rather than landing in the
// fuzzer's buffer. The two readers then read one object the same way.
#include <cstdint>
#include <cstring>

#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace stored_read
{
// False when there is nothing to read (no byte at all, or no room for the copy).
inline bool TakeInput(const uint8_t* data, size_t size, uint8_t& mode, dynamic_array<uint8_t>& bytes)
{
    if (size == 0)
        return false;
    mode = data[0];
    if (!bytes.resize_uninitialized(size - 1))
        return false;
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    return true;
}

// The plain stream reader over the whole data; gives where the reader ended.
template<class T> uint64_t ReadBinary(T& object, dynamic_array<uint8_t>& bytes, uint32_t flags, MemoryLabel label)
{
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer transfer(flags, label);
    transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
    object.VirtualTransfer(transfer);
    return transfer.GetCachedReader().End();
}

// The object's own layout as stored, under a "Base" field of its class name.
template<class T> void BuildStoredLayout(TypeTree& tree, T& prototype, const char* className)
{
    TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
    builder.BeginField("Base", className, nullptr, 0);
    prototype.VirtualTransfer(builder);
    builder.EndField();
}

// The reader with conversion from the stored layout to the object's own.
template<class T>
void ReadSafe(T& object, const TypeTree& stored, const char* className, dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Init(stored.Root(), 0, bytes.size(), flags, kMemBaseObject).InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", className, nullptr, true);
    object.VirtualTransfer(transfer);
    transfer.EndField();
    transfer.GetCachedReader().End();
}
} // namespace stored_read
