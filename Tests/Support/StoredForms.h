#pragma once
// The stored form of an object or of a test's own layout record, as the
// stream writer and the type-tree builder give it: what a test writes to
// read it back, with or without conversion.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace orvix::test
{
using StoredBytes = std::vector<uint8_t>;

template<class Source> StoredBytes WriteStoredForm(Source& source, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter store(bytes);
    BinaryWriteTransfer writer(flags);
    writer.GetCachedWriter().InitWrite(store);
    if constexpr (std::is_base_of_v<Object, Source>)
        source.VirtualTransfer(writer);
    else
        source.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return StoredBytes(bytes.begin(), bytes.end());
}

// The layout under a "Base" field of the class name, as a file stores it.
template<class Source> void BuildStoredTree(Source& source, const char* className, TypeTree& tree)
{
    TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
    builder.BeginField("Base", className, nullptr, 0);
    if constexpr (std::is_base_of_v<Object, Source>)
        source.VirtualTransfer(builder);
    else
        source.Transfer(builder);
    builder.EndField();
}
} // namespace orvix::test
